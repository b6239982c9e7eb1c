// The cost of the script field walk when a level loads: reading 1,000 script
// components whose script has 20 stored fields, beside reading 1,000
// components whose script has none (the same native part, the same script
// setting and instance creation). "ratio" is the one time over the other.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

constexpr int kComponentCount = 1000;

MonoScript* gTwentyFields = nullptr;
MonoScript* gNoFields = nullptr;
// The stored form of one component for each script, written once in SetUpScene and read back
// kComponentCount times in a pass.
std::vector<unsigned char> gTwentyFieldsBytes;
std::vector<unsigned char> gNoFieldsBytes;

// The class, namespace and assembly names are set before the script is registered and woken, so
// both steps see a fully named script.
MonoScript* MakeScript(MonoManager& manager, const char* className)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetClassName(className);
    script->SetNameSpace("Bench");
    script->SetAssemblyName("MirelBenchScripts.dll");
    manager.RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    return script;
}

// A component of the script as the data stores it.
std::vector<unsigned char> StoredComponent(MonoScript* script)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // The script is set before the write, so the component is written as one that belongs to it.
    // The component is only a means to get the bytes and is destroyed once they are in the cache.
    behaviour->SetScript(PPtr<MonoScript>(script));
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    behaviour->VirtualTransferWrite(transfer);
    // The writer is finished before the bytes are copied out of the cache it writes to.
    writer.Finish();
    DestroySingleObject(behaviour);
    return cache.CopyBytes();
}

bool SetUpScene(const std::string& managedFolder)
{
    MonoManager* manager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!manager)
        return false;
    gTwentyFields = MakeScript(*manager, "TwentyFields");
    gNoFields = MakeScript(*manager, "NoFields");
    gTwentyFieldsBytes = StoredComponent(gTwentyFields);
    gNoFieldsBytes = StoredComponent(gNoFields);
    // Both components share the same native part, so the one with twenty fields must take more
    // bytes. Equal sizes would mean its fields were not stored, and the benchmark would compare
    // two like reads.
    return gTwentyFieldsBytes.size() > gNoFieldsBytes.size();
}

// Reads kComponentCount new components from the bytes; false on a read error.
bool ReadComponents(std::vector<unsigned char>& bytes, std::vector<MonoBehaviour*>& out)
{
    // The whole component is presented as a single block, and the reader's range runs from 0 to
    // its full size. The block pointer is not const, which is why the bytes come in by plain
    // reference.
    unsigned char* blocks[1] = {bytes.data()};
    for (int i = 0; i < kComponentCount; ++i)
    {
        MemoryCacherReadBlocks cache(blocks, bytes.size());
        CacheReader reader;
        reader.Init(cache, 0, bytes.size());
        BinaryReadTransfer transfer(reader);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
        behaviour->VirtualTransferRead(transfer);
        // The error state is taken before End closes the reader, and acted on only after the
        // component has been stored.
        const bool failed = reader.HasError();
        reader.End();
        // Stored before the failure check, so out also holds the component that failed and the
        // caller can still destroy it.
        out.push_back(behaviour);
        if (failed)
            return false;
    }
    return true;
}

void DestroyComponents(std::vector<MonoBehaviour*>& components)
{
    for (MonoBehaviour* behaviour : components)
        DestroySingleObject(behaviour);
    // Drops the pointers to destroyed objects but keeps the vector's capacity, so the next pass
    // fills it without allocating.
    components.clear();
}

void BM_ReadScriptComponentsWithTwentyFields(benchmark::State& state)
{
    // Working copies, since ReadComponents needs bytes it may modify; the globals stay as
    // SetUpScene left them.
    std::vector<unsigned char> subjectBytes = gTwentyFieldsBytes;
    std::vector<unsigned char> baselineBytes = gNoFieldsBytes;
    std::vector<MonoBehaviour*> components;
    // Room for a full pass is made up front, so growing the vector is not part of the timed reads.
    components.reserve(kComponentCount);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        if (!ReadComponents(subjectBytes, components))
        {
            state.SkipWithError("a stored component did not read back");
            break;
        }
        ratio.Pause(state);
        // ReadComponents appends, so the vector must be emptied before the next iteration, or
        // components would pile up from pass to pass.
        DestroyComponents(components);
        ratio.Resume(state);
    }
    ratio.Report(state,
                 [&]
                 {
                     ReadComponents(baselineBytes, components);
                     DestroyComponents(components);
                 });
    // Counts components, not passes: 30 iterations make 30,000 items.
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BM_ReadScriptComponentsWithTwentyFields)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MirelBench::InstallLinkedLayers();
    // Set-up must succeed before a benchmark runs, because the scripts and stored bytes exist only
    // after it. On failure the program ends with code 1 and measures nothing.
    if (!SetUpScene(MIREL_BENCH_MANAGED_DIR))
    {
        std::fprintf(stderr, "the benchmark scene could not be set up\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The runtime is shut down only after the last benchmark, as the components read there belong
    // to managed scripts.
    ShutdownManagedRuntime();
    return 0;
}
