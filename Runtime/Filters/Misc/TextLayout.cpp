/*
 * Turns the stored UTF-16 text into glyph quads in buffers the caller owns, or measures it without
 * writing any. Measure walks the text line by line through GetLineWidth and finds the block's size
 * and upper left corner; GetBounds and Generate both start from it, so they report the same box.
 * Generate then walks the code units again with a pen that starts at that corner. The settings are
 * read at each call and no measurement is kept, so a changed setting takes effect at the next
 * call.
 */
#include "Runtime/Filters/Misc/TextLayout.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

Font* TextLayoutBuiltinFont()
{
    // The hook may be unset; there is then no built-in font and GetFont can return null, which its
    // callers here test for.
    Font* (*builtinFont)() = gGraphicsSeams.folderHooks.builtinFont;
    return builtinFont ? builtinFont() : nullptr;
}

} // namespace

void TextLayout::SetFont(Font* font)
{
    if (!font)
        font = TextLayoutBuiltinFont();
    m_Font = PPtr<Font>(font);
}

Font* TextLayout::GetFont() const
{
    // The stored pointer is resolved at each call, and the built-in font steps in whenever it
    // yields nothing.
    if (Font* font = m_Font)
        return font;
    return TextLayoutBuiltinFont();
}

void TextLayout::SetText(const std::string& text)
{
    m_Text.clear();
    if (!ConvertUTF8ToUTF16String(text, m_Text))
    {
        // Text that is not UTF-8 is shown with replacement characters.
        m_Text.clear();
        ConvertUTF8ToUTF16String(ReplaceInvalidUTF8(text), m_Text);
    }
    // Four vertices a code unit must stay indexable with 16 bits.
    if (m_Text.size() > size_t(kMaxCodeUnits))
        m_Text.resize(size_t(kMaxCodeUnits));
}

float TextLayout::GetLineHeight() const
{
    Font* font = GetFont();
    // With no font the height is 0. A lineSpacing of 1, a font spacing of 16 and a characterSize
    // of 2 give 32; the field's default of 0 puts all lines at the same y.
    return lineSpacing * (font ? font->GetLineSpacing(fontSize) : 0.0f) * characterSize;
}

float TextLayout::TabStopAfter(float x) const
{
    if (tabSize <= 0.0f)
        return x;
    // Strictly after x: with a tabSize of 32, 10 gives 32 and 32 gives 64, so a tab at a stop
    // still moves on.
    return tabSize * (std::floor(x / tabSize) + 1.0f);
}

float TextLayout::GetLineWidth(int start, int& next) const
{
    const int length = int(m_Text.size());
    // An empty line, or a start past the end, still moves next forward, so a caller looping on
    // next comes to an end.
    if (start >= length || m_Text[size_t(start)] == 10)
    {
        next = start + 1;
        return 0.0f;
    }
    Font* font = GetFont();
    float width = 0.0f, pending = 0.0f;
    int i = start;
    for (; i < length && m_Text[size_t(i)] != 10; ++i)
    {
        const unsigned c = m_Text[size_t(i)];
        if (c == 9)
            pending += TabStopAfter(width + pending);
        else if (c == 32)
            pending += font ? font->GetCharacterWidth(32, fontSize, fontStyle) : 0.0f;
        else
        {
            // Blanks count only once a visible character follows, which leaves out those at the
            // line's end. With a space of 4, glyphs of 10 and a characterSize of 2, "a b " gives
            // 20, then 20 + (10 + 4) * 2 = 48; the last space stays in pending.
            width += ((font ? font->GetCharacterWidth(c, fontSize, fontStyle) : 0.0f) + pending) * characterSize;
            pending = 0.0f;
        }
    }
    // Without a line break this is one past the length, so callers must compare it with the length
    // before they index the text.
    next = i + 1;
    return width;
}

void TextLayout::Measure(float& width, float& height, float& x0, float& y0) const
{
    if (Font* font = GetFont())
        font->CacheFontForText(m_Text.data(), int(m_Text.size()));
    width = 0.0f;
    int lines = 0;
    const int length = int(m_Text.size());
    // A break at the very end adds no line: "a\n" counts as one line, "a\n\nb" as three. Empty
    // text has none and a height of 0.
    for (int start = 0; start < length;)
    {
        int next;
        width = std::max(width, GetLineWidth(start, next));
        ++lines;
        start = next;
    }
    height = GetLineHeight() * float(lines);
    x0 = 0.0f;
    y0 = 0.0f;
    // Anchors 0 to 8 read as a 3 by 3 grid, left to right and top to bottom. Anchor 5 is column 2,
    // row 1: a block 100 wide and 20 high gets x0 = -100 and y0 = 10. Other values act like 0.
    if (anchor >= 0 && anchor <= 8)
    {
        const int column = anchor % 3;
        const int row = anchor / 3;
        x0 = column == 0 ? 0.0f : column == 1 ? -width / 2.0f : -width;
        y0 = row == 0 ? 0.0f : row == 1 ? height / 2.0f : height;
    }
}

TextBounds TextLayout::GetBounds() const
{
    float width, height, x0, y0;
    Measure(width, height, x0, y0);
    TextBounds bounds;
    bounds.center = Vector3f(x0 + width / 2.0f, y0 - height / 2.0f, z);
    bounds.extents = Vector3f(width / 2.0f, height / 2.0f, 0.0f);
    return bounds;
}

// Each code unit writes exactly four vertices, blanks and line breaks included, so the quad of
// unit i starts at vertex 4 * i. Only the other characters write indices: "A\nB" gives 12 vertices
// and 12 indices.
void TextLayout::Generate(TextVertex* vertices, uint16_t* indices, int& vertexCount, int& indexCount,
                          TextBounds& bounds) const
{
    float width, height, x0, y0;
    Measure(width, height, x0, y0);
    bounds.center = Vector3f(x0 + width / 2.0f, y0 - height / 2.0f, z);
    bounds.extents = Vector3f(width / 2.0f, height / 2.0f, 0.0f);
    vertexCount = 0;
    indexCount = 0;
    Font* font = GetFont();
    if (!font)
        return;
    const bool snap = pixelCorrect && !font->IsGridFont();
    const float lineHeight = GetLineHeight();
    // floor(v + 0.5) rounds halves upward on both sides of zero: 2.5 becomes 3 and -2.5 becomes
    // -2.
    auto snapped = [snap](float v) { return snap ? std::floor(v + 0.5f) : v; };
    // Blank quads are never drawn; they are snapped all the same, so that
    // every corner of pixel-correct text lies on whole units.
    auto blank = [&](float x, float y)
    {
        for (int k = 0; k < 4; ++k)
            vertices[vertexCount++] = TextVertex{Vector3f(snapped(x), snapped(y), z), 0.0f, 0.0f};
    };

    float penX = x0, penY = y0;
    bool lineStart = true;
    const int length = int(m_Text.size());
    for (int i = 0; i < length; ++i)
    {
        const unsigned c = m_Text[size_t(i)];
        // The shift is taken once a line, with the pen at x0. In a block 100 wide, a line of 60
        // moves by 20 when centred and by 40 when right-aligned; any other alignment value leaves
        // it at the left.
        if (lineStart)
        {
            int next;
            const float lineWidth = GetLineWidth(i, next);
            if (alignment == 1)
                penX += (width - lineWidth) * 0.5f;
            else if (alignment == 2)
                penX += width - lineWidth;
            lineStart = false;
        }
        if (c == 32)
        {
            blank(penX, penY);
            penX += font->GetCharacterWidth(32, fontSize, fontStyle) * characterSize;
        }
        else if (c == 9)
        {
            // Stops are counted from the block's left edge, so they line up between lines whatever
            // the anchor.
            penX = x0 + TabStopAfter(penX - x0);
            blank(penX, penY);
        }
        else if (c == 10)
        {
            penY -= lineHeight;
            penX = x0;
            blank(penX, penY);
            lineStart = true;
        }
        else
        {
            Rectf vert(0, 0, 0, 0), uv(0, 0, 0, 0);
            bool flipped = false;
            font->GetCharacterRenderInfo(c, fontSize, fontStyle, vert, uv, flipped);
            vert = Rectf(vert.x * characterSize, vert.y * characterSize, vert.width * characterSize,
                         vert.height * characterSize);
            float kerning;
            // The pen moves before the quad is placed, so the pair's kerning shifts this glyph and
            // those after it on the line.
            if (font->HasKerning() && i > 0 && font->FindKerning(m_Text[size_t(i - 1)], c, kerning))
                penX += kerning * characterSize;
            const int n = vertexCount;
            const float xs[4] = {vert.x, vert.x + vert.width, vert.x + vert.width, vert.x};
            const float ys[4] = {vert.y, vert.y, vert.y + vert.height, vert.y + vert.height};
            float us[4] = {uv.x, uv.x + uv.width, uv.x + uv.width, uv.x};
            float vs[4] = {uv.y + uv.height, uv.y + uv.height, uv.y, uv.y};
            if (flipped)
            {
                // Corners 0 and 2 lie on a diagonal. Exchanging their coordinates transposes the
                // rectangle: u now changes along the vertical edges and v along the horizontal
                // ones.
                std::swap(us[0], us[2]);
                std::swap(vs[0], vs[2]);
            }
            for (int k = 0; k < 4; ++k)
                vertices[vertexCount++] =
                    TextVertex{Vector3f(snapped(penX + xs[k]), snapped(penY + ys[k]), z), us[k], vs[k]};
            // Two triangles that share the edge between corners 0 and 2. The casts lose nothing
            // because SetText limits the text: the last possible vertex is 4 * 16382 - 1 = 65527.
            const uint16_t quad[6] = {uint16_t(n + 1), uint16_t(n + 2), uint16_t(n),
                                      uint16_t(n + 2), uint16_t(n + 3), uint16_t(n)};
            std::copy(quad, quad + 6, indices + indexCount);
            indexCount += 6;
            penX += font->GetCharacterWidth(c, fontSize, fontStyle) * characterSize;
            // Rounding after each glyph starts the next on a whole unit: with advances of 7.4 from
            // 0 the pen goes to 7 and then 14, not 14.8.
            if (snap)
                penX = std::floor(penX + 0.5f);
        }
    }
}

} // namespace Mirel
