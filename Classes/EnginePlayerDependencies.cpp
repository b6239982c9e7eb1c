/*
 * Connects the player's start-up and shutdown steps to the engine's managed runtime and class
 * registration. Registration runs the engine's own list first, then adds the three script-related
 * classes that the registration table lacks.
 */
#include "Classes/EnginePlayerDependencies.h"
#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

namespace Mirel
{

namespace
{

// Linear search by class ID; a hit keeps RegisterAllClasses from registering that class a second
// time.
bool IsInRegistrationTable(int classID)
{
    size_t count = 0;
    const ClassRegistration* registrations = GetClassRegistrations(count);
    for (size_t i = 0; i < count; ++i)
        if (registrations[i].classID == classID)
            return true;
    return false;
}

} // namespace

bool EnginePlayerDependencies::InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                                        const std::string& configFolder)
{
    // The Mirel:: prefix is essential: unqualified, the name would find this method itself and
    // recurse. The same holds for the two methods below.
    return Mirel::InitializeManagedRuntime(assemblyFolders, configFolder) != 0;
}

void EnginePlayerDependencies::ShutdownManagedRuntime()
{
    Mirel::ShutdownManagedRuntime();
}

void EnginePlayerDependencies::RegisterAllClasses()
{
    Mirel::RegisterAllClasses();
    // Behaviours and script components: their class callbacks create the
    // update lists and script handlers before the message tables are built.
    if (!IsInRegistrationTable(Behaviour::kClassID))
        RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    if (!IsInRegistrationTable(MonoBehaviour::kClassID))
        RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    if (!IsInRegistrationTable(MonoScript::kClassID))
        RegisterClassStartup<MonoScript>();
}

} // namespace Mirel
