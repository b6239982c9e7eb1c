// Writes the input into a data folder as a serialized file and loads every
// object in it through the persistent manager with every engine class
// registered: each object is read, repaired and awoken as the player does,
// and then destroyed. The managed runtime is not started here, so a script
// manager's awake must load nothing and leave the runtime alone. What the engine's own classes do with the values they
// read is fuzzed here; any crash, hang, sanitizer report or leak is a fault.

#include "EngineFuzzSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace EngineClassesFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    if (MirelFuzz::StartEngineOnce())
        SetCurrentDirectory(MirelFuzz::ScratchFolder());
    if (!MirelFuzz::WriteInputFile(MirelFuzz::ScratchFolder() + "/level0", data, size))
        return 0;

    // A manager of its own for every input: instance IDs and open files
    // start afresh.
    std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(2));
    std::vector<int> ids;
    {
        manager->Lock();
        if (SerializedFile* file = manager->GetSerializedFileForPath("level0"))
            file->CollectLocalIDs(ids);
        manager->Unlock();
    }
    for (int local : ids)
        PPtrToObject(manager->GetInstanceIDForFileAndLocalID("level0", local));

    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
    for (Object* object : objects)
        DestroySingleObject(object);
    manager.reset();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_EngineClasses", &TestOneInput);

} // namespace EngineClassesFuzzer
