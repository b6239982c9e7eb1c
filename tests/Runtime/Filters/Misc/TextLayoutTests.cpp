// The legacy text layout of screen-space texts: quads per code unit, lines,
// alignment, anchors, tabs and pixel snapping, on a font of known glyphs.

#include "Runtime/Filters/Misc/TextLayout.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/TestFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirel
{
namespace
{

using namespace MirelTest;

// Checks where a text layout puts its vertices, with numbers worked out by hand from the glyph
// sizes of a test font. Each test sets public fields of the fixture's one layout, then either
// calls Generate, which sets the text, sizes the buffers and returns what was written, or asks the
// layout for its bounds alone. A code unit owns four vertices in a row, so unit n starts at vertex
// 4n, which is how the tests find a letter. Fields set in a test stay set for its later calls.
struct Generated
{
    std::vector<TextVertex> vertices;
    std::vector<uint16_t> indices;
    // A centre and half sizes, so the tests double the extents to get a full width or height.
    TextBounds bounds;
};

class TextLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<Font>(200);
        m_Font = MakeTestFont(true);
        m_Layout.SetFont(m_Font);
        m_Layout.lineSpacing = 1.0f;
    }
    void TearDown() override { DestroyAllObjectsForTest(); }

    Generated Generate(const char* text)
    {
        m_Layout.SetText(text);
        // Counted from the stored text and not from the argument, because SetText cuts overlong
        // texts. The buffers get the upper limit, four vertices and six indices a unit, and shrink
        // below to the counts written: "ab\ncd" has room for 30 indices and keeps 24.
        const size_t units = m_Layout.GetText().size();
        Generated out;
        out.vertices.resize(units * 4);
        out.indices.resize(units * 6);
        int vertexCount = 0, indexCount = 0;
        m_Layout.Generate(out.vertices.data(), out.indices.data(), vertexCount, indexCount, out.bounds);
        out.vertices.resize(size_t(vertexCount));
        out.indices.resize(size_t(indexCount));
        return out;
    }

    Font* m_Font = nullptr;
    TextLayout m_Layout;
};

TEST_F(TextLayoutTest, TwoLinesMakeAQuadPerCodeUnitAndALineBreakWithoutTriangles)
{
    const Generated g = Generate("ab\ncd");
    ASSERT_EQ(20u, g.vertices.size()) << "four vertices per code unit, the line break's too";
    ASSERT_EQ(24u, g.indices.size()) << "triangles for the four letters only";
    // Two triangles that share the diagonal from vertex 0 to vertex 2.
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 2, 3, 0}),
              std::vector<uint16_t>(g.indices.begin(), g.indices.begin() + 6));
    // 'a' at the pen (0, 0): corners from (1, -2) across 6 and down 8.
    EXPECT_FLOAT_EQ(1.0f, g.vertices[0].position.x);
    EXPECT_FLOAT_EQ(-2.0f, g.vertices[0].position.y);
    // Vertex 2 is the corner opposite vertex 0: 1 + 6 = 7 and -2 - 8 = -10.
    EXPECT_FLOAT_EQ(7.0f, g.vertices[2].position.x);
    EXPECT_FLOAT_EQ(-10.0f, g.vertices[2].position.y);
    EXPECT_FLOAT_EQ(9.0f, g.vertices[4].position.x) << "'b' one advance further";
    // 'c' is unit 3, as the line break is unit 2, so its quad starts at vertex 12.
    EXPECT_FLOAT_EQ(1.0f, g.vertices[12].position.x) << "'c' starts the second line";
    EXPECT_FLOAT_EQ(-2.0f - kLineSpacing, g.vertices[12].position.y) << "one line height lower";
    EXPECT_FLOAT_EQ(16.0f, g.bounds.extents.x * 2) << "two letters wide";
    EXPECT_FLOAT_EQ(2 * kLineSpacing, g.bounds.extents.y * 2) << "two lines high";
}

TEST_F(TextLayoutTest, CentredLinesMoveByHalfTheDifferenceAndTrailingSpacesDoNotCount)
{
    m_Layout.alignment = 1;
    const Generated g = Generate("abcd\nab  ");
    // The widest line is 32; "ab  " is 16 wide without its spaces.
    EXPECT_FLOAT_EQ(1.0f, g.vertices[0].position.x);
    // "abcd" and the line break are five units, so the second line starts at vertex 20. It moves
    // by (32 - 16) / 2 = 8; any width counted for the trailing spaces would make that less.
    EXPECT_FLOAT_EQ(8.0f + 1.0f, g.vertices[20].position.x) << "'a' of the second line moves right by 8";
    m_Layout.alignment = 2;
    const Generated right = Generate("abcd\nab");
    // Alignment 2 moves the line by the whole difference, 32 - 16 = 16.
    EXPECT_FLOAT_EQ(16.0f + 1.0f, right.vertices[20].position.x);
}

TEST_F(TextLayoutTest, AnchorsPlaceTheBoxAroundTheOrigin)
{
    m_Layout.SetText("abc\nd");
    // The text is set once and only the anchor changes between the next calls, so GetBounds has to
    // follow the current anchor.
    m_Layout.anchor = 8;
    TextBounds b = m_Layout.GetBounds();
    EXPECT_FLOAT_EQ(0.0f, b.center.x + b.extents.x) << "anchor 8: the right edge at the origin";
    EXPECT_FLOAT_EQ(0.0f, b.center.y - b.extents.y) << "anchor 8: the bottom edge at the origin";
    // The widest line, "abc", is 3 x 8 = 24 wide, half of which is 12.
    EXPECT_FLOAT_EQ(12.0f, b.extents.x);
    m_Layout.anchor = 4;
    b = m_Layout.GetBounds();
    EXPECT_FLOAT_EQ(0.0f, b.center.x);
    EXPECT_FLOAT_EQ(0.0f, b.center.y);
    m_Layout.anchor = 0;
    b = m_Layout.GetBounds();
    EXPECT_FLOAT_EQ(0.0f, b.center.x - b.extents.x) << "anchor 0: the left edge at the origin";
    EXPECT_FLOAT_EQ(0.0f, b.center.y + b.extents.y) << "anchor 0: the top edge at the origin";
    m_Layout.anchor = 12;
    b = m_Layout.GetBounds();
    EXPECT_FLOAT_EQ(0.0f, b.center.x - b.extents.x) << "any other anchor: the origin at the upper left";
    m_Layout.SetText("");
    b = m_Layout.GetBounds();
    EXPECT_FLOAT_EQ(0.0f, b.extents.x);
    EXPECT_FLOAT_EQ(0.0f, b.extents.y) << "an empty text has no lines";
}

TEST_F(TextLayoutTest, TabsMoveThePenToTheNextStopAndKerningMovesIt)
{
    m_Layout.tabSize = 40.0f;
    const Generated g = Generate("\t\tx");
    // The tabs are units 0 and 1 and own vertices too, so 'x' starts at vertex 8.
    EXPECT_FLOAT_EQ(80.0f + 1.0f, g.vertices[8].position.x) << "two tabs put the pen at x0 + 80";
    m_Layout.tabSize = 0.0f;
    const Generated kerned = Generate("AV");
    EXPECT_FLOAT_EQ(8.0f - 2.0f + 1.0f, kerned.vertices[4].position.x) << "the pair (A, V) moves 'V' left by 2";
}

TEST_F(TextLayoutTest, PixelCorrectTextHasEveryCornerOnWholeUnits)
{
    // A scale that takes whole glyph sizes off whole units; the unsnapped run below proves that it
    // does.
    m_Layout.characterSize = 0.7f;
    m_Layout.anchor = 4;
    m_Layout.pixelCorrect = true;
    const Generated g = Generate("ab c\nxyz");
    for (size_t i = 0; i < g.vertices.size(); ++i)
    {
        // Compared exactly: a corner that is merely close to a whole number has to fail.
        EXPECT_EQ(std::floor(g.vertices[i].position.x), g.vertices[i].position.x) << "vertex " << i;
        EXPECT_EQ(std::floor(g.vertices[i].position.y), g.vertices[i].position.y) << "vertex " << i;
    }
    m_Layout.pixelCorrect = false;
    const Generated loose = Generate("ab c\nxyz");
    bool fractional = false;
    for (const TextVertex& v : loose.vertices)
        fractional = fractional || std::floor(v.position.x) != v.position.x;
    EXPECT_TRUE(fractional) << "the case would not show snapping";
}

TEST_F(TextLayoutTest, OverlongTextsAreCutToWhatSixteenBitIndicesReach)
{
    // Sixteen-bit indices tell 65,536 vertices apart, enough for 16,384 quads, while 20,000 code
    // units would need 80,000 vertices.
    m_Layout.SetText(std::string(20000, 'a'));
    EXPECT_EQ(size_t(TextLayout::kMaxCodeUnits), m_Layout.GetText().size());
    const Generated g = Generate(std::string(20000, 'a').c_str());
    ASSERT_EQ(size_t(TextLayout::kMaxCodeUnits) * 4, g.vertices.size());
    EXPECT_EQ(uint16_t(TextLayout::kMaxCodeUnits * 4 - 1), *std::max_element(g.indices.begin(), g.indices.end()))
        << "the last quad's indices do not wrap around";
}

} // namespace
} // namespace Mirel
