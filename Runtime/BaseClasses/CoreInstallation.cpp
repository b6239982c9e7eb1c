#include "Runtime/BaseClasses/CoreInstallation.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreState.h"

namespace Mirel
{

namespace
{

// Non-behaviour components have no switch and count as enabled.
bool IsBehaviourEnabled(Component& component)
{
    Behaviour* behaviour = ObjectCast<Behaviour>(&component);
    return !behaviour || behaviour->GetEnabled();
}

} // namespace

LayerState<CoreState> gCoreState("core");

void InstallCore()
{
    gCoreState.Install();
    SetIsComponentEnabledFunction(&IsBehaviourEnabled);
}

void CleanupCore()
{
    gCoreState.Cleanup();
}

} // namespace Mirel
