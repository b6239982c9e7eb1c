/*
 * Turns a CSS family list into a DejaVu file, opens it with FreeType, and measures and draws UTF-8
 * text from its glyphs. Open sets the size and slant before it reads any metrics, because the
 * metrics and the cached glyphs depend on them. TextWidth and Draw both step through the text with
 * NextUTF8Character and take their glyphs from GetGlyph, which rasterises on first use and keeps
 * the result. Both therefore add up the same whole-pixel advances, and measured and drawn widths
 * agree.
 */
#include "Platform/web/WebFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Mirel
{

const char kWebFontFolder[] = "/usr/share/fonts/truetype/dejavu";

namespace
{

// Characters kept per face: a page of every script at every size must not
// grow the cache without end.
constexpr size_t kMaxCachedGlyphs = 2048;

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The DejaVu file for the first family of the list that names a kind
// (monospace or serif); sans otherwise.
std::string FontFile(const std::string& family, bool bold)
{
    const std::string lower = LowerCase(family);
    std::string base = "DejaVuSans";
    size_t start = 0;
    // "Georgia, monospace" matches nothing in its first entry, so start moves to 8 and "
    // monospace" picks the mono face. The space left in front does no harm to a substring search.
    while (start <= lower.size())
    {
        size_t end = lower.find(',', start);
        if (end == std::string::npos)
            end = lower.size();
        const std::string name = lower.substr(start, end - start);
        if (name.find("mono") != std::string::npos || name.find("courier") != std::string::npos)
        {
            base = "DejaVuSansMono";
            break;
        }
        // "sans-serif" contains "serif" too; the second test keeps it from choosing the serif
        // face.
        if (name.find("serif") != std::string::npos && name.find("sans") == std::string::npos)
        {
            base = "DejaVuSerif";
            break;
        }
        if (name.find("sans") != std::string::npos || name.find("arial") != std::string::npos ||
            name.find("helvetica") != std::string::npos || name.find("verdana") != std::string::npos)
            break;
        start = end + 1;
    }
    return std::string(kWebFontFolder) + "/" + base + (bold ? "-Bold" : "") + ".ttf";
}

} // namespace

struct WebFont::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

uint32_t NextUTF8Character(const char*& cursor)
{
    const unsigned char c = static_cast<unsigned char>(*cursor);
    int length = 0;
    uint32_t code = 0;
    if (c < 0x80)
        length = 1, code = c;
    else if ((c & 0xE0) == 0xC0)
        length = 2, code = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0)
        length = 3, code = c & 0x0Fu;
    else if ((c & 0xF8) == 0xF0)
        length = 4, code = c & 0x07u;
    else
    {
        ++cursor;
        return '?';
    }
    // The text's closing zero is not a continuation byte, so a sequence cut short at the end gives
    // '?' without reading past it. Bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
    for (int i = 1; i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(cursor[i]);
        if ((next & 0xC0) != 0x80)
        {
            ++cursor;
            return '?';
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    cursor += length;
    return code > 0x10FFFF ? '?' : code;
}

WebFont::~WebFont()
{
    // Also runs when Open gives up half way, so either handle may still be null. The face goes
    // before the library it was made from.
    if (m_Face)
    {
        if (m_Face->face)
            FT_Done_Face(m_Face->face);
        if (m_Face->library)
            FT_Done_FreeType(m_Face->library);
        delete m_Face;
    }
}

std::unique_ptr<WebFont> WebFont::Open(const std::string& family, int pixelSize, bool bold, bool italic)
{
    std::unique_ptr<WebFont> font(new WebFont());
    font->m_Face = new Face();
    font->m_PixelSize = std::clamp(pixelSize, 1, 256);
    if (FT_Init_FreeType(&font->m_Face->library) != 0)
        return nullptr;
    // A chosen file that cannot be opened falls back to the regular sans face.
    if (FT_New_Face(font->m_Face->library, FontFile(family, bold).c_str(), 0, &font->m_Face->face) != 0 &&
        FT_New_Face(font->m_Face->library, FontFile("", false).c_str(), 0, &font->m_Face->face) != 0)
        return nullptr;
    FT_Face face = font->m_Face->face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font->m_PixelSize)) != 0)
        return nullptr;
    if (italic)
    {
        // A slant of about 12 degrees, as an oblique face has.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        // The shear is 16.16 fixed point: 0x366A / 0x10000 is about 0.21, the tangent of 12
        // degrees. It must be set before the first GetGlyph, or upright glyphs would stay in the
        // cache.
        FT_Set_Transform(face, &shear, nullptr);
    }
    // FreeType's metrics are in 64ths of a pixel. The descender is negative below the baseline:
    // -250 >> 6 is -4, kept as 4.
    font->m_Ascent = int(face->size->metrics.ascender >> 6);
    font->m_Descent = int(-(face->size->metrics.descender >> 6));
    font->m_Height = std::max(int(face->size->metrics.height >> 6), font->m_Ascent + font->m_Descent);
    const Glyph& x = font->GetGlyph('x');
    font->m_XHeight = x.top > 0 ? x.top : font->m_Ascent / 2;
    return font;
}

// The reference holds only until a later call clears the full cache, so use one glyph before
// asking for the next.
const WebFont::Glyph& WebFont::GetGlyph(uint32_t character)
{
    auto found = m_Glyphs.find(character);
    if (found != m_Glyphs.end())
        return found->second;
    if (m_Glyphs.size() >= kMaxCachedGlyphs)
        m_Glyphs.clear();
    // Entered before loading: a character that cannot be rendered stays cached as an empty glyph
    // with no advance.
    Glyph& glyph = m_Glyphs[character];
    FT_Face face = m_Face->face;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0 && FT_Load_Char(face, '?', FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = int(slot->advance.x >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr)
    {
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.mask.resize(size_t(glyph.width) * size_t(glyph.rows));
        // Rows are copied one by one because the bitmap's pitch may differ from its width; the
        // mask is packed, and Draw passes the width as its stride.
        for (int row = 0; row < glyph.rows; ++row)
            std::memcpy(&glyph.mask[size_t(row) * size_t(glyph.width)], bitmap.buffer + ptrdiff_t(row) * bitmap.pitch,
                        size_t(glyph.width));
    }
    return glyph;
}

int WebFont::TextWidth(const char* utf8)
{
    int width = 0;
    if (utf8 == nullptr)
        return 0;
    for (const char* cursor = utf8; *cursor;)
        width += GetGlyph(NextUTF8Character(cursor)).advance;
    return width;
}

void WebFont::Draw(WebCanvas& canvas, const char* utf8, int x, int baseline, WebColor colour)
{
    if (utf8 == nullptr)
        return;
    const WebRect& clip = canvas.GetClip();
    for (const char* cursor = utf8; *cursor;)
    {
        const Glyph& glyph = GetGlyph(NextUTF8Character(cursor));
        if (x > clip.x + clip.width)
            break;
        // top counts rows above the baseline: with baseline 20 and top 9 the mask starts at row
        // 11.
        if (!glyph.mask.empty())
            canvas.BlendMask(x + glyph.left, baseline - glyph.top, glyph.mask.data(), glyph.width, glyph.rows,
                             glyph.width, colour);
        x += glyph.advance;
    }
}

} // namespace Mirel
