#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "tools/databuilder/DataBuilder.h"

#include <cstdio>

// databuilder <output folder> <description.json>...
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <description.json>...\n", argv[0]);
        return 2;
    }
    Mirel::RegisterAllClasses();
    Mirel::Object::InitializeAllClasses();
    // Five physics settings live in the physics kit, not in the manager: a
    // manager written without the kit would write zeros for them.
    Mirel::PhysicsManager::InitializePhysics();
    std::vector<std::string> descriptions(argv + 2, argv + argc);
    std::string error;
    const bool built = Mirel::BuildDataFolder(descriptions, argv[1], error);
    Mirel::PhysicsManager::CleanupPhysics();
    if (!built)
    {
        std::fprintf(stderr, "databuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
