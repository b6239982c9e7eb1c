/*
 * Turns character codes into glyph quads, texture rectangles and advances. A grid font computes
 * each cell from its column and row counts, while other fonts search stored glyph records.
 * Transfer reads the data and checks it, then AwakeObject builds the sorted tables that the
 * look-ups rely on, so a change to the records, the per-character advances or the start offset
 * needs a rebuild. For a dynamic font the code manages only the texture and its reset, and logs
 * that rendering is not supported.
 */
#include "Runtime/Filters/Misc/Font.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirel
{

namespace
{

const char* const kFontSource = "Runtime/Filters/Misc/Font";
const int kMaxGridCount = 4096;
const int kMaxDynamicTextureSize = 4096;
// Glyph quads are pixels of the font's own size: anything beyond this is
// not a font's data.
const float kMaxGlyphExtent = 65536.0f;

// Insertion and search in the extended glyph list must use this same order: index, then size, then
// style. Two records count as equal when neither is less than the other.
bool ExtendedLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    return a.style < b.style;
}

bool FiniteRect(const Rectf& rect, float limit)
{
    const float values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (float value : values)
    {
        // The finite test is needed besides the limit, because comparing a NaN with the limit is
        // false and would let it through.
        if (!std::isfinite(value) || std::fabs(value) > limit)
            return false;
    }
    return true;
}

} // namespace

Font::Font(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_AsciiStartOffset(0)
    , m_FontCountX(16)
    , m_FontCountY(16)
    , m_Kerning(1.0f)
    , m_LineSpacing(0.1f)
    , m_ConvertCase(0)
    , m_GridFont(true)
    , m_FontSize(0)
    , m_Ascent(0.0f)
    , m_DefaultStyle(0)
    , m_GlyphCache(kGlyphCacheSize)
{
    // Unfilled slots carry index 0 as well, so a slot's position, not its index field, tells which
    // glyph it belongs to.
    for (CharacterInfo& slot : m_GlyphCache)
        slot.index = 0;
}

void Font::Reset()
{
    NamedObject::Reset();
    m_AsciiStartOffset = 0;
    m_FontCountX = 16;
    m_FontCountY = 16;
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_ConvertCase = 0;
}

// Returns the first problem found, in words for the log; an empty string means the data can be
// used.
std::string Font::CheckData() const
{
    // The counts are divisors in GetCharacterRenderInfo, so zero must not pass. Fonts without a
    // grid never divide by them and skip the test.
    if (m_GridFont &&
        (m_FontCountX < 1 || m_FontCountY < 1 || m_FontCountX > kMaxGridCount || m_FontCountY > kMaxGridCount))
        return "grid of " + std::to_string(m_FontCountX) + " x " + std::to_string(m_FontCountY) + " cells";
    if (!std::isfinite(m_Kerning) || !std::isfinite(m_LineSpacing) || !std::isfinite(m_Ascent))
        return "spacing is not a number";
    if (m_FontSize < 0)
        return "negative font size";
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        const CharacterInfo& info = m_CharacterRects[i];
        const Rectf& uv = info.uv;
        // A glyph's texture rectangle lies inside the texture (a small slack
        // for rounding); its screen quad is a sane number of pixels.
        const float slack = 1e-3f;
        // Width and height may be negative, so both edges are compared: x 0.5 with width -0.25
        // spans 0.25 to 0.5. FiniteRect runs first to keep NaN out of min and max.
        const bool uvInside = FiniteRect(uv, 2.0f) && std::min(uv.x, uv.x + uv.width) >= -slack &&
                              std::max(uv.x, uv.x + uv.width) <= 1.0f + slack &&
                              std::min(uv.y, uv.y + uv.height) >= -slack &&
                              std::max(uv.y, uv.y + uv.height) <= 1.0f + slack;
        if (!uvInside || !FiniteRect(info.vert, kMaxGlyphExtent) || !std::isfinite(info.width) ||
            std::fabs(info.width) > kMaxGlyphExtent)
            return "character rectangle " + std::to_string(i) + " does not fit the texture";
    }
    for (const std::pair<int, float>& entry : m_PerCharacterKerning)
    {
        if (!std::isfinite(entry.second))
            return "per-character advance is not a number";
    }
    return std::string();
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_FontCountX, "m_FontCountX");
    transfer.Transfer(m_FontCountY, "m_FontCountY");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::IsWriting())
    {
        // A dynamic font's glyphs are its own run-time cache, never data.
        std::vector<CharacterInfo> none;
        transfer.Transfer(IsDynamic() ? none : m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_KerningValues, "m_KerningValues");
    transfer.Transfer(m_GridFont, "m_GridFont");
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    // The size is a float in the data but an int in memory, so it travels through a local in both
    // directions.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize");
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    if constexpr (TransferFunction::IsReading())
    {
        // Infinite, NaN or huge sizes must not reach the int conversion, whose result would be
        // undefined out of range. They become -1, which CheckData then refuses as negative; 16.7
        // simply becomes 16.
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 1e6f ? int(fontSize) : -1;
        const std::string reason = CheckData();
        if (!reason.empty())
        {
            // Refused whole: a font whose glyphs point outside its texture or
            // whose grid divides by nothing draws nothing rather than garbage.
            const std::string message = "Font '" + m_Name + "' has unusable data: " + reason;
            ReportLogMessageString(message, 0, kFontSource, __LINE__, kLogModeError, GetInstanceID(), 0);
            m_CharacterRects.clear();
            m_PerCharacterKerning.clear();
            m_KerningValues.clear();
            m_FontCountX = 16;
            m_FontCountY = 16;
            // Leaving grid mode sends look-ups to the glyph tables, which AwakeObject will build
            // from the emptied records.
            m_GridFont = false;
            m_Kerning = 1.0f;
            m_LineSpacing = 0.1f;
            m_FontSize = 0;
            m_Ascent = 0.0f;
        }
    }
}
MIREL_IMPLEMENT_TRANSFER(Font)

void Font::AwakeObject(int mode)
{
    NamedObject::AwakeObject(mode);
    // Both tables derive from transferred data and have to exist before the first look-up. For a
    // dynamic font ResetCachedTexture empties the glyph tables again.
    RebuildKerningLookup();
    RebuildGlyphTables();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ReportLogMessage("Font does not contain font names!", 0, kFontSource, __LINE__, kLogModeError,
                             GetInstanceID(), 0);
            m_FontNames.push_back("Arial");
        }
        ReportLogMessage("Dynamic Font Rendering is not supported on this platform!", 0, kFontSource, __LINE__,
                         kLogModeError, GetInstanceID(), 0);
        ResetCachedTexture();
    }
}

void Font::RebuildKerningLookup()
{
    m_KerningLookup.clear();
    for (const std::pair<int, float>& entry : m_PerCharacterKerning)
    {
        // Keys are shifted by the start offset to match what GetGlyphIndex returns: with offset 32
        // the entry for character 65 is stored under 33. Inserting in order keeps the list ready
        // for binary search.
        const int index = entry.first - m_AsciiStartOffset;
        auto at = std::lower_bound(m_KerningLookup.begin(), m_KerningLookup.end(), index,
                                   [](const std::pair<int, float>& e, int i) { return e.first < i; });
        if (at != m_KerningLookup.end() && at->first == index)
            continue; // the first entry for an index wins
        m_KerningLookup.insert(at, std::make_pair(index, entry.second));
    }
}

void Font::RebuildGlyphTables()
{
    m_GlyphCache.assign(kGlyphCacheSize, CharacterInfo());
    for (CharacterInfo& slot : m_GlyphCache)
        slot.index = 0;
    m_ExtendedGlyphs.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo info = m_CharacterRects[i];
        // This value marks a record without an index of its own, which then takes its position:
        // the fifth record becomes glyph 4.
        if (info.index == 0xFFFFFFFFu)
            info.index = unsigned(i);
        AddCharacterInfo(info);
    }
}

// Glyphs 0 to 255 in default size and style go to directly indexed slots, the rest to a sorted
// list. Duplicates are treated differently: in a slot the later record replaces the earlier, in
// the list the first one stays.
void Font::AddCharacterInfo(const CharacterInfo& info)
{
    if (info.index <= 255u && info.size == 0 && info.style == 0)
    {
        m_GlyphCache[info.index] = info;
        return;
    }
    auto at = std::lower_bound(m_ExtendedGlyphs.begin(), m_ExtendedGlyphs.end(), info, ExtendedLess);
    if (at != m_ExtendedGlyphs.end() && !ExtendedLess(info, *at))
        return;
    m_ExtendedGlyphs.insert(at, info);
}

int Font::GetGlyphIndex(unsigned int character) const
{
    // Case conversion keeps the whole code unit: only a to z (or A to Z)
    // change, so a character above 255 never turns into another one.
    if (m_ConvertCase == kUpperCase && character >= 'a' && character <= 'z')
        character -= 'a' - 'A';
    else if (m_ConvertCase == kLowerCase && character >= 'A' && character <= 'Z')
        character += 'a' - 'A';
    // With offset 32, 'A' (65) becomes glyph 33. Characters below the offset give a negative
    // index.
    return int(character) - m_AsciiStartOffset;
}

float Font::GetLineSpacing(int size) const
{
    // Spacing scales with the requested size: 20 at font size 16 becomes 32 * 20 / 16 = 40 at size
    // 32. Size 0 stands for the font's own size, and a font size of 0 must not divide.
    if (size != 0 && m_FontSize != 0)
        return float(size) * m_LineSpacing / float(m_FontSize);
    return m_LineSpacing;
}

void Font::NormaliseSizeAndStyle(int& size, int& style) const
{
    // The font's own size is written as 0, because that is how default glyphs are keyed; otherwise
    // asking a size 16 font for 16 would miss them.
    if (size == m_FontSize)
        size = 0;
    // Overrides on other fonts are logged and dropped, so the text still appears with the default
    // glyphs.
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ReportLogMessage("Font size and style overrides are only supported for dynamic fonts.", 0, kFontSource,
                         __LINE__, kLogModeError, GetInstanceID(), 0);
        size = 0;
        style = 0;
    }
}

const CharacterInfo* Font::FindGlyph(int index, int size, int style) const
{
    // A slot is returned even when no record filled it, so for these glyphs a missing character
    // shows as a blank record and not as null. The pointer holds until the tables are rebuilt.
    if (index >= 0 && index < kGlyphCacheSize && size == 0 && style == 0)
        return &m_GlyphCache[size_t(index)];
    CharacterInfo key;
    key.index = unsigned(index);
    key.size = size;
    key.style = style;
    auto at = std::lower_bound(m_ExtendedGlyphs.begin(), m_ExtendedGlyphs.end(), key, ExtendedLess);
    if (at != m_ExtendedGlyphs.end() && !ExtendedLess(key, *at))
        return &*at;
    return nullptr;
}

void Font::GetCharacterRenderInfo(unsigned int character, int size, int style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    const int index = GetGlyphIndex(character);
    flipped = false;
    if (m_GridFont)
    {
        // In a 16 by 16 grid index 33 is column 1, row 2, so u is 1/16 = 0.0625 and v is 1 - 3/16
        // = 0.8125. Rows count from the top but v from the bottom, hence row + 1 for the cell's
        // lower edge.
        const int16_t column = int16_t(index % m_FontCountX);
        const int16_t row = int16_t(index / m_FontCountX);
        vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        uv = Rectf(float(column) / float(m_FontCountX), 1.0f - float(row + 1) / float(m_FontCountY),
                   1.0f / float(m_FontCountX), 1.0f / float(m_FontCountY));
        return;
    }
    NormaliseSizeAndStyle(size, style);
    if (const CharacterInfo* glyph = FindGlyph(index, size, style))
    {
        vert = glyph->vert;
        uv = glyph->uv;
        flipped = glyph->flipped;
        return;
    }
    // An unknown glyph gets empty rectangles, so it covers no area.
    vert = Rectf(0, 0, 0, 0);
    uv = Rectf(0, 0, 0, 0);
}

float Font::GetCharacterWidth(unsigned int character, int size, int style) const
{
    const int index = GetGlyphIndex(character);
    if (m_GridFont)
    {
        auto at = std::lower_bound(m_KerningLookup.begin(), m_KerningLookup.end(), index,
                                   [](const std::pair<int, float>& e, int i) { return e.first < i; });
        // In a grid font the advance is a factor on the common spacing: an entry of 0.5 with
        // spacing 1.2 gives 0.6, and a character without an entry gets the plain 1.2.
        if (at != m_KerningLookup.end() && at->first == index)
            return at->second * m_Kerning;
        return m_Kerning;
    }
    NormaliseSizeAndStyle(size, style);
    if (const CharacterInfo* glyph = FindGlyph(index, size, style))
        return glyph->width * m_Kerning;
    return 0.0f;
}

float Font::GetSpaceWidth() const
{
    return GetCharacterWidth(m_GridFont ? 9u : 32u, 0, 0);
}

Texture* Font::GetTexture() const
{
    // The font's own texture takes precedence over the one in its default material; with neither,
    // the result is null.
    if (Texture* texture = m_Texture)
        return texture;
    if (Material* material = m_DefaultMaterial)
        return material->GetTexture(GetPropertyID("_MainTex"));
    return nullptr;
}

Material* Font::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

float Font::GetPixelScale() const
{
    // Stored glyph quads are in pixels already and need no scale. Grid quads measure one unit a
    // cell, so one texel is a fraction of that: a texture 256 wide with 16 columns has cells of 16
    // texels and a scale of 0.0625.
    if (!m_GridFont)
        return 1.0f;
    Texture* texture = GetTexture();
    if (!texture)
    {
        ReportLogMessage("Unable to find texture for font", 0, kFontSource, __LINE__, kLogModeError, GetInstanceID(),
                         0);
        return 1.0f;
    }
    const int cell = m_FontCountX > 0 ? texture->GetDataWidth() / m_FontCountX : 0;
    // A texture narrower than the grid has no whole texel a cell.
    return cell > 0 ? 1.0f / float(cell) : 1.0f;
}

bool Font::FindKerning(unsigned int first, unsigned int second, float& value) const
{
    // The pair is looked up by the characters themselves, without case conversion or start offset.
    // When there is no entry the value is left as the caller set it.
    auto at = m_KerningValues.find(std::make_pair(uint16_t(first), uint16_t(second)));
    if (at == m_KerningValues.end())
        return false;
    value = at->second;
    return true;
}

bool Font::CacheFontForText(const uint16_t*, int)
{
    if (!IsDynamic())
        return true;
    // A texture of the expected size counts as set up; the text passed in plays no part in the
    // decision.
    if (!m_Texture.IsNull() && m_Texture->GetDataWidth() == m_DynamicTextureWidth &&
        m_Texture->GetDataHeight() == m_DynamicTextureHeight)
        return true;
    return ResetCachedTexture();
}

bool Font::ResetCachedTexture()
{
    // The records go first, since their rectangles refer to an image that is about to be cleared,
    // and the tables are rebuilt at once so that no look-up finds the old ones.
    m_CharacterRects.clear();
    RebuildGlyphTables();
    if (m_DynamicTextureWidth > kMaxDynamicTextureSize || m_DynamicTextureHeight > kMaxDynamicTextureSize)
    {
        ReportLogMessage("Failed to generate dynamic font texture, because all the needed characters do not fit "
                         "onto a single texture. Try using less text or a smaller font size.",
                         0, kFontSource, __LINE__, kLogModeError, GetInstanceID(), 0);
        // Holding the size to the limit lets a later call get past this check and try again at
        // 4096 by 4096.
        m_DynamicTextureWidth = kMaxDynamicTextureSize;
        m_DynamicTextureHeight = kMaxDynamicTextureSize;
        return false;
    }
    // Only a 2D texture can be filled here. With none, or one of another kind, the call fails and
    // the glyph tables stay empty.
    Texture2D* texture = ObjectCast<Texture2D>(static_cast<Texture*>(m_Texture));
    if (!texture)
        return false;
    // Storage is set up anew only when size or format differ; otherwise the existing image is just
    // cleared.
    if (texture->GetDataWidth() != m_DynamicTextureWidth || texture->GetDataHeight() != m_DynamicTextureHeight ||
        texture->GetTextureFormat() != kTexFormatAlpha8)
    {
        if (!texture->InitTexture(m_DynamicTextureWidth, m_DynamicTextureHeight, kTexFormatAlpha8, 0, 1))
            return false;
    }
    // Alpha8 takes one byte a pixel, so width times height is the size of the image in bytes.
    if (uint8_t* pixels = texture->GetRawImageData())
        std::memset(pixels, 0, size_t(m_DynamicTextureWidth) * size_t(m_DynamicTextureHeight));
    texture->UpdateImageData();
    // The hook is optional and runs last, when the tables and the image have both been renewed.
    if (gGraphicsSeams.folderHooks.flushTextMeshes)
        gGraphicsSeams.folderHooks.flushTextMeshes();
    return true;
}

} // namespace Mirel
