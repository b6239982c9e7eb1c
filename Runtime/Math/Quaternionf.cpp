#include "Runtime/Math/Quaternionf.h"

namespace Mirel
{

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float dot = Dot(q1, q2);
    Quaternionf to = q2;
    if (dot < 0.0f)
    {
        dot = -dot;
        to = -q2;
    }

    // Close rotations: sin(angle) is too small to divide by.
    if (dot >= 0.95f)
        return Lerp(q1, to, t);

    float angle = std::acos(dot);
    return (q1 * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) / std::sin(angle);
}

} // namespace Mirel
