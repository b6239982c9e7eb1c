// Writing and reading 100,000 small objects through the binary transfers,
// beside a plain memcpy of the same bytes.

#include "BenchmarkClasses.h"

#include "Runtime/Serialize/BlockMemoryCacher.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace Mirel
{
namespace
{

// One set of objects is produced on first use and shared by the benchmarks for the whole process.
// WriteAll serializes that set into a cache: the write benchmark times this call, while the read
// and memcpy benchmarks make it once beforehand to get their input. Throughput is counted in
// serialized bytes, not in the objects' size in memory.
constexpr int kTransferredObjects = 100000;

std::vector<BenchmarkObject*>& Objects()
{
    static std::vector<BenchmarkObject*> objects;
    if (objects.empty())
    {
        RegisterBenchmarkClasses();
        for (int i = 0; i < kTransferredObjects; ++i)
            objects.push_back(static_cast<BenchmarkObject*>(Object::Produce(BenchmarkObject::kClassID)));
    }
    return objects;
}

void WriteAll(BlockMemoryCacher& cache)
{
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    for (BenchmarkObject* object : Objects())
        object->VirtualTransferWrite(transfer);
    // Finish follows the last object, and callers take the cache's length or bytes only after it.
    writer.Finish();
}

void BM_TransferWrite(benchmark::State& state)
{
    // Called for its side effect: otherwise the first timed iteration would also pay for producing
    // 100,000 objects.
    Objects();
    BlockMemoryCacher cache;
    for (auto _ : state)
        WriteAll(cache);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cache.GetLength()));
}
BENCHMARK(BM_TransferWrite)->Unit(benchmark::kMillisecond);

void BM_TransferRead(benchmark::State& state)
{
    BlockMemoryCacher cache;
    WriteAll(cache);
    for (auto _ : state)
    {
        // A new reader starts each iteration at offset 0. The objects are overwritten in place
        // with values they already hold, so no object creation is timed.
        CacheReader reader;
        reader.Init(cache, 0, cache.GetLength());
        BinaryReadTransfer transfer(reader);
        for (BenchmarkObject* object : Objects())
            object->VirtualTransferRead(transfer);
        benchmark::DoNotOptimize(reader.End());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cache.GetLength()));
}
BENCHMARK(BM_TransferRead)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state)
{
    BlockMemoryCacher cache;
    WriteAll(cache);
    // The bytes are copied out into one contiguous vector before timing, which leaves a single
    // memcpy per iteration.
    std::vector<unsigned char> source = cache.CopyBytes();
    std::vector<unsigned char> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Mirel
