// Damaged bytes as the script fields of a script component whose script is
// the test behaviours' FieldKinds (a field of every stored kind): the native
// part is well formed and names the script, the input follows it. The read
// must fail cleanly or succeed, never crash, hang, leak or allocate by a
// count the bytes do not back; what it read is written back.

#include "EngineFuzzSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ScriptFieldsFuzzer
{

namespace
{

using namespace Mirel;

MonoScript* gScript = nullptr;

void Append(std::vector<unsigned char>& bytes, int32_t word)
{
    unsigned char raw[4];
    std::memcpy(raw, &word, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

void StartScripts()
{
    const std::string managed = MIREL_FUZZ_MANAGED_DIR;
    SetPlayerBaseFolder(managed.substr(0, managed.rfind('/')));
    if (InitializeManagedRuntime({managed}, managed) != 1)
    {
        std::fprintf(stderr, "the managed runtime did not start\n");
        std::abort();
    }
    InstallScripting();
    GetManagerContext().InitializeClassIDs();
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames({"MirelEngine.dll", "MirelEditor.dll", "MirelTestBehaviours.dll"});
    SetManagerInContext(kMonoManagerSlot, manager);
    if (manager->ReloadAssemblies(manager->GetAvailableAssemblyMask()) != MonoManager::kReloadOK)
    {
        std::fprintf(stderr, "the test behaviours did not load from %s\n", managed.c_str());
        std::abort();
    }
    gScript = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    gScript->SetClassName("FieldKinds");
    gScript->SetNameSpace("Behaviours");
    gScript->SetAssemblyName("MirelTestBehaviours.dll");
    manager->RegisterScript(*gScript);
    gScript->AwakeObject(kDidLoadFromDisk);
}

} // namespace

// The runtime keeps what it compiles and caches for the life of the process
// (methods first reached by some input, their metadata): that memory is the
// runtime's, not a leak of the read.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    if (MirelFuzz::StartEngineOnce())
        StartScripts();

    // The native part: no game object, enabled, the script, no name.
    std::vector<unsigned char> bytes;
    Append(bytes, 0);
    Append(bytes, 0);
    Append(bytes, 1);
    Append(bytes, gScript->GetInstanceID());
    Append(bytes, 0);
    Append(bytes, 0);
    bytes.insert(bytes.end(), data, data + size);
    bytes.push_back(0); // never an empty block

    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    {
        unsigned char* blocks[1] = {bytes.data()};
        MemoryCacherReadBlocks cache(blocks, bytes.size() - 1);
        CacheReader reader;
        reader.Init(cache, 0, bytes.size() - 1);
        BinaryReadTransfer transfer(reader);
        behaviour->VirtualTransferRead(transfer);
        reader.End();
    }
    {
        BlockMemoryCacher cache;
        CacheWriter writer;
        writer.Begin(cache);
        BinaryWriteTransfer transfer(writer);
        behaviour->VirtualTransferWrite(transfer);
        writer.Finish();
    }
    DestroySingleObject(behaviour);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_ScriptFields", &TestOneInput);

} // namespace ScriptFieldsFuzzer
