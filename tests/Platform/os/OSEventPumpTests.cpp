/*
 * Feeds hand-made SDL events to an OSEventPump and compares the application callbacks that come
 * out. Small builders fill in the fields a test needs, and RecordingEvents stores each callback as
 * plain values for checking afterwards. The pump keeps state between events, such as the button,
 * the fingers that are down and the focus, so the order of the Handle calls is part of each test.
 * No window is opened; the view size is given to the constructor.
 */
#include "Platform/os/OSEventPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// One callback flattened to values, so that a test can inspect it after the callback has returned.
// Life-cycle entries have no touch and fill the other fields with kOSTouchBegan and zeros; only
// their what carries meaning.
struct Seen
{
    std::string what;
    OSTouchPhase phase;
    float x, y;
    int tapCount;
    size_t touches, allTouches;
};

// Touches and life-cycle changes go to seen, while keys, text and keyboard actions go to keys. The
// order between the two lists is therefore not recorded.
class RecordingEvents : public OSApplicationEvents
{
public:
    void TouchesBegan(const OSTouchEvent& e) override { Record("began", e); }
    void TouchesMoved(const OSTouchEvent& e) override { Record("moved", e); }
    void TouchesEnded(const OSTouchEvent& e) override { Record("ended", e); }
    void TouchesCancelled(const OSTouchEvent& e) override { Record("cancelled", e); }
    void WillResignActive() override { seen.push_back({"resign", kOSTouchBegan, 0, 0, 0, 0, 0}); }
    void DidBecomeActive() override { seen.push_back({"become", kOSTouchBegan, 0, 0, 0, 0, 0}); }
    void WillTerminate() override { seen.push_back({"terminate", kOSTouchBegan, 0, 0, 0, 0, 0}); }
    void KeyChanged(int keyCode, bool down) override
    {
        keys.push_back("key " + std::to_string(keyCode) + (down ? " down" : " up"));
    }
    void TextInput(const std::string& text) override { keys.push_back("text " + text); }
    void KeyboardAction(OSKeyboardAction action) override { keys.push_back("action " + std::to_string(int(action))); }

    void Record(const char* what, const OSTouchEvent& e)
    {
        // Only the first changed touch is kept, with the sizes of both lists beside it. at(0)
        // throws if a callback arrives without a touch, which fails the test instead of reading
        // past the end.
        const OSTouch& t = *e.touches.at(0);
        seen.push_back({what, t.phase, t.x, t.y, t.tapCount, e.touches.size(), e.allTouches.size()});
    }
    std::vector<Seen> seen;
    std::vector<std::string> keys;
};

// Mouse positions are whole window coordinates, unlike the fractions that Finger takes.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 clicks = 1)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event MouseMotion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the width and height from 0 to 1, so the pump has to
// scale them by the view size.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero repeat marks a key-down that the system sends again while the key is held.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

} // namespace

TEST(OSEventPump, TheMouseIsOneFingerWhileItsButtonIsHeld)
{
    OSEventPump pump(320, 480);
    RecordingEvents events;
    pump.Handle(MouseMotion(5, 5), events);
    EXPECT_TRUE(events.seen.empty()) << "moving without a button is no touch";
    pump.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, 2), events);
    pump.Handle(MouseMotion(15, 25), events);
    pump.Handle(MouseButton(SDL_MOUSEBUTTONUP, 16, 26), events);
    // The button is already up, so this motion adds nothing and the count below stays at three.
    pump.Handle(MouseMotion(30, 30), events);
    ASSERT_EQ(events.seen.size(), 3u);
    EXPECT_EQ(events.seen[0].what, "began");
    EXPECT_EQ(events.seen[0].tapCount, 2) << "the click count is the tap count";
    EXPECT_EQ(events.seen[1].what, "moved");
    EXPECT_FLOAT_EQ(events.seen[1].x, 15.0f);
    EXPECT_EQ(events.seen[2].what, "ended");
    EXPECT_EQ(events.seen[2].phase, kOSTouchEnded);
    EXPECT_EQ(events.seen[2].allTouches, 1u) << "the ending touch is still among all touches";
}

TEST(OSEventPump, FingersAreTouchesPlacedInTheView)
{
    OSEventPump pump(320, 480);
    RecordingEvents events;
    pump.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), events);
    pump.Handle(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), events);
    pump.Handle(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), events);
    pump.Handle(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f), events);
    pump.Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f), events);
    ASSERT_EQ(events.seen.size(), 5u);
    // 0.5 * 320 = 160 and 0.25 * 480 = 120.
    EXPECT_FLOAT_EQ(events.seen[0].x, 160.0f);
    EXPECT_FLOAT_EQ(events.seen[0].y, 120.0f);
    EXPECT_EQ(events.seen[1].allTouches, 2u) << "two fingers on the screen";
    EXPECT_EQ(events.seen[2].what, "moved");
    EXPECT_FLOAT_EQ(events.seen[2].y, 240.0f);
    EXPECT_EQ(events.seen[3].what, "ended");
    EXPECT_EQ(events.seen[4].allTouches, 1u) << "the first finger to lift is gone";
}

TEST(OSEventPump, FocusAndCloseBecomeLifeCycleEvents)
{
    OSEventPump pump(320, 480);
    RecordingEvents events;
    // The pump starts out active, so this first gain reports nothing. The second loss below is
    // likewise no change, which leaves one resign and one become.
    pump.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED), events);
    pump.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST), events);
    pump.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST), events);
    pump.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED), events);
    pump.Handle(Window(SDL_WINDOWEVENT_CLOSE), events);
    std::vector<std::string> order;
    for (const Seen& s : events.seen)
        order.push_back(s.what);
    EXPECT_EQ(order, (std::vector<std::string>{"resign", "become", "terminate"}))
        << "focus changes only when it really changes; closing terminates";
}

TEST(OSEventPump, WindowKeysBecomeEngineKeyCodes)
{
    struct Case
    {
        SDL_Keycode sdl;
        int code;
    };
    // Printable keys keep their ASCII codes, and a key without an engine code gives 0. 'A' gives 0
    // because SDL names letter keys by their lower-case character. SDL's own values are not in the
    // engine's order: keypad 0 comes after keypad 9, and F13 does not directly follow F12, so one
    // plain offset cannot cover either range.
    const Case cases[] = {
        {SDLK_a, 97},      {SDLK_z, 122},        {SDLK_0, 48},      {SDLK_SPACE, 32},     {SDLK_BACKQUOTE, 96},
        {SDLK_RETURN, 13}, {SDLK_BACKSPACE, 8},  {SDLK_ESCAPE, 27}, {SDLK_DELETE, 127},   {SDLK_KP_0, 256},
        {SDLK_KP_9, 265},  {SDLK_KP_ENTER, 271}, {SDLK_UP, 273},    {SDLK_LEFT, 276},     {SDLK_PAGEDOWN, 281},
        {SDLK_F1, 282},    {SDLK_F12, 293},      {SDLK_F13, 294},   {SDLK_F15, 296},      {SDLK_LSHIFT, 304},
        {SDLK_RCTRL, 305}, {SDLK_LALT, 308},     {SDLK_LGUI, 310},  {SDLK_CAPSLOCK, 301}, {SDLK_UNDO, 322},
        {SDLK_F16, 0},     {SDLK_AUDIOPLAY, 0},  {'A', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, OSEventPump::KeyCodeOf(c.sdl)) << SDL_GetKeyName(c.sdl);
}

TEST(OSEventPump, KeysTextAndTheKeyboardsKeysReachTheApplication)
{
    OSEventPump pump(320, 480);
    RecordingEvents events;
    pump.Handle(Key(SDL_KEYDOWN, SDLK_a), events);
    pump.Handle(Key(SDL_KEYDOWN, SDLK_a, KMOD_NONE, 1), events);
    pump.Handle(Key(SDL_KEYUP, SDLK_a), events);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed-size array, so the copy is bounded and terminated. The text has
    // two-byte UTF-8 characters, which must arrive unchanged.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "\xC3\xA9t\xC3\xA9");
    pump.Handle(text, events);
    pump.Handle(Key(SDL_KEYDOWN, SDLK_BACKSPACE), events);
    pump.Handle(Key(SDL_KEYDOWN, SDLK_RETURN), events);
    // With Ctrl held the key code is still 13, but the action changes from 0 to 1.
    pump.Handle(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL), events);
    // F16 maps to code 0, so no line for it appears in the expected list.
    pump.Handle(Key(SDL_KEYDOWN, SDLK_F16), events);
    pump.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST), events);
    // Backspace and Return each report twice: first the key change, then the keyboard action.
    const std::vector<std::string> expected = {
        "key 97 down",
        "key 97 up", // a held key's repeats change no key
        "text \xC3\xA9t\xC3\xA9",
        "key 8 down",
        "action 2", // backspace
        "key 13 down",
        "action 0", // return
        "key 13 down",
        "action 1", // Ctrl+Return: Done
        "action 3", // losing the focus hides the keyboard
    };
    EXPECT_EQ(expected, events.keys);
}
