#pragma once

// Touches as the platform delivers them to a view: one object per finger,
// alive from the moment it lands until the event that ends it, and the events
// that carry the touches that changed together with every touch on screen.

#include <vector>

namespace Mirel
{

enum OSTouchPhase
{
    kOSTouchBegan = 0,
    kOSTouchMoved = 1,
    kOSTouchStationary = 2,
    kOSTouchEnded = 3,
    kOSTouchCancelled = 4,
};

struct OSTouch
{
    OSTouchPhase phase = kOSTouchBegan;
    // Seconds, monotonic.
    double timestamp = 0.0;
    // In the view's points, origin top left.
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    int tapCount = 1;
};

struct OSTouchEvent
{
    // The touches this event is about, and all touches of the event.
    std::vector<const OSTouch*> touches;
    std::vector<const OSTouch*> allTouches;
};

} // namespace Mirel
