/*
 * Checks where the on-screen keyboard puts its keys and its input area, and which key lies under a
 * point. Each test has LayOutKeyboard build a layout from the keyboard type, the field or text
 * view choice, the symbol page, the shift state and the view's size. The key tests then pass that
 * layout to KeyboardKeyAt, while the placement test mostly reads its rectangles. No state is kept
 * between layouts, so a change of page or shift means laying out again.
 */
#include "Classes/KeyboardOverlay.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mirel;

namespace
{

// One point to look up and the key expected there. A null text means that no key lies at the
// point, and the kind is then not compared.
struct KeyCase
{
    int keyboardType;
    bool symbols;
    bool shift;
    float x, y;
    KeyboardKeyKind kind;
    const char* text;
};

} // namespace

// A portrait view of 320 x 480: the grid's 216 points at the bottom in four
// rows of 54, the toolbar's 48 above it.
TEST(KeyboardOverlayTest, KeysLieWhereEachKeyboardTypeHasThem)
{
    // Ten letters across 320 points are 32 wide, so x 16 is the middle of "q" and 304 that of "p".
    // The rows start at y 264, 318, 372 and 426. The second row is set in by half a key, 16
    // points, which puts the middle of "a" at 32 and leaves x 2 empty.
    const KeyCase cases[] = {
        {0, false, false, 16, 290, kKeyboardKeyText, "q"},
        {0, false, true, 16, 290, kKeyboardKeyText, "Q"},
        {0, false, false, 304, 290, kKeyboardKeyText, "p"},
        {0, false, false, 32, 345, kKeyboardKeyText, "a"},
        {0, false, false, 2, 345, kKeyboardKeyText, nullptr}, // the half key's gap beside "a"
        {0, false, false, 20, 400, kKeyboardKeyShift, "shift"},
        {0, false, false, 300, 400, kKeyboardKeyBackspace, "<-"},
        {0, false, false, 40, 455, kKeyboardKeyPage, "123"},
        {0, false, false, 160, 455, kKeyboardKeyText, " "},
        {0, false, false, 280, 455, kKeyboardKeyReturn, "return"},
        {0, false, false, 280, 240, kKeyboardKeyDone, "Done"},
        {0, true, false, 16, 290, kKeyboardKeyText, "1"},
        {0, true, false, 40, 455, kKeyboardKeyPage, "ABC"},
        {2, true, false, 304, 290, kKeyboardKeyText, "0"},
        {7, false, false, 80, 455, kKeyboardKeyText, "@"},
        {3, false, false, 80, 455, kKeyboardKeyText, "."},
        {4, false, false, 53, 290, kKeyboardKeyText, "1"},
        {4, false, false, 160, 455, kKeyboardKeyText, "0"},
        {4, false, false, 280, 455, kKeyboardKeyBackspace, "<-"},
        {4, false, false, 20, 455, kKeyboardKeyText, nullptr}, // no key beside 0 on a number pad
        {5, false, false, 20, 455, kKeyboardKeyText, "+"},
        {5, false, false, 90, 455, kKeyboardKeyText, "#"},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.keyboardType) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        const KeyboardLayout layout = LayOutKeyboard(c.keyboardType, false, c.symbols, c.shift, 320, 480);
        const KeyboardKey* key = KeyboardKeyAt(layout, c.x, c.y);
        // The gap cases must leave the loop here, as the assertion below would end the whole test
        // on a null key.
        if (c.text == nullptr)
        {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->kind, c.kind);
        EXPECT_EQ(key->text, c.text);
    }
}

// Heights are counted up from the bottom: 480 - 216 puts the grid at 264, 48 less puts the toolbar
// at 216, and the text view's 100 points start at 116.
TEST(KeyboardOverlayTest, TheFieldLiesInTheToolbarAndTheTextViewAboveIt)
{
    const KeyboardLayout field = LayOutKeyboard(0, false, false, false, 320, 480);
    EXPECT_FLOAT_EQ(field.grid.y, 264);
    EXPECT_FLOAT_EQ(field.toolbar.y, 216);
    EXPECT_FLOAT_EQ(field.toolbar.height, 48);
    EXPECT_GE(field.input.y, field.toolbar.y);
    EXPECT_LE(field.input.y + field.input.height, field.grid.y);
    EXPECT_FLOAT_EQ(field.input.width, 320 - 86);
    // This relies on Done being the first key in the list.
    EXPECT_LE(field.input.x + field.input.width, field.keys.front().rect.x) << "the field ends before Done";

    const KeyboardLayout view = LayOutKeyboard(0, true, false, false, 320, 480);
    EXPECT_FLOAT_EQ(view.input.y, 116);
    EXPECT_FLOAT_EQ(view.input.height, 100);
    EXPECT_FLOAT_EQ(view.input.width, 320);
    EXPECT_EQ(KeyboardKeyAt(view, 160, 150), nullptr) << "the text view holds no key";

    const KeyboardLayout landscape = LayOutKeyboard(0, false, false, false, 480, 320);
    EXPECT_FLOAT_EQ(landscape.grid.height, 162);
    EXPECT_FLOAT_EQ(landscape.grid.width, 480);
}
