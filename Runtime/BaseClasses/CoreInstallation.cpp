#include "Runtime/BaseClasses/CoreInstallation.h"

#include "Runtime/BaseClasses/Behaviour.h"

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

void InstallCore()
{
    SetIsComponentEnabledFunction(&IsBehaviourEnabled);
}

} // namespace Mirel
