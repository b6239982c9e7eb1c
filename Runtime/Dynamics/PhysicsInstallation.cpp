/*
 * Connects the player's frame to the physics manager by giving five loop phases plain functions,
 * each made by a template from a PhysicsManager method, that look the manager up at every call, so
 * the phases can be set before a manager exists and outlast any one of them.
 */
#include "Runtime/Dynamics/PhysicsInstallation.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsState.h"
#include "Runtime/Misc/PlayerLoopPhases.h"

namespace Mirel
{

namespace
{

template <void (PhysicsManager::*Phase)()>
void RunOnPhysicsManager()
{
    if (PhysicsManager* physics = GetPhysicsManagerPtr())
        (physics->*Phase)();
}

} // namespace

void InstallPhysics()
{
    gPhysicsState.Install();
    SetPlayerLoopPhase(kPhaseTimeScaleZeroFrame, &RunOnPhysicsManager<&PhysicsManager::TimeScaleZeroFrame>);
    SetPlayerLoopPhase(kPhaseBeforeFixedSteps, &RunOnPhysicsManager<&PhysicsManager::BeforeFixedSteps>);
    SetPlayerLoopPhase(kPhaseFixedStep, &RunOnPhysicsManager<&PhysicsManager::FixedStep>);
    SetPlayerLoopPhase(kPhaseAfterFixedSteps, &RunOnPhysicsManager<&PhysicsManager::AfterFixedSteps>);
    SetPlayerLoopPhase(kPhaseAfterBehaviourUpdate, &RunOnPhysicsManager<&PhysicsManager::AfterBehaviourUpdate>);
}

void CleanupPhysics()
{
    gPhysicsState.Cleanup();
}

} // namespace Mirel
