#pragma once

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class Rigidbody;

// One per body that interpolates or extrapolates while its actor is in the
// main scene; linked into the physics manager's interpolation list.
struct InterpolationRecord
{
    explicit InterpolationRecord(Rigidbody* owner)
        : node(this)
        , body(owner)
    {
    }

    ListNode<InterpolationRecord> node;
    // The body's pose at the start of the last fixed step (interpolation only).
    Vector3f previousPosition;
    Quaternionf previousRotation = Quaternionf::identity();
    Rigidbody* body;
    // Set when the record is made and by teleports: the body keeps its true
    // pose until the next fixed step.
    bool skip = true;
};

} // namespace Mirel
