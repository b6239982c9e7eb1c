#pragma once

// The on-screen keyboard's views, drawn by the player over the frame while a
// script's keyboard is open: the single-line field in its toolbar with a
// Done button, or the multi-line text view above a toolbar with Done, and
// below them a grid of keys that a touch (or the mouse) types on. What the
// keys type goes where the physical keyboard's typing goes, so either may
// be used. Positions are in the view's points, origin top left.

#include "Platform/os/OSTouch.h"
#include "Runtime/Math/Rectf.h"

#include <string>
#include <vector>

namespace Mirel
{

enum KeyboardKeyKind
{
    kKeyboardKeyText,  // types its text
    kKeyboardKeyShift, // the next letter in capitals
    kKeyboardKeyBackspace,
    kKeyboardKeyReturn,
    kKeyboardKeyPage, // letters and symbols
    kKeyboardKeyDone  // the toolbar's Done button
};

struct KeyboardKey
{
    Rectf rect;
    KeyboardKeyKind kind;
    std::string text; // what a text key types; the label of the others
};

struct KeyboardLayout
{
    Rectf toolbar;
    // The single-line field inside the toolbar, or the multi-line view above
    // it.
    Rectf input;
    Rectf grid;
    std::vector<KeyboardKey> keys; // the Done button first
};

// The keyboard's height in a view of that height.
float KeyboardGridHeight(float viewHeight);
// The views and keys of a keyboard of the type (0..7) in a view of the size:
// letters (default, ASCII, URL, name and phone, e-mail; with their own keys
// for addresses), numbers and punctuation, or a number or phone pad. The
// symbols page stands in for the letters when asked for.
KeyboardLayout LayOutKeyboard(int keyboardType, bool multiline, bool symbols, bool shift, float viewWidth,
                              float viewHeight);
// The key at a point; null for none.
const KeyboardKey* KeyboardKeyAt(const KeyboardLayout& layout, float x, float y);

// While a keyboard is open: whether the point lies on its views.
bool KeyboardOverlayContains(float x, float y);
// A finger lifted at the point: presses the key there. True when the
// keyboard took the touch.
bool KeyboardOverlayTap(float x, float y);
// A finger that lands on the open keyboard's views is the keyboard's until
// it lifts (a finger that landed on the game stays the game's). Each
// answers whether the event is the keyboard's; a lifted finger of the
// keyboard's presses the key under it, a cancelled one nothing.
bool KeyboardOverlayTouchesBegan(const OSTouchEvent& event);
bool KeyboardOverlayTouchesMoved(const OSTouchEvent& event);
bool KeyboardOverlayTouchesEnded(const OSTouchEvent& event, bool cancelled);
// Draws the open keyboard's views over the frame.
void DrawKeyboardOverlay();

} // namespace Mirel
