/*
 * Defines the shared infinity; the header's extern declaration gives it external linkage.
 */
#include "Runtime/Math/FloatMath.h"

#include <limits>

namespace Mirel
{

const float kInfinity = std::numeric_limits<float>::infinity();

} // namespace Mirel
