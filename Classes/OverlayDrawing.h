#pragma once

// Drawing over the frame the player has just drawn, for the shell's own
// screens that lie over the game (the game centre's board, the platform
// alert): flat boxes and lines of the built-in baked font, in the view's
// pixels with the origin top left.

#include "Runtime/GUI/UTF16String.h"

#include <string>

namespace Mirel
{

class GUIStyle;
class Texture2D;

// UTF-8 to UTF-16 (a text of its own); a malformed byte becomes '?'.
UTF16String OverlayText(const std::string& text);

// While it lives, drawing goes to the frame's own framebuffer over the whole
// view; the viewport, scissor, clear colour, colour mask and framebuffer the
// graphics device keeps its own record of are put back when it ends.
class OverlayDrawing
{
public:
    OverlayDrawing(int width, int height);
    ~OverlayDrawing();
    OverlayDrawing(const OverlayDrawing&) = delete;
    OverlayDrawing& operator=(const OverlayDrawing&) = delete;

    // A box of one colour (rounded to whole pixels, clipped to the view).
    void Fill(float x, float y, float width, float height, float r, float g, float b);
    // A line of text in the box with the style's alignment; false when
    // there is no built-in font to draw it with.
    bool Text(GUIStyle& style, float x, float y, float width, float height, const std::string& text);
    // A texture stretched over the box (its whole data); false when the
    // data folder has no GUI material to draw it with.
    bool Picture(Texture2D& texture, float x, float y, float width, float height);
    // A style with the built-in font, white text, middle left and no
    // clipping; false without the font.
    static bool BuiltinStyle(GUIStyle& style);

private:
    void OpenClip();
    struct Saved;
    Saved* m_Saved;
    int m_Width, m_Height;
    bool m_ClipOpen = false;
};

} // namespace Mirel
