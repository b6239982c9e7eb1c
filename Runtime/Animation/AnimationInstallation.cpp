#include "Runtime/Animation/AnimationInstallation.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationsState.h"
#include "Runtime/Misc/PlayerLoopPhases.h"

namespace Mirel
{

namespace
{

// The manager tells a fixed step from a frame itself, so that both phases
// take the same call.
void AnimationUpdate()
{
    if (AnimationManager* animation = GetAnimationManagerPtr())
        animation->Update();
}

} // namespace

void InstallAnimation()
{
    gAnimationsState.Install();
    SetPlayerLoopPhase(kPhaseFixedAnimation, &AnimationUpdate);
    SetPlayerLoopPhase(kPhaseAnimation, &AnimationUpdate);
}

void CleanupAnimation()
{
    gAnimationsState.Cleanup();
}

} // namespace Mirel
