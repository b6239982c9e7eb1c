#pragma once

// The touches on a view, kept the way the platform keeps them: one object per
// finger from the moment it lands until the event that ends it. Each change
// becomes one platform event carrying the touch that changed and every touch
// on the view. The window's event pump and the input replay share it, so a
// replayed finger reaches the player exactly as a window's does.

#include "Platform/os/OSTouch.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Mirel
{

class OSApplicationEvents;

class OSTouchTracker
{
public:
    enum Change
    {
        kDown,
        kMove,
        kUp,
    };

    // key names the finger; x and y are in the view's points, origin top
    // left; taps is the platform's tap count of a landing finger (at least 1).
    // A finger that lands twice, and moves or lifts of a finger that is not
    // down (the mouse moving with no button held) are ignored.
    void Touch(int64_t key, Change change, float x, float y, double timestamp, int taps, OSApplicationEvents& events);
    bool IsDown(int64_t key) const { return m_Live.count(key) != 0; }

private:
    std::map<int64_t, std::unique_ptr<OSTouch>> m_Live;
};

} // namespace Mirel
