#include "Platform/os/OSEventPump.h"

#include <SDL2/SDL.h>

namespace Mirel
{

namespace
{
constexpr int64_t kMouseTouchKey = -1;
} // namespace

OSEventPump::OSEventPump(int viewWidth, int viewHeight)
    : m_ViewWidth(viewWidth)
    , m_ViewHeight(viewHeight)
{
}

OSEventPump::~OSEventPump()
{
}

bool OSEventPump::Pump(OSApplicationEvents& events)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return !m_Terminated;
    SDL_Event event;
    while (!m_Terminated && SDL_PollEvent(&event))
        Handle(event, events);
    return !m_Terminated;
}

void OSEventPump::Handle(const SDL_Event& event, OSApplicationEvents& events)
{
    const double now = event.common.timestamp / 1000.0;
    switch (event.type)
    {
    case SDL_QUIT:
        m_Terminated = true;
        events.WillTerminate();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        {
            m_Terminated = true;
            events.WillTerminate();
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_Active)
        {
            m_Active = false;
            events.WillResignActive();
        }
        else if ((event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                 !m_Active)
        {
            m_Active = true;
            events.DidBecomeActive();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            Touch(kMouseTouchKey, kDown, float(event.button.x), float(event.button.y), now, event.button.clicks,
                  events);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            Touch(kMouseTouchKey, kMove, float(event.motion.x), float(event.motion.y), now, 0, events);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            Touch(kMouseTouchKey, kUp, float(event.button.x), float(event.button.y), now, 0, events);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        const Change change = event.type == SDL_FINGERDOWN ? kDown : (event.type == SDL_FINGERUP ? kUp : kMove);
        Touch(int64_t(event.tfinger.fingerId) & 0x7fffffffffffffffLL, change, event.tfinger.x * m_ViewWidth,
              event.tfinger.y * m_ViewHeight, event.tfinger.timestamp / 1000.0, 1, events);
        break;
    }
    default:
        break;
    }
}

void OSEventPump::Touch(int64_t key, Change change, float x, float y, double timestamp, int taps,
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
        // Mouse motion without a held button is no touch.
        if (found == m_Live.end())
            return;
        OSTouch& touch = *found->second;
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
    if (change == kUp)
        m_Live.erase(found);
}

} // namespace Mirel
