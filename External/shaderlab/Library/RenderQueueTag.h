#pragma once

// The render queue a shader's QUEUE tag names: a queue name, optionally
// followed by an offset ("Transparent+1", "Geometry-10").

#include <string>

namespace Mirel
{

enum
{
    kBackgroundQueue = 1000,
    kGeometryQueue = 2000,
    kAlphaTestQueue = 2450,
    kTransparentQueue = 3000,
    kOverlayQueue = 4000,
};

// The queue of the tag's value text; a text that names no queue reports
// "Undefined Queue: '<text>'" and answers the geometry queue.
int ParseRenderQueueTag(const std::string& valueText);

} // namespace Mirel
