/*
 * Defines the shared constants; constexpr constructors let them be set before any dynamic
 * initialiser runs.
 */
#include "Runtime/Math/Vector2f.h"

#include <limits>

namespace Mirel
{

const Vector2f Vector2f::infinity(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
const Vector2f Vector2f::zero(0.0f, 0.0f);
const Vector2f Vector2f::xAxis(1.0f, 0.0f);
const Vector2f Vector2f::yAxis(0.0f, 1.0f);

} // namespace Mirel
