#pragma once

// The three list places of a test behaviour that takes part in the Update,
// FixedUpdate and LateUpdate passes: it adds them when it is added to the
// managers and removes them when it leaves.

#include "Runtime/BaseClasses/Behaviour.h"

namespace Mirel
{

struct UpdateListNodes
{
    explicit UpdateListNodes(Behaviour* owner)
        : update(owner)
        , fixedUpdate(owner)
        , lateUpdate(owner)
    {
    }
    void Add()
    {
        GetBehaviourManager().AddBehaviour(update, 0);
        GetFixedBehaviourManager().AddBehaviour(fixedUpdate, 0);
        GetLateBehaviourManager().AddBehaviour(lateUpdate, 0);
    }
    void Remove()
    {
        GetBehaviourManager().RemoveBehaviour(update);
        GetFixedBehaviourManager().RemoveBehaviour(fixedUpdate);
        GetLateBehaviourManager().RemoveBehaviour(lateUpdate);
    }

    BehaviourListNode update;
    BehaviourListNode fixedUpdate;
    BehaviourListNode lateUpdate;
};

} // namespace Mirel
