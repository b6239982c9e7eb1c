/*
 * Lays text out into one quad per character plus a cursor position before each character and after
 * the last, and caches the results between frames. Get looks a layout up by its text, font and
 * settings, and runs Generate on a miss; the mesh is built from the stored arrays only when
 * GetMesh or Render asks for it. The cache and the built-in font live in gGUIState. Layouts are
 * positioned around an anchor at x = 0, and GetTextOffset moves them into a rectangle. References
 * from Get last until Flush, or until CollectUnused finds the layout idle for too long.
 */
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIState.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Mirel
{

namespace
{

// A layout unused for this many frames is freed.
const int kUnusedFrames = 6;
// (n + 1) x 4 vertices must be indexable with 16 bits.
const int kMaxCharacters = 16382;

TextLayoutCache& GetCache()
{
    return gGUIState->layouts;
}

size_t HashCombine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

template <class T>
size_t HashBits(const T& value)
{
    // Floats by their bits: the cache compares them with ==, and 0 and -0
    // compare equal, so -0 hashes as 0. NaN never compares equal: it may
    // hash anywhere.
    T normalised = value == T(0) ? T(0) : value;
    // Cleared first because a float fills only four of the eight bytes; leftover bytes would give
    // equal values different hashes.
    uint64_t bits = 0;
    std::memcpy(&bits, &normalised, sizeof(T));
    return std::hash<uint64_t>()(bits);
}

// Alignment is left out of the hash on purpose: a lookup with alignment 9 accepts a layout of any
// alignment, so all of them must share one hash.
size_t LayoutHash(const UTF16String& text, int fontID, float wrapWidth, float tabSize, int fontSize, int fontStyle)
{
    // FNV-1a over the code units.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < text.length; ++i)
    {
        h ^= text.text[i];
        h *= 1099511628211ull;
    }
    size_t seed = size_t(h);
    seed = HashCombine(seed, std::hash<int>()(fontID));
    seed = HashCombine(seed, HashBits(wrapWidth));
    seed = HashCombine(seed, HashBits(tabSize));
    seed = HashCombine(seed, std::hash<int>()(fontSize));
    seed = HashCombine(seed, std::hash<int>()(fontStyle));
    return seed;
}

PPtr<Font>& BuiltinFont()
{
    return gGUIState->builtinFont;
}

// Without a time manager the frame stays 0, so layouts made and used meanwhile do not age.
int CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetFrameCount() : 0;
}

// Rounds halves upwards, also below zero: 2.5 gives 3 and -2.5 gives -2.
float Round(float value)
{
    return std::floor(value + 0.5f);
}

} // namespace

Font* TextMeshGenerator2::GetBuiltinFont()
{
    PPtr<Font>& font = BuiltinFont();
    // The stored pointer is null before the first lookup and after a failed one, so a failed
    // lookup is tried again on the next call.
    if (Font* found = font)
        return found;
    Font* found = GetBuiltinResourceTable().GetResource<Font>("Arial.ttf");
    font = PPtr<Font>(found);
    return found;
}

// Alignment 9 means "any" in a lookup. A layout made for such a request needs a real alignment and
// gets 0, left and top.
TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, Font* font, int alignment, float wrapWidth,
                                       float tabSize, int fontSize, int fontStyle)
    : m_WrapWidth(wrapWidth)
    , m_Alignment(alignment == 9 ? 0 : alignment)
    , m_TabSize(tabSize)
    , m_Font(font)
    , m_FontSize(fontSize)
    , m_FontStyle(fontStyle)
    , m_TextRect(0, 0, 0, 0)
    , m_Text(text)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    // The mesh is found by ID rather than through a kept pointer, so one that has already been
    // destroyed elsewhere is simply skipped.
    if (m_MeshID != 0)
        if (Mesh* mesh = ObjectCast<Mesh>(Object::LookupInstanceID(m_MeshID)))
            DestroySingleObject(mesh);
}

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& wholeText, Font* font, int alignment, float wrapWidth,
                                            float tabSize, int fontSize, int fontStyle)
{
    // Only the characters a layout can hold are laid out, and only they are
    // hashed, compared and kept: a text of megabytes costs what its first
    // kMaxCharacters cost, every call.
    const UTF16String text(wholeText.text, std::min(wholeText.length, kMaxCharacters));
    if (!font)
        font = GetBuiltinFont();
    bool refused = false;
    // The overrides are zeroed before hashing, so requests with different sizes for a non-dynamic
    // font share one layout. The error is reported only when that layout has to be made, not on
    // every call that finds it.
    if (font && !font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        fontSize = 0;
        fontStyle = 0;
        refused = true;
    }
    const int fontID = font ? font->GetInstanceID() : 0;
    const int frame = CurrentFrame();
    TextLayoutCache& cache = GetCache();
    const size_t hash = LayoutHash(text, fontID, wrapWidth, tabSize, fontSize, fontStyle);
    TextMeshGenerator2* found = nullptr;
    const auto range = cache.index.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
    {
        TextMeshGenerator2& generator = *it->second;
        // Equal hashes do not prove equal layouts, so every key is compared. With alignment 9
        // several layouts can match; the lowest sequence number wins, so the answer does not
        // depend on the order of the index. If alignments 0 and 4 were cached in that order, the
        // layout with 0 is returned.
        if (generator.m_Font.GetInstanceID() == fontID && (alignment == 9 || generator.m_Alignment == alignment) &&
            generator.m_WrapWidth == wrapWidth && generator.m_TabSize == tabSize && generator.m_FontSize == fontSize &&
            generator.m_FontStyle == fontStyle && generator.m_Text == text &&
            (!found || generator.m_Sequence < found->m_Sequence))
            found = &generator;
    }
    if (found)
    {
        found->m_LastUsedFrame = frame;
        return *found;
    }
    if (refused)
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
    std::unique_ptr<TextMeshGenerator2> generator(
        new TextMeshGenerator2(text, font, alignment, wrapWidth, tabSize, fontSize, fontStyle));
    // The layout joins the cache only after it is generated, so a Flush during Generate could not
    // free it.
    generator->Generate();
    generator->m_LastUsedFrame = frame;
    generator->m_Hash = hash;
    generator->m_Sequence = cache.nextSequence++;
    // The index holds a bare pointer while the layouts list owns the object. Each layout is
    // allocated separately, so growth of the list does not move it and references returned earlier
    // stay valid.
    cache.index.emplace(hash, generator.get());
    cache.layouts.push_back(std::move(generator));
    return *cache.layouts.back();
}

void TextMeshGenerator2::Flush()
{
    TextLayoutCache& cache = GetCache();
    // Both containers must be emptied together, or the index would keep pointers to freed layouts.
    // References obtained from Get end here.
    cache.index.clear();
    cache.layouts.clear();
}

// Compacts the list in place and keeps its order. A layout last used in frame 10 survives the
// collection in frame 15 and is freed in frame 16.
void TextMeshGenerator2::CollectUnused()
{
    TextLayoutCache& cache = GetCache();
    const int frame = CurrentFrame();
    size_t kept = 0;
    for (size_t i = 0; i < cache.layouts.size(); ++i)
    {
        std::unique_ptr<TextMeshGenerator2>& layout = cache.layouts[i];
        if (frame - layout->m_LastUsedFrame >= kUnusedFrames)
        {
            const auto range = cache.index.equal_range(layout->m_Hash);
            // Several layouts can share a hash, so the entry is picked by its pointer. This
            // happens before the layout is freed, and the loop ends at once because erasing
            // invalidates the iterator.
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == layout.get())
                {
                    cache.index.erase(it);
                    break;
                }
            layout.reset();
            continue;
        }
        if (kept != i)
            cache.layouts[kept] = std::move(layout);
        ++kept;
    }
    // The slots past the kept count are empty by now, their layouts freed or moved forward.
    cache.layouts.resize(kept);
}

int TextMeshGenerator2::GetLaidOutLength() const
{
    return m_Text.length;
}

int TextMeshGenerator2::GetCacheSizeForTests()
{
    return int(GetCache().layouts.size());
}

// Falls back to the built-in font when the layout's own font is null or no longer exists.
Font* TextMeshGenerator2::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinFont();
}

// Walks the text once with a pen whose y grows downwards. Glyphs are placed as if they fitted;
// when one overflows, its whole word is moved to the next line. Each line is aligned when it ends,
// since its width is unknown before.
void TextMeshGenerator2::Generate()
{
    ++m_Generations;
    Font* font = GetFont();
    const int n = m_Text.length > kMaxCharacters ? kMaxCharacters : m_Text.length;
    const uint16_t* text = m_Text.text;
    // The font receives the whole text before any width or UV is read in the loop below.
    if (font)
        font->CacheFontForText(text, n);
    const float lineHeight = font ? Round(font->GetLineSpacing(m_FontSize)) : 0.0f;

    std::vector<Vector3f>& positions = m_Positions;
    std::vector<Vector2f>& uvs = m_UVs;
    std::vector<uint16_t>& indices = m_Indices;
    // One quad more than there are characters, for the line break assumed after the text. The
    // indices cover n quads only, so the extra one is never drawn. Blank characters keep six zero
    // indices, which make triangles without area.
    positions.assign(size_t(n + 1) * 4, Vector3f(0, 0, 0));
    uvs.assign(size_t(n + 1) * 4, Vector2f(0, 0));
    m_CursorPositions.assign(size_t(n + 1), Vector2f(0, 0));
    indices.assign(size_t(n) * 6, 0);
    m_GlyphCount = n;
    m_MeshCurrent = false;

    float penX = 0, penY = 0;
    int lineStart = 0, wordStart = 0;
    float lineWidth = 0, maxWidth = 0, pendingBlank = 0, wordWidth = 0, wordStartX = 0, lastWordEndX = 0;

    // Collapses the character's quad to the pen position, so that quad i still belongs to
    // character i.
    auto blankQuad = [&](int i)
    {
        for (int k = 0; k < 4; ++k)
            positions[size_t(4 * i + k)] = Vector3f(penX, penY, 0);
    };
    // Moves the quads and cursor positions of [from, to] by (dx, dy).
    auto moveRange = [&](int from, int to, float dx, float dy)
    {
        for (int i = from; i <= to; ++i)
        {
            for (int k = 0; k < 4; ++k)
            {
                positions[size_t(4 * i + k)].x += dx;
                positions[size_t(4 * i + k)].y += dy;
            }
            m_CursorPositions[size_t(i)].x += dx;
            m_CursorPositions[size_t(i)].y += dy;
        }
    };
    auto alignLine = [&](int from, int to, float width)
    {
        // Lines are aligned around x = 0: right-aligned ones end there, centred ones straddle it.
        // A centred width of 7 gives floor(0.5 - 3.5) = -3, so the shift is a whole number of
        // pixels.
        float dx = 0;
        if (m_Alignment == 2 || m_Alignment == 5 || m_Alignment == 8)
            dx = -width;
        else if (m_Alignment == 1 || m_Alignment == 4 || m_Alignment == 7)
            dx = std::floor(0.5f - width / 2.0f);
        if (dx != 0)
            moveRange(from, to, dx, 0);
    };
    const bool wrapping = m_WrapWidth > 0.0f;
    for (int i = 0; i <= n; ++i)
    {
        m_CursorPositions[size_t(i)] = Vector2f(penX, penY);
        // The position after the last character counts as a line break, so the last line is closed
        // and measured by the same code as the others.
        const unsigned c = i < n ? text[i] : 10u;
        if (c == 10)
        {
            blankQuad(i);
            alignLine(lineStart, i - 1, lineWidth);
            penX = 0;
            penY += lineHeight;
            maxWidth = std::max(maxWidth, lineWidth);
            lineWidth = pendingBlank = wordWidth = 0;
            lineStart = i + 1;
        }
        else if (c == 32)
        {
            blankQuad(i);
            // Only the first blank after a word records where the word ended; further blanks leave
            // that value alone.
            if (pendingBlank == 0)
                lastWordEndX = penX;
            const float space = font ? font->GetCharacterWidth(32, m_FontSize, m_FontStyle) : 0.0f;
            penX += space;
            // Blank width is held back and joins the line width only when a glyph follows, so
            // trailing spaces do not shift aligned text. With glyphs 10 wide and spaces 5 wide,
            // "ab" and two spaces measure 20, not 30.
            pendingBlank += space;
            wordStart = i + 1;
            wordStartX = penX;
            wordWidth = 0;
        }
        else if (c == 9)
        {
            if (pendingBlank == 0)
                lastWordEndX = penX;
            // The next stop strictly after the pen: with a tab size of 20, a pen at 35 goes to 40
            // and one at 40 goes to 60. The tab size must be above zero, as the pen is divided by
            // it.
            const float stop = m_TabSize * (std::floor(penX / m_TabSize) + 1.0f);
            if (!wrapping || stop <= m_WrapWidth)
            {
                penX = stop;
                blankQuad(i);
                // Unlike a space, a tab counts towards the line width at once, even at the end of
                // a line.
                lineWidth = stop;
                pendingBlank = wordWidth = 0;
                wordStart = i + 1;
                wordStartX = stop;
            }
            else
            {
                // The stop lies beyond the wrap width, so the tab goes to the first stop of the
                // next line. With wrap width 50, tab size 20 and the pen at 45, the stop would be
                // 60; the pen goes to 20 one line down.
                alignLine(lineStart, i - 1, lineWidth);
                maxWidth = std::max(maxWidth, lineWidth);
                penX = m_TabSize;
                penY += lineHeight;
                blankQuad(i);
                lineWidth = m_TabSize;
                pendingBlank = wordWidth = 0;
                lineStart = wordStart = i + 1;
            }
        }
        else
        {
            Rectf vert(0, 0, 0, 0), uv(0, 0, 0, 0);
            bool flipped = false;
            float advance = 0;
            if (font)
            {
                font->GetCharacterRenderInfo(c, m_FontSize, m_FontStyle, vert, uv, flipped);
                advance = Round(font->GetCharacterWidth(c, m_FontSize, m_FontStyle));
                float kerning;
                if (font->HasKerning() && i > 0 && font->FindKerning(text[i - 1], c, kerning))
                    penX += kerning;
            }
            vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
            const size_t b = size_t(4 * i);
            // The glyph's vertical values are subtracted because the pen's y grows downwards.
            positions[b + 0] = Vector3f(penX + vert.x, penY - vert.y, 0);
            positions[b + 1] = Vector3f(penX + vert.x + vert.width, penY - vert.y, 0);
            positions[b + 2] = Vector3f(penX + vert.x + vert.width, penY - vert.y - vert.height, 0);
            positions[b + 3] = Vector3f(penX + vert.x, penY - vert.y - vert.height, 0);
            uvs[b + 0] = Vector2f(uv.x, uv.y + uv.height);
            uvs[b + 1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
            uvs[b + 2] = Vector2f(uv.x + uv.width, uv.y);
            uvs[b + 3] = Vector2f(uv.x, uv.y);
            // Swapping two opposite corners exchanges the roles of u and v: moving along the
            // quad's x now moves along the texture's v.
            if (flipped)
                std::swap(uvs[b + 0], uvs[b + 2]);
            // Fits in 16 bits: the last character allowed has index 16381, so its quad uses
            // vertices 65524 to 65527.
            const uint16_t q = uint16_t(b);
            const uint16_t quad[6] = {uint16_t(q + 1), uint16_t(q + 2), q, uint16_t(q + 2), uint16_t(q + 3), q};
            std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(6 * i));
            // A glyph that ends exactly at the wrap width still fits. Spaces are not tested and
            // may hang over the edge.
            if (wrapping && penX + advance > m_WrapWidth)
            {
                if (wordStart == lineStart)
                {
                    // One word fills the line: it breaks before this character.
                    wordStart = i;
                    // With wrap width 25 and glyphs 10 wide, the third glyph of the first word
                    // would end at 30. It becomes the start of a new word at x = 20, so it alone
                    // moves down and the first two stay.
                    wordWidth = 0;
                    lastWordEndX = wordStartX = penX;
                }
                // The finished line is aligned by the end of its last word, which leaves out the
                // blank before the word that moves.
                alignLine(lineStart, wordStart - 1, lastWordEndX);
                // The current glyph was placed with the old pen, so it moves with its word. For
                // "aa bbb" with every advance 10 and wrap width 45, the second b overflows at 40:
                // both b's shift left by 30 to 0 and 10, and the pen goes from 40 to 10.
                moveRange(wordStart, i, -wordStartX, lineHeight);
                penX -= wordStartX;
                penY += lineHeight;
                maxWidth = std::max(maxWidth, lineWidth);
                lineStart = wordStart;
                lineWidth = wordWidth;
                // The blank before the moved word stays behind on the old line, so it must not be
                // added to the new line's width just below.
                pendingBlank = 0;
            }
            penX += advance;
            lineWidth += pendingBlank + advance;
            wordWidth += advance;
            pendingBlank = 0;
        }
    }

    m_MeshBounds = Rectf(0, 0, 0, 0);
    // The bounds cover the quads of the n characters, without the extra one. Empty text keeps an
    // empty rectangle.
    if (n > 0)
    {
        float minX = positions[0].x, maxX = minX, minY = positions[0].y, maxY = minY;
        for (size_t v = 1; v < size_t(n) * 4; ++v)
        {
            minX = std::min(minX, positions[v].x);
            maxX = std::max(maxX, positions[v].x);
            minY = std::min(minY, positions[v].y);
            maxY = std::max(maxY, positions[v].y);
        }
        m_MeshBounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    }

    m_TextRect.width = Round(maxWidth);
    // Every line break, including the assumed one at the end, has moved the pen down, so empty
    // text is one line high and "a" followed by a line break is two.
    m_TextRect.height = penY;
    m_TextRect.y = 0;
    if (m_Alignment == 1 || m_Alignment == 4 || m_Alignment == 7)
        m_TextRect.x = -std::floor(maxWidth / 2.0f + 0.5f);
    else if (m_Alignment == 2 || m_Alignment == 5 || m_Alignment == 8)
        m_TextRect.x = -Round(maxWidth);
    else
        m_TextRect.x = 0;
}

// Builds the mesh on demand and reuses it until Generate marks it out of date. If the mesh object
// has been destroyed, a new one is made from the kept arrays. Null when no mesh can be produced.
Mesh* TextMeshGenerator2::GetMesh() const
{
    Mesh* mesh = m_MeshID != 0 ? ObjectCast<Mesh>(Object::LookupInstanceID(m_MeshID)) : nullptr;
    if (mesh && m_MeshCurrent)
        return mesh;
    if (!mesh)
    {
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        if (!mesh)
            return nullptr;
        mesh->Reset();
        mesh->AwakeObject(4);
        mesh->SetObjectFlags(13);
        m_MeshID = mesh->GetInstanceID();
    }
    else
        mesh->Clear();
    mesh->SetVertices(m_Positions.data(), int(m_Positions.size()));
    mesh->SetUV(m_UVs.data(), int(m_UVs.size()));
    mesh->SetIndices(m_Indices.data(), int(m_Indices.size()), 0, 1);
    mesh->SetChannelsDirty(true, false);
    m_MeshCurrent = true;
    return mesh;
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    float x = rect.x, y = rect.y;
    // The remainder picks the column and the ranges below pick the row. Alignment 5 in a rectangle
    // at (10, 20) sized 100 x 50, with text 30 high, gives x = 10 + 100 = 110 and y = (40 + 50 -
    // 30) / 2 = 30. The lines already extend left from that anchor.
    switch (m_Alignment % 3)
    {
    case 1:
        x = rect.x + rect.width / 2.0f;
        break;
    case 2:
        x = rect.x + rect.width;
        break;
    default:
        break;
    }
    if (m_Alignment >= 3 && m_Alignment <= 5)
        y = (2.0f * rect.y + rect.height - m_TextRect.height) / 2.0f;
    else if (m_Alignment >= 6 && m_Alignment <= 8)
        y = rect.y + rect.height - m_TextRect.height;
    return Vector2f(Round(x), Round(y));
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    // There is one position more than characters, so the last index is the end of the text.
    // Indices outside the range are clamped to the nearest end. Generate must have run, as Get
    // ensures.
    const int last = int(m_CursorPositions.size()) - 1;
    if (index > last)
        index = last;
    if (index < 0)
        index = 0;
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f& position = m_CursorPositions[size_t(index)];
    return Vector2f(position.x + offset.x, position.y + offset.y);
}

int TextMeshGenerator2::GetCursorIndex(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f q(point.x - offset.x, point.y - offset.y);
    Font* font = GetFont();
    const float lineHeight = font ? Round(font->GetLineSpacing(m_FontSize)) : 0.0f;
    const int m = int(m_CursorPositions.size());
    // Binary search, first by line and then by x within the line; it relies on the positions being
    // stored in reading order.
    int lo = 0, hi = m - 1;
    while (lo <= hi)
    {
        const int k = (lo + hi) / 2;
        const Vector2f& p = m_CursorPositions[size_t(k)];
        if (p.y <= q.y - lineHeight)
            lo = k + 1;
        else if (q.y < p.y)
            hi = k - 1;
        else
        {
            // Each position owns the span up to halfway to its neighbours on the same line. With
            // positions at 0, 10 and 20, a point at 14 gives index 1 and one at 16 gives index 2.
            // The far values stand in for a missing neighbour, so the ends of a line also take
            // points beside it.
            const float next =
                k + 1 < m && m_CursorPositions[size_t(k + 1)].y == p.y ? m_CursorPositions[size_t(k + 1)].x : 10000.0f;
            const float previous =
                k > 0 && m_CursorPositions[size_t(k - 1)].y == p.y ? m_CursorPositions[size_t(k - 1)].x : -10000.0f;
            if (q.x > (p.x + next) / 2.0f)
                lo = k + 1;
            else if (q.x < (p.x + previous) / 2.0f)
                hi = k - 1;
            else
                return k;
        }
    }
    // No span held the point, and hi is the last position before it: the end of the text for a
    // point below, and -1, returned as 0, for one above.
    return hi < 0 ? 0 : hi;
}

void TextMeshGenerator2::Render(const ChannelAssigns& channels)
{
    if (Mesh* mesh = GetMesh())
        DrawMeshSubset(channels, *mesh, 0);
    // Counts as a use even when no mesh could be made, so the layout stays cached.
    m_LastUsedFrame = CurrentFrame();
}

// Keeps a layout from being collected in frames where it is neither drawn nor fetched through Get.
void TextMeshGenerator2::MarkUsed()
{
    m_LastUsedFrame = CurrentFrame();
}

} // namespace Mirel
