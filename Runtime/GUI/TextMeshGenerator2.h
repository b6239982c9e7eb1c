#pragma once

// Texts of the immediate-mode GUI laid out into meshes of their own, with
// word wrapping, tab stops, line alignment and a cursor position for every
// character, kept in a process-wide cache: a label drawn every frame is laid
// out once. Entries unused for 6 frames are freed. Look-ups go through a
// hash of the text and its settings, so that a long list of labels costs
// the same per label as a short one.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/UTF16String.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class ChannelAssigns;
class Font;
class Mesh;

class TextMeshGenerator2
{
public:
    // The cached layout of the text with these settings, made on a miss. A
    // null font is the built-in "Arial.ttf"; an alignment of 9 matches any.
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int alignment, float wrapWidth, float tabSize,
                                   int fontSize, int fontStyle);
    // Destroys every cached layout.
    static void Flush();
    // Frees the layouts last used 6 or more frames ago.
    static void CollectUnused();
    static int GetCacheSizeForTests();
    // The built-in font, looked up once.
    static Font* GetBuiltinFont();

    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndex(const Rectf& rect, const Vector2f& point) const;
    // Draws the mesh with the pass just applied; counts as a use.
    void Render(const ChannelAssigns& channels);
    // Counts as a use without drawing (a text that lies outside the clip).
    void MarkUsed();
    Font* GetFont() const;
    // The text's mesh, made (or brought up to date) on first need: a text
    // drawn only through its glyph quads below never makes one.
    Mesh* GetMesh() const;
    // The laid-out glyph quads in the mesh's units: four positions and
    // texture coordinates for each of the first GetGlyphCount() characters
    // (a blank one's quad is empty), and six indices into them for each.
    int GetGlyphCount() const { return m_GlyphCount; }
    const std::vector<Vector3f>& GetQuadPositions() const { return m_Positions; }
    const std::vector<Vector2f>& GetQuadUVs() const { return m_UVs; }
    const std::vector<uint16_t>& GetQuadIndices() const { return m_Indices; }
    const Rectf& GetTextRect() const { return m_TextRect; }
    // How many of the text's characters the layout holds (a longer text is
    // cut to the most a layout can hold).
    int GetLaidOutLength() const;
    // The rectangle the glyph quads cover, in the mesh's units (font
    // pixels, before the font's pixel scale); empty for a text without
    // glyphs.
    const Rectf& GetMeshBounds() const { return m_MeshBounds; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetGenerationCountForTests() const { return m_Generations; }

    ~TextMeshGenerator2();

private:
    TextMeshGenerator2(const UTF16String& text, Font* font, int alignment, float wrapWidth, float tabSize, int fontSize,
                       int fontStyle);
    void Generate();

    float m_WrapWidth;
    int m_Alignment;
    float m_TabSize;
    PPtr<Font> m_Font;
    int m_FontSize;
    int m_FontStyle;
    Rectf m_TextRect;
    Rectf m_MeshBounds = Rectf(0, 0, 0, 0);
    UTF16String m_Text;
    // The look-up hash of the text and settings (alignment aside), and the
    // order of creation: of two layouts that an alignment of 9 both
    // matches, the older one is found, as a scan of the cache would.
    size_t m_Hash = 0;
    uint64_t m_Sequence = 0;
    // By instance ID: whoever destroys every object (shut-down, tests) may
    // have destroyed it first; made from the quads below on first need.
    mutable int m_MeshID = 0;
    mutable bool m_MeshCurrent = false;
    int m_GlyphCount = 0;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector2f> m_UVs;
    std::vector<uint16_t> m_Indices;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
    int m_Generations = 0;
};

} // namespace Mirel
