/*
 * Turns a TrueType font into a one-byte-per-texel glyph atlas plus metrics, and writes both into
 * an engine font. The constructor does all the FreeType work: it validates the settings, collects
 * the characters, renders and packs the glyphs, reads the kerning and leaves the results in
 * members. Apply needs none of that any more; it copies the members into the font and its texture.
 * Both report trouble through Fail, which throws with the place of the described object.
 */
#include "tools/databuilder/FontBaker.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/UTF8.h"
#include "tools/databuilder/BuildError.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace Mirel
{

namespace
{

// The width is fixed and only the height grows, so the widest glyph that fits is 256 - 2 * 1 = 254
// texels.
const int kAtlasWidth = 256;
// One texel of space around every glyph, so that filtering never bleeds a
// neighbour in.
const int kPadding = 1;

// Releases the handles however the constructor is left, including when Fail throws. The face goes
// first, because closing the library also destroys the faces that belong to it.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Doubles from 1 until value is reached: 100 gives 128, 128 stays 128, and zero or less gives 1.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

} // namespace

void FontBaker::Fail(const std::string& what) const
{
    throw BuildError(m_Place + ".baked from: " + what);
}

FontBaker::FontBaker(const nlohmann::json& bakedFrom, const std::string& descriptionPath,
                     const std::string& objectPlace)
    : m_Place(objectPlace)
{
    if (!bakedFrom.is_object())
        Fail("expected an object with \"ttf\" and \"size\"");
    for (auto it = bakedFrom.begin(); it != bakedFrom.end(); ++it)
    {
        // A misspelt setting is refused here instead of silently leaving its default in force.
        if (it.key() != "ttf" && it.key() != "size" && it.key() != "characters")
            Fail("unknown field '" + it.key() + "'");
    }
    if (!bakedFrom.contains("ttf") || !bakedFrom["ttf"].is_string())
        Fail("\"ttf\" must name a TrueType file");
    // The type is tested before the value is read, so that a text or a missing size ends in Fail
    // rather than in an exception of the JSON library.
    if (!bakedFrom.contains("size") || !bakedFrom["size"].is_number_integer() || bakedFrom["size"].get<int>() < 4 ||
        bakedFrom["size"].get<int>() > 128)
        Fail("\"size\" must be a whole number of pixels from 4 to 128");
    m_PixelSize = bakedFrom["size"].get<int>();

    // A set keeps each character once and in ascending order. That order decides the packing, so
    // the atlas does not depend on how "characters" is arranged.
    std::set<unsigned int> characters;
    // The two ranges skip 127 to 159, which are control characters.
    for (unsigned int c = 32; c < 127; ++c)
        characters.insert(c);
    for (unsigned int c = 160; c < 256; ++c)
        characters.insert(c);
    if (bakedFrom.contains("characters"))
    {
        if (!bakedFrom["characters"].is_string())
            Fail("\"characters\" must be a text");
        std::vector<uint16_t> units;
        if (!ConvertUTF8ToUTF16String(bakedFrom["characters"].get<std::string>(), units))
            Fail("\"characters\" is not UTF-8");
        for (uint16_t unit : units)
        {
            // Code units outside the basic plane's characters (surrogates)
            // cannot be one glyph each.
            if (unit >= 32 && (unit < 0xD800 || unit > 0xDFFF))
                characters.insert(unit);
        }
    }

    std::filesystem::path path(bakedFrom["ttf"].get<std::string>());
    if (path.is_relative())
        path = std::filesystem::path(descriptionPath).parent_path() / path;
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        Fail("FreeType cannot start");
    if (FT_New_Face(ft.library, path.string().c_str(), 0, &ft.face) != 0)
        Fail("cannot read the font file '" + path.string() + "'");
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(m_PixelSize)) != 0)
        Fail("the font cannot be set to " + std::to_string(m_PixelSize) + " pixels");
    // FreeType gives these metrics in 1/64 pixel, so a height of 1216 becomes 1216 >> 6 = 19 whole
    // pixels.
    m_LineSpacing = int(ft.face->size->metrics.height >> 6);
    m_Ascent = int(ft.face->size->metrics.ascender >> 6);

    // Render every glyph, then pack them in rows in character order.
    struct Rendered
    {
        BakedGlyph glyph;
        std::vector<uint8_t> pixels;
    };
    std::vector<Rendered> rendered;
    for (unsigned int c : characters)
    {
        const FT_UInt index = FT_Get_Char_Index(ft.face, c);
        // Index 0 means that the font lacks the character. Space is let through regardless, so the
        // font always has an entry with an advance for it.
        if (index == 0 && c != 32)
            continue; // the file has no glyph for it: it draws nothing
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0)
            Fail("the glyph of character " + std::to_string(c) + " cannot be rendered");
        // FreeType reuses this slot for the next glyph it loads, so everything needed later has to
        // be copied out within this pass.
        const FT_GlyphSlot slot = ft.face->glyph;
        Rendered r;
        r.glyph.character = c;
        r.glyph.width = int(slot->bitmap.width);
        r.glyph.height = int(slot->bitmap.rows);
        r.glyph.left = slot->bitmap_left;
        r.glyph.top = slot->bitmap_top;
        r.glyph.advance = float(slot->advance.x >> 6);
        if (r.glyph.width > kAtlasWidth - 2 * kPadding)
            Fail("a glyph is wider than the texture");
        r.pixels.resize(size_t(r.glyph.width) * size_t(r.glyph.height));
        // Rows in the slot lie pitch bytes apart, which can be more than the width, so they are
        // copied singly into a tightly packed buffer. A blank glyph has no rows and keeps only its
        // advance.
        for (int row = 0; row < r.glyph.height; ++row)
            std::memcpy(r.pixels.data() + size_t(row) * size_t(r.glyph.width),
                        slot->bitmap.buffer + std::ptrdiff_t(row) * slot->bitmap.pitch, size_t(r.glyph.width));
        rendered.push_back(std::move(r));
    }
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (Rendered& r : rendered)
    {
        // At x = 250 a glyph 10 wide would need 250 + 10 + 1 = 261 texels, so it starts a new row
        // at x = 1. The width check above ensures that a fresh row can take it.
        if (x + r.glyph.width + kPadding > kAtlasWidth)
        {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        r.glyph.x = x;
        r.glyph.y = y;
        x += r.glyph.width + kPadding;
        rowHeight = std::max(rowHeight, r.glyph.height);
    }
    m_Width = kAtlasWidth;
    // If the last row starts at y = 61 and is 14 high, 61 + 14 + 1 = 76 texels are used and the
    // height becomes 128.
    m_Height = NextPowerOfTwo(y + rowHeight + kPadding);
    m_Atlas.assign(size_t(m_Width) * size_t(m_Height), 0);
    for (const Rendered& r : rendered)
    {
        for (int row = 0; row < r.glyph.height; ++row)
            std::memcpy(m_Atlas.data() + size_t(r.glyph.y + row) * size_t(m_Width) + size_t(r.glyph.x),
                        r.pixels.data() + size_t(row) * size_t(r.glyph.width), size_t(r.glyph.width));
        m_Glyphs.push_back(r.glyph);
    }

    if (FT_HAS_KERNING(ft.face))
    {
        std::vector<std::pair<unsigned int, FT_UInt>> indexed;
        for (unsigned int c : characters)
        {
            // Only ASCII characters take part, which limits the pairs tried below to 95 * 95 =
            // 9025.
            if (c < 127)
                indexed.emplace_back(c, FT_Get_Char_Index(ft.face, c));
        }
        for (const auto& first : indexed)
        {
            for (const auto& second : indexed)
            {
                FT_Vector kerning;
                // Pairs without an adjustment are not stored. The distance is in 1/64 pixel, so
                // -64 is kept as -1.
                if (FT_Get_Kerning(ft.face, first.second, second.second, FT_KERNING_DEFAULT, &kerning) == 0 &&
                    kerning.x != 0)
                    m_Kerning[{uint16_t(first.first), uint16_t(second.first)}] = float(kerning.x >> 6);
            }
        }
    }
}

void FontBaker::Apply(Font& font) const
{
    // The texture is checked and filled before the font is changed, so a failure here leaves the
    // font's own fields as they were.
    Texture2D* texture = ObjectCast<Texture2D>(font.GetTexture());
    if (!texture)
        Fail("the font's m_Texture must be a described Texture2D");
    if (texture->GetTextureFormat() != kTexFormatAlpha8)
        Fail("the font's texture must have m_TextureFormat 1 (Alpha8)");
    if (!texture->InitTexture(m_Width, m_Height, kTexFormatAlpha8, 0, 1) || !texture->GetRawImageData())
        Fail("the font's texture cannot hold the glyphs");
    // Images are stored bottom row first.
    uint8_t* pixels = texture->GetRawImageData();
    // Flips the atlas, which has its top row first: row 0 goes to row m_Height - 1.
    for (int row = 0; row < m_Height; ++row)
        std::memcpy(pixels + size_t(m_Height - 1 - row) * size_t(m_Width),
                    m_Atlas.data() + size_t(row) * size_t(m_Width), size_t(m_Width));

    font.SetGrid(false, 16, 16);
    font.SetAsciiStartOffset(0);
    font.SetConvertCase(0);
    font.SetKerningMultiplier(1.0f);
    font.SetFontSize(m_PixelSize);
    font.SetLineSpacing(float(m_LineSpacing));
    font.SetAscent(float(m_Ascent));
    std::vector<CharacterInfo>& rects = font.GetCharacterRects();
    // Applying again replaces the glyphs instead of adding to them.
    rects.clear();
    const float w = float(m_Width), h = float(m_Height);
    for (const BakedGlyph& glyph : m_Glyphs)
    {
        // The uv rectangle is measured from the bottom: in a 128-high atlas a glyph at y = 1 with
        // height 10 starts at (128 - 1 - 10) / 128. For vert, an ascent of 15 and a top of 12 give
        // -3, and the height -10 takes the glyph down to -13.
        CharacterInfo info;
        info.index = glyph.character;
        info.uv = Rectf(float(glyph.x) / w, float(m_Height - glyph.y - glyph.height) / h, float(glyph.width) / w,
                        float(glyph.height) / h);
        // The pen is at the line's top: the glyph's top lies (ascent - top)
        // below it; heights go down.
        info.vert = Rectf(float(glyph.left), float(glyph.top - m_Ascent), float(glyph.width), -float(glyph.height));
        info.width = glyph.advance;
        rects.push_back(info);
    }
    font.GetKerningValues() = m_Kerning;
    // Comes last, when glyphs, kerning and metrics are all in place.
    font.AwakeObject(0);
}

} // namespace Mirel
