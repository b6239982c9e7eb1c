#pragma once

// The physics layer's process-wide state, in one record: made by
// InstallPhysics, destroyed by CleanupPhysics (the free function; the
// manager's static CleanupPhysics only releases the kit), started over by
// tests through ResetLayerStateForTests("physics").

#include "Runtime/Dynamics/PhysicsErrorLog.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/ListNode.h"

#include <memory>

namespace Mirel
{

class CharacterController;
class PhysicsKit;
class PhysicsScene;
struct PhysicsSceneCallbacks;

struct PhysicsState
{
    PhysicsState();
    PhysicsState(const PhysicsState&) = delete;
    PhysicsState& operator=(const PhysicsState&) = delete;
    ~PhysicsState();

    // The kit and its scenes: one of each, made by
    // PhysicsManager::InitializePhysics and released by
    // PhysicsManager::CleanupPhysics. The kit reports to the error log.
    PhysicsErrorLog errorLog;
    std::unique_ptr<PhysicsKit> kit;
    std::unique_ptr<PhysicsScene> mainScene;
    std::unique_ptr<PhysicsScene> inactiveScene;
    // What InitializePhysics makes the kit with instead of the kit's own
    // (tests install one); null for the kit's own.
    std::unique_ptr<PhysicsKit> (*kitFactory)() = nullptr;
    // The main scene's trigger, contact and joint-break reports, feeding the
    // queues of the manager that installed them; gone before the scenes.
    std::unique_ptr<PhysicsSceneCallbacks> callbacks;
    // The controllers that have a ghost in the main scene.
    List<CharacterController> controllers;
    // Off while the controllers move their own transforms.
    bool controllersFollowTransforms = true;
};

extern LayerState<PhysicsState> gPhysicsState;

} // namespace Mirel
