#pragma once

// The asset all text is drawn from: a glyph texture, every glyph's rectangle
// in that texture and on screen, advances, kerning pairs, line spacing and
// the material to draw with. Texture fonts list their glyphs one by one or
// lay them out as a regular grid; dynamic fonts carry font file data, which
// this player cannot render: they draw nothing.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class Material;
class Texture;

// One glyph: its rectangle in the texture (uv, normalised) and relative to
// the pen (vert, pixels of the font's own size), and its advance.
struct CharacterInfo
{
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
    }

    // The all-ones index stands for the glyph's place in the list.
    unsigned int index = 0xFFFFFFFFu;
    Rectf uv = Rectf(0, 0, 0, 0);
    Rectf vert = Rectf(0, 0, 0, 0);
    float width = 0.0f;
    int size = 0;
    int style = 0;
    bool flipped = false;
};

class Font : public NamedObject
{
    MIREL_DECLARE_OBJECT(Font, NamedObject, kFontClassID)
    MIREL_DECLARE_TRANSFER()

    enum
    {
        kUpperCase = 1,
        kLowerCase = 2,
        kDynamicFont = -2,
    };
    // Glyph indices 0 to 255 at the font's own size and style live in a
    // fixed table; any other glyph in a sorted set.
    static const int kGlyphCacheSize = 256;

    Font(BaseAllocator* allocator, ObjectCreationMode mode);

    void Reset() override;
    void AwakeObject(int mode) override;

    int GetGlyphIndex(unsigned int character) const;
    float GetLineSpacing(int size) const;
    void GetCharacterRenderInfo(unsigned int character, int size, int style, Rectf& vert, Rectf& uv,
                                bool& flipped) const;
    float GetCharacterWidth(unsigned int character, int size = 0, int style = 0) const;
    // The tab's advance for a grid font, the space's for any other.
    float GetSpaceWidth() const;
    // 1, or for a grid font 1 / the width of one grid cell in texels.
    float GetPixelScale() const;
    Texture* GetTexture() const;
    Material* GetDefaultMaterial() const;
    bool HasKerning() const { return !m_KerningValues.empty(); }
    // The kerning of the pair of code units (first, second).
    bool FindKerning(unsigned int first, unsigned int second, float& value) const;
    // Texture fonts hold every glyph already; a dynamic font makes its (empty)
    // glyph texture when it has none. False when that fails.
    bool CacheFontForText(const uint16_t* text, int length);
    void AddCharacterInfo(const CharacterInfo& info);

    bool IsGridFont() const { return m_GridFont; }
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int GetFontSize() const { return m_FontSize; }

    // Setters of the builder and of tests; AwakeObject rebuilds the tables.
    void SetGrid(bool grid, int countX, int countY)
    {
        m_GridFont = grid;
        m_FontCountX = countX;
        m_FontCountY = countY;
    }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    void SetKerningMultiplier(float kerning) { m_Kerning = kerning; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetAscent() const { return m_Ascent; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    void SetDefaultMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    std::vector<CharacterInfo>& GetCharacterRects() { return m_CharacterRects; }
    std::vector<std::pair<int, float>>& GetPerCharacterKerning() { return m_PerCharacterKerning; }
    std::map<std::pair<uint16_t, uint16_t>, float>& GetKerningValues() { return m_KerningValues; }
    std::vector<std::string>& GetFontNames() { return m_FontNames; }
    std::vector<char>& GetFontData() { return m_FontData; }

private:
    void RebuildKerningLookup();
    void RebuildGlyphTables();
    bool ResetCachedTexture();
    // The size and style a texture font draws with: overrides are refused.
    void NormaliseSizeAndStyle(int& size, int& style) const;
    const CharacterInfo* FindGlyph(int index, int size, int style) const;
    // Empty when the fields fit together; else why not.
    std::string CheckData() const;

    int m_AsciiStartOffset;
    int m_FontCountX;
    int m_FontCountY;
    float m_Kerning;
    float m_LineSpacing;
    std::vector<std::pair<int, float>> m_PerCharacterKerning;
    int m_ConvertCase;
    PPtr<Material> m_DefaultMaterial;
    std::vector<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    // Keyed by whole 16-bit code units, so that characters sharing their low
    // byte never share a pair's kerning.
    std::map<std::pair<uint16_t, uint16_t>, float> m_KerningValues;
    bool m_GridFont;
    std::vector<char> m_FontData;
    int m_FontSize;
    float m_Ascent;
    unsigned int m_DefaultStyle;
    std::vector<std::string> m_FontNames;

    // (glyph index, advance) sorted by index, from the per-character kerning.
    std::vector<std::pair<int, float>> m_KerningLookup;
    std::vector<CharacterInfo> m_GlyphCache;
    std::vector<CharacterInfo> m_ExtendedGlyphs;
    int m_DynamicTextureWidth = 256;
    int m_DynamicTextureHeight = 256;
};

} // namespace Mirel
