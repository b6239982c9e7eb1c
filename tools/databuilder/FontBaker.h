#pragma once

// A texture font baked with FreeType from a TrueType file, as a description
// asks in a Font's "baked from": {"ttf": path (absolute, or relative to the
// description's folder), "size": pixels, "characters": further text}. The
// font gets ASCII, Latin-1 and the further characters: each glyph's
// rectangles and advance, the kerning pairs of the file's kerning table, its
// line spacing and ascent. Its m_Texture (a described Texture2D in Alpha8)
// gets the glyphs packed in rows, 256 texels wide, bottom row first. The
// same file and settings give the same bytes on every run.

#include "Runtime/Graphics/Image.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class Font;

struct BakedGlyph
{
    unsigned int character = 0;
    // Texels of the atlas, x from the left, y from the top row.
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
    float advance = 0.0f;
};

class FontBaker
{
public:
    // Reads the settings and renders the glyphs; throws BuildError naming
    // objectPlace for a source that cannot be baked.
    FontBaker(const nlohmann::json& bakedFrom, const std::string& descriptionPath, const std::string& objectPlace);

    // Gives the font its glyphs, kerning and spacing, and its texture the
    // atlas (the texture must be an Alpha8 Texture2D).
    void Apply(Font& font) const;

    int GetAtlasWidth() const { return m_Width; }
    int GetAtlasHeight() const { return m_Height; }
    // Row-major from the top row, one byte a texel.
    const std::vector<uint8_t>& GetAtlas() const { return m_Atlas; }
    const std::vector<BakedGlyph>& GetGlyphs() const { return m_Glyphs; }

private:
    [[noreturn]] void Fail(const std::string& what) const;

    std::string m_Place;
    int m_PixelSize = 0;
    int m_LineSpacing = 0;
    int m_Ascent = 0;
    int m_Width = 256;
    int m_Height = 0;
    std::vector<uint8_t> m_Atlas;
    std::vector<BakedGlyph> m_Glyphs;
    std::map<std::pair<uint16_t, uint16_t>, float> m_Kerning;
};

} // namespace Mirel
