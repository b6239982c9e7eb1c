/*
 * Lays out, draws and works an on-screen keyboard while the keyboard delegate says one is visible.
 * The layout is not stored: drawing, hit tests and taps each rebuild it from the current request,
 * the view's size and the page and shift flags in the shell state, so they agree on where the keys
 * are. Touches that land on the keyboard are remembered there by address until they end, and the
 * lift, not the landing, presses a key. Presses either change the flags or go out through the
 * player's keyboard input functions.
 */
#include "Classes/KeyboardOverlay.h"

#include "Classes/OverlayDrawing.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellState.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Misc/ScreenManager.h"

#include <algorithm>

namespace Mirel
{

namespace
{

constexpr float kToolbarHeight = 48.0f;
constexpr float kTextViewHeight = 100.0f;
// The Done button's share of the toolbar, and the field's inset in it.
constexpr float kDoneWidth = 74.0f;
constexpr float kFieldInset = 7.0f;
// The single-line field is this much narrower than the keyboard.
constexpr float kFieldWidthShort = 86.0f;
constexpr int kMiddleCentre = 4;
constexpr int kMiddleLeft = 3;
constexpr int kUpperLeft = 0;

// Keyboard types (as scripts give them).
enum
{
    kTypeDefault = 0,
    kTypeASCII = 1,
    kTypeNumbersAndPunctuation = 2,
    kTypeURL = 3,
    kTypeNumberPad = 4,
    kTypePhonePad = 5,
    kTypeNamePhonePad = 6,
    kTypeEmailAddress = 7
};

// A key before it has a place: its width in units, its kind and its text. A text key with empty
// text stands for a gap.
struct KeySpec
{
    float units;
    KeyboardKeyKind kind;
    std::string text;
};

KeySpec Text(const std::string& text, float units = 1.0f)
{
    return KeySpec{units, kKeyboardKeyText, text};
}

// Makes one key of unit width per character. Shift changes just a to z; other characters pass
// through as they are.
std::vector<KeySpec> Letters(const std::string& letters, bool shift)
{
    std::vector<KeySpec> row;
    for (char c : letters)
        row.push_back(Text(std::string(1, shift && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c)));
    return row;
}

// A row of keys centred across the grid; a unit is a tenth of its width.
void AddRow(std::vector<KeyboardKey>& keys, const std::vector<KeySpec>& row, const Rectf& grid, float y, float height,
            float unit)
{
    // The total is needed first to centre the row. "asdfghjkl" is 9 units; in a grid 320 wide a
    // unit is 32, so the row starts at (320 - 288) / 2 = 16.
    float total = 0.0f;
    for (const KeySpec& key : row)
        total += key.units;
    float x = grid.x + (grid.width - total * unit) * 0.5f;
    for (const KeySpec& key : row)
    {
        // A gap makes no key, but x still moves past it, so the keys after it keep their places.
        if (!key.text.empty() || key.kind != kKeyboardKeyText)
            keys.push_back(KeyboardKey{Rectf(x, y, key.units * unit, height), key.kind, key.text});
        x += key.units * unit;
    }
}

// Fills a grid of three columns by four rows. The bottom corners differ from the table: the right
// one is backspace, and the left one is split into three narrow keys on a phone pad or left
// without a key on a number pad.
void LayOutPad(std::vector<KeyboardKey>& keys, const Rectf& grid, bool phone)
{
    const char* const rows[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", ""}};
    const float width = grid.width / 3.0f, height = grid.height / 4.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const Rectf cell(grid.x + c * width, grid.y + r * height, width, height);
            if (r == 3 && c == 0)
            {
                if (phone)
                    keys.push_back(KeyboardKey{Rectf(cell.x, cell.y, width / 3.0f, height), kKeyboardKeyText, "+"});
                if (phone)
                    keys.push_back(
                        KeyboardKey{Rectf(cell.x + width / 3.0f, cell.y, width / 3.0f, height), kKeyboardKeyText, "*"});
                if (phone)
                    keys.push_back(KeyboardKey{Rectf(cell.x + 2.0f * width / 3.0f, cell.y, width / 3.0f, height),
                                               kKeyboardKeyText, "#"});
            }
            else if (r == 3 && c == 2)
                keys.push_back(KeyboardKey{cell, kKeyboardKeyBackspace, "<-"});
            else
                keys.push_back(KeyboardKey{cell, kKeyboardKeyText, rows[r][c]});
        }
}

ShellState* Shell()
{
    return gShellState.TryGet();
}

// The open keyboard's layout in the view's points; false while none is shown.
bool CurrentLayout(KeyboardLayout& layout)
{
    // Besides building the layout, this notices the keyboard opening and closing. Finding it
    // hidden clears the shown flag, and the next call that finds it visible sets the starting page
    // and shift again. Drawing and the touch handlers both come through here, so whichever runs
    // first does that reset.
    KeyboardDelegate* keyboard = GetKeyboardDelegate();
    ShellState* shell = Shell();
    if (keyboard == nullptr || shell == nullptr || !keyboard->IsVisible())
    {
        if (shell)
            shell->keyboardOverlay.shown = false;
        return false;
    }
    KeyboardOverlayState& state = shell->keyboardOverlay;
    const OSKeyboardRequest& request = keyboard->GetRequest();
    if (!state.shown)
    {
        // A keyboard opens on its own type's first page, in small letters.
        state.shown = true;
        state.symbols = request.keyboardType == kTypeNumbersAndPunctuation;
        state.shift = false;
    }
    // The size in points comes from the GL view's configuration; drawing scales to the screen's
    // pixels later. A size of zero or less gives no layout, which also keeps DrawKeyboardOverlay
    // from dividing by zero.
    const OSGLContextConfig& config = GetShellGLState().config;
    if (config.width <= 0 || config.height <= 0)
        return false;
    layout = LayOutKeyboard(request.keyboardType, keyboard->IsMultiline(), state.symbols, state.shift,
                            float(config.width), float(config.height));
    return true;
}

// What the input view shows: the text (stars for secure entry), its last
// characters where it is longer than the view.
std::string ShownText(const std::string& text, bool secure, size_t maxCharacters)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();)
    {
        // The first byte of a UTF-8 character tells its length, so cutting never splits one and
        // secure text shows one star per character. "é" is the bytes C3 A9: C3 is at least C0, so
        // both bytes are taken together. A byte below C0 counts as one character, and substr stops
        // at the end of the text if a character is cut short.
        size_t length = 1;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            length = 4;
        else if (c >= 0xE0)
            length = 3;
        else if (c >= 0xC0)
            length = 2;
        characters.push_back(secure ? std::string("*") : text.substr(i, length));
        i += length;
    }
    // The tail is kept so that the newest typing stays in sight: with 30 characters and room for
    // 20, the first 10 are skipped.
    const size_t from = characters.size() > maxCharacters ? characters.size() - maxCharacters : 0;
    std::string shown;
    for (size_t i = from; i < characters.size(); ++i)
        shown += characters[i];
    return shown;
}

} // namespace

float KeyboardGridHeight(float viewHeight)
{
    // A view 480 points high gets a grid of 216, one 320 high gets 162.
    return viewHeight >= 400.0f ? 216.0f : 162.0f;
}

KeyboardLayout LayOutKeyboard(int keyboardType, bool multiline, bool symbols, bool shift, float viewWidth,
                              float viewHeight)
{
    // The parts are stacked up from the bottom edge. In a view of 320 x 480 the grid starts at 480
    // - 216 = 264 and the toolbar at 216; a multi-line input view covers 116 to 216.
    KeyboardLayout layout;
    const float gridHeight = KeyboardGridHeight(viewHeight);
    const float top = viewHeight - gridHeight;
    layout.grid = Rectf(0.0f, top, viewWidth, gridHeight);
    layout.toolbar = Rectf(0.0f, top - kToolbarHeight, viewWidth, kToolbarHeight);
    // At a width of 320 the button spans 246 to 313, leaving the inset of 7 at the right edge. The
    // single-line field ends at 7 + 234 = 241, just short of it.
    const Rectf done(viewWidth - kDoneWidth, layout.toolbar.y + kFieldInset, kDoneWidth - kFieldInset,
                     kToolbarHeight - 2.0f * kFieldInset);
    // Done has to go in before the grid's keys: drawing takes it from the front of the list and
    // starts the grid at index 1.
    layout.keys.push_back(KeyboardKey{done, kKeyboardKeyDone, "Done"});
    if (multiline)
        layout.input = Rectf(0.0f, top - kToolbarHeight - kTextViewHeight, viewWidth, kTextViewHeight);
    else
        layout.input = Rectf(kFieldInset, layout.toolbar.y + kFieldInset, viewWidth - kFieldWidthShort,
                             kToolbarHeight - 2.0f * kFieldInset);

    const Rectf& grid = layout.grid;
    if (keyboardType == kTypeNumberPad || keyboardType == kTypePhonePad)
    {
        LayOutPad(layout.keys, grid, keyboardType == kTypePhonePad);
        return layout;
    }
    const float unit = grid.width / 10.0f, height = grid.height / 4.0f;
    const KeySpec back{1.5f, kKeyboardKeyBackspace, "<-"};
    const KeySpec ret{2.5f, kKeyboardKeyReturn, "return"};
    // The letters' page and the symbols' page share the first three rows'
    // shape: two rows of characters, then a wide key, characters, backspace.
    static const char* const kLetterRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const char* const kSymbolRows[3] = {"1234567890", "-/:;()$&@\"", ".,?!'_+"};
    const char* const* characters = symbols ? kSymbolRows : kLetterRows;
    // Shift has no effect on the symbols page.
    const bool capitals = !symbols && shift;
    std::vector<KeySpec> rows[4];
    rows[0] = Letters(characters[0], capitals);
    rows[1] = Letters(characters[1], capitals);
    // The symbols page has a gap of the shift key's width here, so both pages add up to 1.5 + 7 +
    // 1.5 = 10 units and backspace stays in the same place.
    rows[2] = {symbols ? KeySpec{1.5f, kKeyboardKeyText, ""} : KeySpec{1.5f, kKeyboardKeyShift, "shift"}};
    for (const KeySpec& key : Letters(characters[2], capitals))
        rows[2].push_back(key);
    rows[2].push_back(back);
    // Each variant of the bottom row must add up to ten units to fill the grid, for example 2 + 1
    // + 4 + 1 + 2 for e-mail. A wider row would run off both sides, since AddRow centres it.
    if (symbols)
        rows[3] = {KeySpec{2.5f, kKeyboardKeyPage, "ABC"}, Text(" ", 5.0f), ret};
    else if (keyboardType == kTypeEmailAddress)
        rows[3] = {KeySpec{2.0f, kKeyboardKeyPage, "123"}, Text("@"), Text(" ", 4.0f), Text("."),
                   KeySpec{2.0f, kKeyboardKeyReturn, "return"}};
    else if (keyboardType == kTypeURL)
        rows[3] = {
            KeySpec{2.0f, kKeyboardKeyPage, "123"},     Text("."), Text("/"), Text(".com", 2.0f), Text(" ", 2.0f),
            KeySpec{2.0f, kKeyboardKeyReturn, "return"}};
    else
        rows[3] = {KeySpec{2.5f, kKeyboardKeyPage, "123"}, Text(" ", 5.0f), ret};
    for (int r = 0; r < 4; ++r)
        AddRow(layout.keys, rows[r], grid, grid.y + r * height, height, unit);
    return layout;
}

const KeyboardKey* KeyboardKeyAt(const KeyboardLayout& layout, float x, float y)
{
    // The left and top edges belong to a key, the right and bottom ones do not, so a point on the
    // border of two neighbours finds one key. The result points into the layout's own list and is
    // good only as long as that list is unchanged.
    for (const KeyboardKey& key : layout.keys)
        if (x >= key.rect.x && x < key.rect.x + key.rect.width && y >= key.rect.y && y < key.rect.y + key.rect.height)
            return &key;
    return nullptr;
}

bool KeyboardOverlayContains(float x, float y)
{
    KeyboardLayout layout;
    if (!CurrentLayout(layout))
        return false;
    // A single-line field lies inside the toolbar, so the toolbar's top counts; a multi-line view
    // lies above it, so its own top does. In a view of 320 x 480 that is 216 or 116. There is no
    // lower limit, as the grid reaches the view's bottom.
    const float top = std::min(layout.toolbar.y, layout.input.y);
    return y >= top && x >= 0.0f && x < layout.grid.x + layout.grid.width;
}

bool KeyboardOverlayTap(float x, float y)
{
    KeyboardLayout layout;
    if (!CurrentLayout(layout) || !KeyboardOverlayContains(x, y))
        return false;
    const KeyboardKey* key = KeyboardKeyAt(layout, x, y);
    // A tap on a gap or on the input view presses nothing but is still the keyboard's.
    if (key == nullptr)
        return true;
    // The key lies in this call's own layout, so changing the flags or ending the keyboard below
    // does not disturb it.
    KeyboardOverlayState& state = Shell()->keyboardOverlay;
    switch (key->kind)
    {
    case kKeyboardKeyText:
        PlayerKeyboardTextInput(key->text);
        // Shift lasts for one text key, and a space uses it up too.
        state.shift = false;
        break;
    case kKeyboardKeyShift:
        state.shift = !state.shift;
        break;
    case kKeyboardKeyBackspace:
        PlayerKeyboardAction(kOSKeyboardBackspace);
        break;
    case kKeyboardKeyReturn:
        PlayerKeyboardAction(kOSKeyboardReturn);
        break;
    case kKeyboardKeyPage:
        // Turns to the other page. Shift is dropped, so the letters come back small.
        state.symbols = !state.symbols;
        state.shift = false;
        break;
    case kKeyboardKeyDone:
        PlayerKeyboardAction(kOSKeyboardDone);
        break;
    }
    return true;
}

namespace
{
bool IsKeyboardTouch(const OSTouch* touch)
{
    ShellState* shell = Shell();
    if (shell == nullptr)
        return false;
    // Touches are matched by address and never read through the stored pointer. This relies on a
    // touch keeping the same object from its start to its end.
    const std::vector<const void*>& touches = shell->keyboardOverlay.touches;
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}
} // namespace

bool KeyboardOverlayTouchesBegan(const OSTouchEvent& event)
{
    bool taken = false;
    for (const OSTouch* touch : event.touches)
        if (KeyboardOverlayContains(touch->x, touch->y))
        {
            // The shell needs no check here: KeyboardOverlayContains is false without one.
            Shell()->keyboardOverlay.touches.push_back(touch);
            taken = true;
        }
    return taken;
}

bool KeyboardOverlayTouchesMoved(const OSTouchEvent& event)
{
    // Position is not looked at, so a finger that slides off the keyboard still belongs to it. One
    // such touch makes the answer true for the whole event.
    for (const OSTouch* touch : event.touches)
        if (IsKeyboardTouch(touch))
            return true;
    return false;
}

bool KeyboardOverlayTouchesEnded(const OSTouchEvent& event, bool cancelled)
{
    bool taken = false;
    for (const OSTouch* touch : event.touches)
    {
        if (!IsKeyboardTouch(touch))
            continue;
        taken = true;
        std::vector<const void*>& touches = Shell()->keyboardOverlay.touches;
        // The find cannot miss, as IsKeyboardTouch has just found this touch. It is forgotten
        // before the tap is handled, and a cancelled touch is forgotten as well.
        touches.erase(std::find(touches.begin(), touches.end(), touch));
        // The key under the lifting point counts, not the one first touched, so a finger may slide
        // to another key. Lifted outside the keyboard, it presses nothing.
        if (!cancelled)
            KeyboardOverlayTap(touch->x, touch->y);
    }
    return taken;
}

void DrawKeyboardOverlay()
{
    KeyboardLayout layout;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || !CurrentLayout(layout))
        return;
    const OSGLContextConfig& config = GetShellGLState().config;
    const int width = screen->GetWidth(), height = screen->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    // Turns the layout's points into screen pixels: a view 320 points wide on a screen of 640
    // pixels gives sx = 2.
    const float sx = float(width) / float(config.width), sy = float(height) / float(config.height);
    const KeyboardDelegate& keyboard = *GetKeyboardDelegate();
    const KeyboardOverlayState& state = Shell()->keyboardOverlay;
    OverlayDrawing draw(width, height);
    // The inset is in points and comes off all four sides before scaling; this is what leaves the
    // space between neighbouring keys.
    auto fill = [&](const Rectf& r, float inset, float red, float green, float blue)
    {
        draw.Fill((r.x + inset) * sx, (r.y + inset) * sy, (r.width - 2.0f * inset) * sx, (r.height - 2.0f * inset) * sy,
                  red, green, blue);
    };
    GUIStyle style;
    const bool font = OverlayDrawing::BuiltinStyle(style);
    // The calls share one style, so each sets its own alignment and colour. Without the built-in
    // font the shapes are still drawn, just with no text.
    auto text = [&](const Rectf& r, float inset, const std::string& line, int alignment, float grey)
    {
        if (!font || line.empty())
            return;
        style.alignment = alignment;
        style.states[GUIStyle::kNormal].textColor = ColorRGBAf(grey, grey, grey, 1.0f);
        draw.Text(style, (r.x + inset) * sx, (r.y + inset) * sy, (r.width - 2.0f * inset) * sx,
                  (r.height - 2.0f * inset) * sy, line);
    };

    // The toolbar, the input view and the Done button.
    fill(layout.toolbar, 0.0f, 0.56f, 0.61f, 0.69f);
    fill(layout.input, 0.0f, 1.0f, 1.0f, 1.0f);
    const KeyboardKey& done = layout.keys.front();
    fill(done.rect, 0.0f, 0.20f, 0.42f, 0.78f);
    text(done.rect, 0.0f, done.text, kMiddleCentre, 1.0f);
    const OSKeyboardRequest& request = keyboard.GetRequest();
    const std::string& typed = keyboard.GetInputText();
    // Character width is estimated as 0.55 of the line height, not measured. With a line height of
    // 20 pixels and sx = 2 it is 5.5 points, so a field 234 wide has room for (234 - 12) / 5.5,
    // cut down to 40 characters. The floors of 1 avoid a division by zero and keep at least one
    // character.
    const float charWidth = std::max(1.0f, style.GetLineHeight() * 0.55f / sx);
    const size_t fits = size_t(std::max(1.0f, (layout.input.width - 12.0f) / charWidth));
    if (keyboard.IsMultiline())
    {
        // The last lines that fit, each cut to its last characters.
        std::vector<std::string> lines(1);
        for (char c : typed)
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        const float lineHeight = std::max(1.0f, style.GetLineHeight() / sy);
        const size_t rows = size_t(std::max(1.0f, (layout.input.height - 8.0f) / lineHeight));
        const size_t from = lines.size() > rows ? lines.size() - rows : 0;
        for (size_t i = from; i < lines.size(); ++i)
        {
            const Rectf row(layout.input.x, layout.input.y + 4.0f + float(i - from) * lineHeight, layout.input.width,
                            lineHeight);
            text(row, 6.0f, ShownText(lines[i], request.secure, fits), kUpperLeft, 0.1f);
        }
    }
    else if (typed.empty())
        text(layout.input, 6.0f, request.placeholder, kMiddleLeft, 0.6f);
    else
        text(layout.input, 6.0f, ShownText(typed, request.secure, fits), kMiddleLeft, 0.1f);

    // The key grid.
    fill(layout.grid, 0.0f, 0.80f, 0.82f, 0.86f);
    // Index 0 is the Done button, already drawn in the toolbar.
    for (size_t i = 1; i < layout.keys.size(); ++i)
    {
        const KeyboardKey& key = layout.keys[i];
        const bool plain = key.kind == kKeyboardKeyText;
        // Shift takes the text keys' light colour while it is on, which shows its state.
        const bool lit = key.kind == kKeyboardKeyShift && state.shift;
        if (plain)
            fill(key.rect, 3.0f, 0.99f, 0.99f, 0.99f);
        else if (lit)
            fill(key.rect, 3.0f, 0.99f, 0.99f, 0.99f);
        else
            fill(key.rect, 3.0f, 0.67f, 0.70f, 0.75f);
        // The space bar types a blank, so it is given a readable label.
        text(key.rect, 3.0f, key.text == " " ? std::string("space") : key.text, kMiddleCentre, 0.1f);
    }
}

} // namespace Mirel
