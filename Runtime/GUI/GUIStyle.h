#pragma once

// The immediate-mode GUI's drawing: the native copy of a managed style that
// measures and draws boxes with their background, image and text, text
// cursors, selections and composition underlines; and the drawing state
// every style reads (the GUI colours, enabled flag, default font and the
// device clip rectangle). Everything GUI draws is multiplied by a 16 x 16
// clip texture whose coordinates come from the built-in matrix
// "_GUIClipTextureMatrix", so that what lies outside the clip rectangle
// disappears.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/UTF16String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

namespace Mirel
{

class Font;
class Material;
class Texture;
class Texture2D;
class TextMeshGenerator2;

struct GUIDrawingState
{
    bool enabled = true;
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf backgroundTint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf contentTint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Rectf clipRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    PPtr<Font> defaultFont;
};
GUIDrawingState& GetGUIDrawingState();

// Stores the device clip rectangle (GUI coordinates) and sets the clip
// texture's matrix for it: points inside map into the texture's opaque
// middle, points outside onto its transparent border. An empty rectangle
// clips everything.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// Whether a quad covering the rectangle (in the space the clip rectangle is
// given in) can give a pixel: false when it lies wholly outside the clip
// rectangle or that is empty, where the clip texture multiplies it away.
// Drawing skips such quads; everything else about the control (layout,
// IDs, events) goes on as before.
bool GUIRectMayShow(const Rectf& rect);
// The material a GUI texture draw covering the rectangle (in the space the
// clip rectangle is given in) with the material may be held with, for one
// draw with its neighbours (HoldGUIVertices): in a GUI repaint, with the
// GUI's identity view and world matrices, a draw with the GUI's blend
// material wholly inside the clip goes out with that material's unclipped
// twin (the clip texture would multiply by one), and one with the built-in
// GUI texture material (which clips nothing), or with a material whose only
// property is its main texture, with that material. Null when it is drawn
// at once.
Material* GetHeldGUIDrawMaterial(const Rectf& covered, Material& material);
// The matrix SetGUIClipRect gives the clip texture for a rectangle.
Matrix4x4f CalculateGUIClipMatrix(const Rectf& rect);

// The clip texture, made once: alpha 0 on the outermost texels, 255 inside.
Texture2D* InitializeGUIClipTexture();
// The clipping materials, made on first use from the built-in shaders
// "Internal-GUITextureClip.shader" (images, backgrounds, cursors and
// selections), "Internal-GUITextureClipText.shader" (text) and
// "Internal-GUITextureBlit.shader"; null when the shader is missing.
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();
Material* GetGUIBlitMaterial();
// Null selects the built-in font "Arial.ttf".
void SetGUIDefaultFont(Font* font);

struct GUIStyleState
{
    PPtr<Texture2D> background;
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
};

// Four edge offsets in pixels.
struct GUIRectOffset
{
    int left = 0, right = 0, top = 0, bottom = 0;

    // Grows the rectangle by the offsets.
    Rectf Add(const Rectf& r) const
    {
        return Rectf(r.x - left, r.y - top, r.width + left + right, r.height + top + bottom);
    }
    // Shrinks the rectangle by the offsets.
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + left, r.y + top, r.width - left - right, r.height - top - bottom);
    }
};

class GUIStyle
{
public:
    enum State
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount
    };
    enum ImagePosition
    {
        kImageLeft = 0,
        kImageAbove = 1,
        kImageOnly = 2,
        kTextOnly = 3
    };

    GUIStyle();
    ~GUIStyle();
    GUIStyle(const GUIStyle&) = delete;
    GUIStyle& operator=(const GUIStyle&) = delete;

    // Whether the record is a style that exists (scripts hand in addresses).
    static bool IsLive(const GUIStyle* style);

    void Draw(Rectf position, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void DrawWithTextSelection(Rectf position, const UTF16String& text, Texture* image, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelected,
                               int lastSelected, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    void DrawCursor(const Rectf& position, const UTF16String& text, Texture* image, int index,
                    const ColorRGBAf& cursorColor);
    Vector2f CalcSize(const UTF16String& text, Texture* image);
    void CalcMinMaxWidth(const UTF16String& text, Texture* image, float& minWidth, float& maxWidth);
    Vector2f GetCursorPixelPosition(const Rectf& position, const UTF16String& text, Texture* image, int index);
    int GetCursorStringIndex(const Rectf& position, const UTF16String& text, Texture* image, const Vector2f& point);
    float GetLineHeight();

    // The style's font, else the default font, else the built-in one; null
    // (with an error) when none can be found.
    Font* GetCurrentFont() const;
    // The state drawn for these flags.
    const GUIStyleState& ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    // The text's layout for a box at position; null without font or text.
    TextMeshGenerator2* GetGenerator(const Rectf& position, const UTF16String& text, Texture* image);

    GUIStyleState states[kStateCount];
    GUIRectOffset border, margin, padding, overflow;
    PPtr<Font> font;
    int alignment = 0;
    bool wordWrap = false;
    int clipping = 0;
    int imagePosition = 0;
    Vector2f contentOffset = Vector2f(0.0f, 0.0f);
    Vector2f clipOffset = Vector2f(0.0f, 0.0f);
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    int fontSize = 0;
    int fontStyle = 0;

private:
    // What the background's nine cells may cover at the position.
    Rectf BackgroundCover(const Rectf& position) const;
    void DrawBackground(Texture2D* background, const Rectf& position) const;
    void DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state);
    // Whether the content is one line of text that lies wholly above or
    // below the clip rectangle: it would draw nothing, so it is not laid out.
    bool LineOfTextHidden(const Rectf& content, const UTF16String& text, Texture* image) const;
    Rectf BeginContentClip(const Rectf& position, const Rectf& savedClip) const;
    void DrawSelection(const Rectf& position, const UTF16String& text, Texture* image, int first, int last,
                       const ColorRGBAf& color);
    void DrawComposition(const Rectf& position, const UTF16String& text, Texture* image, int first, int last,
                         const ColorRGBAf& color);
    bool StateCounts(int state) const;
};

} // namespace Mirel
