#pragma once

// The legacy text layout of screen-space GUI texts: a string, a font and a
// few settings become textured quads (one per UTF-16 code unit) with lines,
// tab stops, line alignment and an anchor, written straight into memory the
// caller provides. Coordinates are font units with y pointing up: the first
// line's top is at the anchor's y.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class Font;

// One corner of a glyph quad as the layout writes it: position, then the
// texture coordinate (20 bytes).
struct TextVertex
{
    Vector3f position;
    float u, v;
};

struct TextBounds
{
    Vector3f center;
    Vector3f extents;
};

class TextLayout
{
public:
    // Longer texts are cut: (n + 1) x 4 vertices must fit 16-bit indices.
    static const int kMaxCodeUnits = 16382;

    // A null font is the built-in "Arial.ttf".
    void SetFont(Font* font);
    Font* GetFont() const;
    // UTF-8 in; kept as UTF-16 code units.
    void SetText(const std::string& text);
    const std::vector<uint16_t>& GetText() const { return m_Text; }

    float GetLineHeight() const;
    // The width of the line that starts at start, without its trailing
    // blanks, and the index after its line break.
    float GetLineWidth(int start, int& next) const;
    TextBounds GetBounds() const;
    // Writes at most 4 vertices and 6 indices a code unit.
    void Generate(TextVertex* vertices, uint16_t* indices, int& vertexCount, int& indexCount, TextBounds& bounds) const;

    float z = 0.0f;
    int16_t alignment = 0;
    int16_t anchor = 0;
    float characterSize = 1.0f;
    float lineSpacing = 0.0f;
    float tabSize = 0.0f;
    bool pixelCorrect = false;
    int fontSize = 0;
    int fontStyle = 0;

private:
    float TabStopAfter(float x) const;
    // The widest line, the number of lines and the anchor's origin.
    void Measure(float& width, float& height, float& x0, float& y0) const;

    PPtr<Font> m_Font;
    std::vector<uint16_t> m_Text;
};

} // namespace Mirel
