#pragma once

// What a step of the main scene reports, queued by the scene callbacks and
// delivered as messages at the end of the fixed step (zero steps queue too,
// for the next fixed step). The records hold raw component pointers: a body
// or collider that leaves the scene drops the records naming it
// (PhysicsManager::ForgetQueuedReports), and immediate destruction is locked
// while they are delivered.

#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class Collider;
class Rigidbody;

struct TriggerRecord
{
    int status;        // 1 enter, 2 leave, 4 stay
    Collider* trigger; // the trigger shape's collider
    Collider* other;   // the other shape's collider
};

struct ContactPointRecord
{
    // The colliders of the shape pair the point lies between; null for a
    // shape released since.
    Collider* collider[2];
    Vector3f point;
    Vector3f normal; // the patch normal, pointing from side 1 towards side 0
};

// The parameter of the three collision messages. Side s reads the other
// party as body 1 - s and collider 1 - s; on side 0 the relative velocity is
// negated, on side 1 the contact normals.
struct CollisionRecord
{
    uint32_t events = 0;       // 2 start of touch, 4 end of touch, 8 touching
    uint8_t receivingSide = 0; // the side the record is being delivered to
    Rigidbody* body[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity; // velocity of side 0 minus that of side 1
    std::vector<ContactPointRecord> contacts;
};

struct BrokenJointRecord
{
    float breakingImpulse;
    int jointInstanceID;
};

} // namespace Mirel
