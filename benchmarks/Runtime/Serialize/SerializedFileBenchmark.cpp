// Opening a serialized file of 10,000 objects and reading them all, beside
// reading the same file's bytes with a plain read.

#include "BenchmarkClasses.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace Mirel
{
namespace
{

constexpr int kObjects = 10000;

const std::string& FilePath()
{
    static std::string path;
    if (path.empty())
    {
        RegisterBenchmarkClasses();
        path = (std::filesystem::temp_directory_path() / ("mirel-bench-" + std::to_string(::getpid()) + ".assets"))
                   .string();
        std::vector<Object*> objects;
        SerializedFileWriter writer;
        for (int i = 0; i < kObjects; ++i)
        {
            auto* object = static_cast<BenchmarkObject*>(Object::Produce(BenchmarkObject::kClassID));
            object->m_Layer = i;
            writer.AddObject(i + 1, *object);
            objects.push_back(object);
        }
        writer.WriteToFile(path);
        for (Object* object : objects)
            DestroySingleObject(object);
        std::atexit([] { std::filesystem::remove(FilePath()); });
    }
    return path;
}

void BM_OpenAndReadAllObjects(benchmark::State& state)
{
    const std::string& path = FilePath();
    std::vector<Object*> objects(kObjects, nullptr);
    for (auto _ : state)
    {
        SerializedFile file;
        file.InitializeFromFile(path);
        for (int i = 0; i < kObjects; ++i)
            file.ReadObject(i + 1, 0, kCreateObjectDefault, true, nullptr, objects[size_t(i)]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
    for (Object* object : objects)
        DestroySingleObject(object);
}
BENCHMARK(BM_OpenAndReadAllObjects)->Unit(benchmark::kMillisecond);

void BM_PlainReadOfTheFile(benchmark::State& state)
{
    const std::string& path = FilePath();
    std::vector<char> bytes(std::filesystem::file_size(path));
    for (auto _ : state)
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
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Mirel
