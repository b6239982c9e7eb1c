/*
 * Drains SDL's event queue and turns each event into calls on the OSApplicationEvents the caller
 * passes in. Pump fetches the events and Handle sorts them: mouse and finger events go through
 * m_Touches, key events through Key and KeyCodeOf, and window events change m_Active or
 * m_Terminated. Those two flags carry over between calls, so focus changes are reported once and
 * termination is final.
 */
#include "Platform/os/OSEventPump.h"
#include "Platform/os/SDLLibrary.h"

namespace Mirel
{

namespace
{
// Finger keys are masked to be non-negative, so -1 cannot collide with one.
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
    // Without a window there are no events, and SDL stays unloaded.
    const SDLLibrary* sdl = SDLLibrary::IfLoaded();
    if (sdl == nullptr || sdl->WasInit(SDL_INIT_VIDEO) == 0)
        return !m_Terminated;
    SDL_Event event;
    // The flag is tested before polling, so events queued behind a quit are not fetched.
    while (!m_Terminated && sdl->PollEvent(&event))
        Handle(event, events);
    return !m_Terminated;
}

void OSEventPump::Handle(const SDL_Event& event, OSApplicationEvents& events)
{
    // SDL stamps events in milliseconds; the touches carry seconds.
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
            // m_Active lets only real changes through. It starts true, so the window first being
            // shown does not report DidBecomeActive.
            m_Active = false;
            // The system takes an open keyboard away with the focus.
            events.KeyboardAction(kOSKeyboardHide);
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
        // SDL can also report a finger as a mouse with the id SDL_TOUCH_MOUSEID. Without this test
        // one touch would arrive twice, once as the mouse and once as the finger.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            m_Touches.Touch(kMouseTouchKey, OSTouchTracker::kDown, float(event.button.x), float(event.button.y), now,
                            event.button.clicks, events);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            m_Touches.Touch(kMouseTouchKey, OSTouchTracker::kMove, float(event.motion.x), float(event.motion.y), now, 0,
                            events);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            m_Touches.Touch(kMouseTouchKey, OSTouchTracker::kUp, float(event.button.x), float(event.button.y), now, 0,
                            events);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        const OSTouchTracker::Change change =
            event.type == SDL_FINGERDOWN ? OSTouchTracker::kDown
                                         : (event.type == SDL_FINGERUP ? OSTouchTracker::kUp : OSTouchTracker::kMove);
        // Clearing the top bit keeps the key non-negative. Finger positions run from 0 to 1 across
        // the window, so x = 0.5 in a view 320 wide becomes 160.
        m_Touches.Touch(int64_t(event.tfinger.fingerId) & 0x7fffffffffffffffLL, change, event.tfinger.x * m_ViewWidth,
                        event.tfinger.y * m_ViewHeight, event.tfinger.timestamp / 1000.0, 1, events);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event, events);
        break;
    case SDL_TEXTINPUT:
        events.TextInput(event.text.text);
        break;
    default:
        break;
    }
}

void OSEventPump::Key(const SDL_Event& event, OSApplicationEvents& events)
{
    // Return, Enter and Backspace go out twice when pressed: as a key change and as a keyboard
    // action.
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode key = event.key.keysym.sym;
    const int code = KeyCodeOf(key);
    // Repeats are dropped here, so a held key gives one down and one up, while the keyboard
    // actions below go on repeating.
    if (code != 0 && event.key.repeat == 0)
        events.KeyChanged(code, down);
    if (!down)
        return;
    // Held keys repeat their keyboard action, as a phone's keyboard does.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        events.KeyboardAction((event.key.keysym.mod & KMOD_CTRL) != 0 ? kOSKeyboardDone : kOSKeyboardReturn);
    else if (key == SDLK_BACKSPACE)
        events.KeyboardAction(kOSKeyboardBackspace);
}

int OSEventPump::KeyCodeOf(int sdlKeycode)
{
    // Printable keys are their own lower-case characters on both sides
    // (upper-case letters have no key of their own).
    if (sdlKeycode >= 32 && sdlKeycode <= 126 && !(sdlKeycode >= 'A' && sdlKeycode <= 'Z'))
        return sdlKeycode;
    // F1 to F12 become 282 to 293 and F13 follows at 294. Two ranges are needed because SDL's own
    // codes jump between F12 and F13.
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12)
        return 282 + (sdlKeycode - SDLK_F1);
    if (sdlKeycode >= SDLK_F13 && sdlKeycode <= SDLK_F15)
        return 294 + (sdlKeycode - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so 1 to 9 map by offset to 257 to 265 and 0 has its own
    // entry in the table.
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9)
        return 257 + (sdlKeycode - SDLK_KP_1);
    // Keys whose codes follow no common offset. Delete is 127 on both sides but lies just outside
    // the printable range above, so it needs an entry.
    static const struct
    {
        SDL_Keycode sdl;
        int code;
    } kKeys[] = {
        {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_CLEAR, 12},        {SDLK_RETURN, 13},
        {SDLK_PAUSE, 19},         {SDLK_ESCAPE, 27},       {SDLK_DELETE, 127},      {SDLK_KP_0, 256},
        {SDLK_KP_PERIOD, 266},    {SDLK_KP_DIVIDE, 267},   {SDLK_KP_MULTIPLY, 268}, {SDLK_KP_MINUS, 269},
        {SDLK_KP_PLUS, 270},      {SDLK_KP_ENTER, 271},    {SDLK_KP_EQUALS, 272},   {SDLK_UP, 273},
        {SDLK_DOWN, 274},         {SDLK_RIGHT, 275},       {SDLK_LEFT, 276},        {SDLK_INSERT, 277},
        {SDLK_HOME, 278},         {SDLK_END, 279},         {SDLK_PAGEUP, 280},      {SDLK_PAGEDOWN, 281},
        {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301},    {SDLK_SCROLLLOCK, 302},  {SDLK_RSHIFT, 303},
        {SDLK_LSHIFT, 304},       {SDLK_RCTRL, 305},       {SDLK_LCTRL, 306},       {SDLK_RALT, 307},
        {SDLK_LALT, 308},         {SDLK_RGUI, 309},        {SDLK_LGUI, 310},        {SDLK_MODE, 313},
        {SDLK_HELP, 315},         {SDLK_PRINTSCREEN, 316}, {SDLK_SYSREQ, 317},      {SDLK_MENU, 319},
        {SDLK_POWER, 320},        {SDLK_UNDO, 322},
    };
    for (const auto& key : kKeys)
        if (key.sdl == sdlKeycode)
            return key.code;
    // Key takes 0 as a sign to send no KeyChanged.
    return 0;
}

} // namespace Mirel
