/*
 * Keeps one touch object per finger in a map and turns each accepted change into one call on the
 * event interface. The stored touch is updated first, then the event is built from the map and
 * delivered.
 */
#include "Platform/os/OSTouchTracker.h"
#include "Platform/os/OSEventPump.h"

namespace Mirel
{

void OSTouchTracker::Touch(int64_t key, Change change, float x, float y, double timestamp, int taps,
                           OSApplicationEvents& events)
{
    auto found = m_Live.find(key);
    if (change == kDown)
    {
        if (found != m_Live.end())
            return;
        std::unique_ptr<OSTouch> touch(new OSTouch());
        touch->phase = kOSTouchBegan;
        touch->x = touch->previousX = x;
        touch->y = touch->previousY = y;
        touch->timestamp = timestamp;
        touch->tapCount = taps > 0 ? taps : 1;
        found = m_Live.emplace(key, std::move(touch)).first;
    }
    else
    {
        if (found == m_Live.end())
            return;
        OSTouch& touch = *found->second;
        // Saved before the overwrite: a finger going from x 10 to x 15 reports previousX 10.
        touch.previousX = touch.x;
        touch.previousY = touch.y;
        touch.x = x;
        touch.y = y;
        touch.timestamp = timestamp;
        touch.phase = change == kUp ? kOSTouchEnded : kOSTouchMoved;
    }

    OSTouchEvent event;
    event.touches.push_back(found->second.get());
    for (const auto& live : m_Live)
        event.allTouches.push_back(live.second.get());
    switch (found->second->phase)
    {
    case kOSTouchBegan:
        events.TouchesBegan(event);
        break;
    case kOSTouchMoved:
        events.TouchesMoved(event);
        break;
    default:
        events.TouchesEnded(event);
        break;
    }
    // Erased only after delivery, because the event holds raw pointers to the touches the map
    // owns.
    if (change == kUp)
        m_Live.erase(found);
}

} // namespace Mirel
