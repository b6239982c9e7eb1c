// Opening a serialized file of 10,000 objects and reading them all into new
// objects (every iteration creates them, as loading does), beside reading the
// same file's bytes with a plain read.

#include "BenchmarkClasses.h"
#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace Mirel
{
namespace
{

// FilePath builds the file on its first call, and both benchmarks then share it. The first opens
// it, reads each object by its identifier and is set against PlainRead through BaselineRatio; the
// second times PlainRead alone. Both report throughput over the file's size, so their rates can be
// compared directly.
constexpr int kObjects = 10000;

const std::string& FilePath()
{
    // The path doubles as the built flag: once it is set, later calls skip the writing and return
    // the same file.
    static std::string path;
    if (path.empty())
    {
        RegisterBenchmarkClasses();
        // Removed with its folder when the benchmark exits.
        static const ScratchFolder folder;
        path = folder.File("bench.assets");
        std::vector<Object*> objects;
        SerializedFileWriter writer;
        for (int i = 0; i < kObjects; ++i)
        {
            auto* object = static_cast<BenchmarkObject*>(Object::Produce(BenchmarkObject::kClassID));
            object->m_Layer = i;
            // Identifiers start at 1, so object i is stored as i + 1 and the last of the 10,000 is
            // 10000; the reading loop uses the same mapping.
            writer.AddObject(i + 1, *object);
            objects.push_back(object);
        }
        writer.WriteToFile(path);
        // The sources stay alive until the file is written, and go before any reading is timed.
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    return path;
}

// A read may return fewer bytes than asked, so the loop continues from the offset reached until
// the buffer is full. End of file or an error stops it early, and the count so far is returned.
size_t PlainRead(const std::string& path, std::vector<char>& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return done;
}

void BM_OpenAndReadAllObjects(benchmark::State& state)
{
    const std::string& path = FilePath();
    std::vector<Object*> objects(kObjects, nullptr);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        SerializedFile file;
        file.InitializeFromFile(path);
        for (int i = 0; i < kObjects; ++i)
            file.ReadObject(i + 1, 0, kCreateObjectDefault, true, nullptr, objects[size_t(i)]);
        // Destroying the objects is kept out of the timing. Each slot returns to null, as in the
        // first iteration, so no pointer to a destroyed object is carried into the next one.
        ratio.Pause(state);
        for (Object*& object : objects)
        {
            DestroySingleObject(object);
            object = nullptr;
        }
        ratio.Resume(state);
    }
    std::vector<char> bytes(std::filesystem::file_size(path));
    ratio.Report(state, [&] { benchmark::DoNotOptimize(PlainRead(path, bytes)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OpenAndReadAllObjects)->Unit(benchmark::kMillisecond);

void BM_PlainReadOfTheFile(benchmark::State& state)
{
    const std::string& path = FilePath();
    std::vector<char> bytes(std::filesystem::file_size(path));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRead(path, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Mirel
