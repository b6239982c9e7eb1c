/*
 * Intersects two rectangles, taking both far edges before x and y move because they depend on the
 * old corner.
 */
#include "Runtime/Math/Rectf.h"

#include <algorithm>

namespace Mirel
{

void Rectf::Clip(const Rectf& other)
{
    float xMax = std::min(x + width, other.x + other.width);
    float yMax = std::min(y + height, other.y + other.height);
    x = std::max(x, other.x);
    y = std::max(y, other.y);
    width = std::max(xMax - x, 0.0f);
    height = std::max(yMax - y, 0.0f);
}

} // namespace Mirel
