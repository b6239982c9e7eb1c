#pragma once

// Contact reports: once per step, for every actor pair whose actor groups ask
// for events (PhysicsScene::SetActorGroupPairFlags). A pair reports start of
// touch in the step its first contact appears, touch in every later step it
// still touches, and end of touch in the first step without contact. Released
// actors end their pairs silently.

#include "Platform/physics/PhysicsTypes.h"

#include <vector>

namespace Mirel
{

struct PhysicsContactPoint
{
    // The two shapes the point lies between (side 0 on actor 0); a shape
    // released since is null with null user data.
    PhysicsShapeHandle shapes[2];
    void* shapeUserData[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal; // world space, pointing from actor 1 towards actor 0
    float separation = 0.0f;
};

struct PhysicsContactPair
{
    PhysicsActorHandle actors[2];
    void* actorUserData[2] = {nullptr, nullptr};
    bool actorIsDynamic[2] = {false, false};
    // The first shape of each actor (null when the actor has none).
    PhysicsShapeHandle firstShapes[2];
    void* firstShapeUserData[2] = {nullptr, nullptr};
    // Sums over the pair's points of the forces the solver applied to actor 0.
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    std::vector<PhysicsContactPoint> points; // empty for an end of touch
};

class PhysicsContactReport
{
public:
    virtual ~PhysicsContactReport() = default;
    // events: PhysicsContactEvent bits
    virtual void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) = 0;
};

} // namespace Mirel
