// The text mesh cache of the immediate-mode GUI: reuse and collection by
// frame, word wrapping, alignment and the cursor positions and indices.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Input/TimeManager.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"
#include "support/TestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirel
{
namespace
{

using namespace MirelTest;

// The layout cache is static and shared by the whole process, so each test starts with a new time
// manager and font and ends with an empty cache. The tests compare the addresses of returned
// layouts to tell a cached one from a new one.
class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<Font, Mesh, TimeManager>(200);
        m_Time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
        m_Font = MakeTestFont();
    }
    void TearDown() override
    {
        // The flush comes first, while the font and the meshes of the cached layouts still exist.
        // A layout left in the static cache would also be counted by the next test.
        TextMeshGenerator2::Flush();
        // The slot is cleared before the objects are destroyed, so the context does not keep a
        // pointer to a dead time manager.
        SetManagerPtrInContext(kTimeManagerSlot, nullptr);
        DestroyAllObjectsForTest();
    }

    UTF16String Text(const std::u16string& text)
    {
        // UTF16String gets only a pointer and a length, so the code units are kept here until the
        // fixture goes. When m_Texts grows it moves the inner vectors, whose buffers stay where
        // they are, so strings handed out earlier remain valid.
        m_Texts.push_back(std::vector<uint16_t>(text.begin(), text.end()));
        return UTF16String(m_Texts.back().data(), int(m_Texts.back().size()));
    }
    TextMeshGenerator2& Get(const std::u16string& text, int alignment = 0, float wrapWidth = 0.0f)
    {
        // The two zeros ask for no font size or style override; the test of overrides passes 20
        // and 1 in these places.
        return TextMeshGenerator2::Get(Text(text), m_Font, alignment, wrapWidth, 16.0f, 0, 0);
    }
    void NextFrame()
    {
        // The frame count must advance before the collection, which goes by the number of frames a
        // layout has been unused. A failed ASSERT_EQ returns from this helper only: the collection
        // is skipped, but the calling test runs on.
        const int before = m_Time->GetFrameCount();
        m_Time->Update();
        ASSERT_EQ(before + 1, m_Time->GetFrameCount());
        TextMeshGenerator2::CollectUnused();
    }

    TimeManager* m_Time = nullptr;
    Font* m_Font = nullptr;
    std::vector<std::vector<uint16_t>> m_Texts;
};

TEST_F(TextMeshGeneratorTest, ALabelDrawnEveryFrameIsLaidOutOnce)
{
    TextMeshGenerator2* first = &Get(u"Score");
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame();
        EXPECT_EQ(first, &Get(u"Score")) << "the same text and settings: the cached layout";
    }
    EXPECT_EQ(1, first->GetGenerationCountForTests());
    EXPECT_EQ(1, TextMeshGenerator2::GetCacheSizeForTests());
    EXPECT_NE(first, &Get(u"Score", 0, 100.0f)) << "another wrap width is another layout";
    // The wildcard covers the alignment alone. Widths 0 and 100 are both cached by now, and the
    // width of 0 still selects the first layout; the size of 2 below shows that no third one was
    // made.
    EXPECT_EQ(first, &TextMeshGenerator2::Get(Text(u"Score"), m_Font, 9, 0.0f, 16.0f, 0, 0))
        << "alignment 9 matches any";
    EXPECT_EQ(2, TextMeshGenerator2::GetCacheSizeForTests());
}

TEST_F(TextMeshGeneratorTest, LayoutsUnusedForSixFramesAreFreed)
{
    Get(u"kept");
    Get(u"dropped");
    // Both layouts are last used at frame 0. "kept" is asked for again at frames 5 and 10, after
    // that frame's collection, so it is never unused for more than five frames. "dropped" survives
    // the collection of frame 5 and is gone by frame 12.
    for (int frame = 1; frame <= 12; ++frame)
    {
        NextFrame();
        if (frame % 5 == 0)
            Get(u"kept");
        if (frame == 5)
        {
            EXPECT_EQ(2, TextMeshGenerator2::GetCacheSizeForTests()) << "five frames unused: still cached";
        }
    }
    EXPECT_EQ(1, TextMeshGenerator2::GetCacheSizeForTests()) << "only the label drawn every 5 frames stays";
    EXPECT_EQ(1, Get(u"kept").GetGenerationCountForTests());
}

TEST_F(TextMeshGeneratorTest, AThousandLabelsEachFindTheirOwnLayoutAndFreedOnesAreMadeAgain)
{
    auto row = [](int i)
    {
        const std::string digits = std::to_string(i);
        return u"Row " + std::u16string(digits.begin(), digits.end());
    };
    std::vector<TextMeshGenerator2*> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back(&Get(row(i)));
    EXPECT_EQ(1000, TextMeshGenerator2::GetCacheSizeForTests());
    // The look-ups run backwards in steps of 7, from 999 down to 5, which makes 143 of them in an
    // order unlike that of creation.
    for (int i = 999; i >= 0; i -= 7)
        EXPECT_EQ(rows[size_t(i)], &Get(row(i))) << "row " << i;
    // 0.0f and -0.0f compare equal but differ in their bits, so a key hashed from the raw bytes
    // would give two layouts here.
    EXPECT_EQ(&Get(u"x", 0, 0.0f), &Get(u"x", 0, -0.0f)) << "a wrap width of -0 is 0";

    // Of two layouts of one text under other alignments, alignment 9 finds
    // the one made first.
    TextMeshGenerator2* centred = &Get(u"twice", 4);
    TextMeshGenerator2* right = &Get(u"twice", 2);
    EXPECT_NE(centred, right);
    EXPECT_EQ(centred, &Get(u"twice", 9));

    // All but "Row 5" unused for six frames: freed, and a look-up makes a
    // new layout rather than finding a freed one.
    for (int frame = 0; frame < 6; ++frame)
    {
        // The collection runs before the look-up, so "Row 5" is one frame unused each time and
        // stays, while the other layouts reach six frames in the last round.
        NextFrame();
        Get(u"Row 5");
    }
    EXPECT_EQ(1, TextMeshGenerator2::GetCacheSizeForTests());
    // rows[6] now points to a freed layout, and a new one could be placed at the same address, so
    // this checks the counts instead of comparing pointers. rows[5] was kept in use and may still
    // be compared.
    EXPECT_EQ(1, Get(u"Row 6").GetGenerationCountForTests());
    EXPECT_EQ(2, TextMeshGenerator2::GetCacheSizeForTests());
    EXPECT_EQ(rows[5], &Get(u"Row 5"));
}

TEST_F(TextMeshGeneratorTest, TheMeshBoundsCoverEveryGlyph)
{
    TextMeshGenerator2& g = Get(u"ab\ncd");
    ASSERT_GT(g.GetMeshBounds().width, 0.0f);
    Mesh* mesh = g.GetMesh();
    ASSERT_NE(nullptr, mesh);
    const Rectf& b = g.GetMeshBounds();
    // Four vertices for each of the five code units.
    ASSERT_GE(mesh->GetVertices().size(), size_t(20));
    // The newline is one of the five code units, so its four vertices must lie inside the bounds
    // as well.
    for (size_t i = 0; i < 20; ++i)
    {
        const Vector3f& v = mesh->GetVertices()[i];
        EXPECT_GE(v.x, b.x);
        EXPECT_LE(v.x, b.x + b.width);
        EXPECT_GE(v.y, b.y);
        EXPECT_LE(v.y, b.y + b.height);
    }
    EXPECT_EQ(0.0f, Get(u"").GetMeshBounds().width) << "no glyphs, no bounds";
}

TEST_F(TextMeshGeneratorTest, EveryCodeUnitOwnsFourVerticesAndACursorPosition)
{
    TextMeshGenerator2& g = Get(u"ab c");
    // A cursor position stands before each of the four code units and one more after the last. The
    // letters advance 8 and the space 4, so the last position is at 28.
    ASSERT_EQ(5u, g.GetCursorPositions().size()) << "n + 1 cursor positions";
    EXPECT_EQ(20, g.GetMesh()->GetVertexCount());
    EXPECT_FLOAT_EQ(8.0f + 8.0f + 4.0f + 8.0f, g.GetCursorPositions()[4].x) << "the pen after the last character";
    // Index 99 is clamped to 4, the end of the text. The result is in the coordinates of the
    // rectangle: 10 + 28 across, and 20 down because the text has one line.
    const Vector2f end = g.GetCursorPosition(Rectf(10, 20, 100, 50), 99);
    EXPECT_FLOAT_EQ(10.0f + 28.0f, end.x) << "an index past the end is the end, plus the text offset";
    EXPECT_FLOAT_EQ(20.0f, end.y);
    EXPECT_FLOAT_EQ(10.0f, g.GetCursorPosition(Rectf(10, 20, 100, 50), -3).x) << "a negative index is 0";
    // 'a' at the pen (0, 0): y grows downward, the glyph's top 2 below the line.
    const std::vector<Vector3f>& v = g.GetMesh()->GetVertices();
    EXPECT_FLOAT_EQ(1.0f, v[0].x);
    EXPECT_FLOAT_EQ(2.0f, v[0].y);
    EXPECT_FLOAT_EQ(10.0f, v[2].y);
    EXPECT_FLOAT_EQ(28.0f, g.GetTextRect().width);
    EXPECT_FLOAT_EQ(12.0f, g.GetTextRect().height) << "one line";
}

TEST_F(TextMeshGeneratorTest, ALongWordBreaksBeforeTheCharacterThatCrossesTheWidth)
{
    // Each letter advances 8: the fourth would end at 32 > 30.
    TextMeshGenerator2& g = Get(u"abcdef", 0, 30.0f);
    const std::vector<Vector2f>& cursor = g.GetCursorPositions();
    EXPECT_FLOAT_EQ(16.0f, cursor[2].x);
    EXPECT_FLOAT_EQ(0.0f, cursor[3].x) << "'d' starts the second line";
    EXPECT_FLOAT_EQ(12.0f, cursor[3].y);
    EXPECT_FLOAT_EQ(24.0f, g.GetTextRect().height) << "two lines";
    // The pen is at 20 after "ab " and 'd' would end at 36, past 30. The break goes back to the
    // start of the word, so 'c' at index 3 moves to the second line although it would itself end
    // at 28.
    TextMeshGenerator2& words = Get(u"ab cd", 0, 30.0f);
    EXPECT_FLOAT_EQ(0.0f, words.GetCursorPositions()[3].x) << "a word that does not fit moves whole";
    EXPECT_FLOAT_EQ(12.0f, words.GetCursorPositions()[3].y);
}

TEST_F(TextMeshGeneratorTest, RightAlignedLinesEndAtZero)
{
    // Lines of three and one letters are 24 and 8 wide and start at minus their width. Index 3 is
    // the newline, so cursor[4] is the start of the second line. The text offset then puts x = 0
    // at the right edge of the rectangle, 10 + 200.
    TextMeshGenerator2& g = Get(u"abc\na", 2);
    const std::vector<Vector2f>& cursor = g.GetCursorPositions();
    EXPECT_FLOAT_EQ(-24.0f, cursor[0].x);
    EXPECT_FLOAT_EQ(-8.0f, cursor[4].x);
    EXPECT_FLOAT_EQ(-24.0f, g.GetTextRect().x) << "minus the widest line";
    EXPECT_FLOAT_EQ(210.0f, g.GetTextOffset(Rectf(10, 20, 200, 50)).x);
}

TEST_F(TextMeshGeneratorTest, TheCursorIndexOfAPointBesideALine)
{
    TextMeshGenerator2& g = Get(u"abc\nde");
    const Rectf rect(0, 0, 200, 100);
    EXPECT_EQ(0, g.GetCursorIndex(rect, Vector2f(-50, 5))) << "left of the first line";
    EXPECT_EQ(4, g.GetCursorIndex(rect, Vector2f(-50, 17))) << "left of the second line: its first character";
    // Index 3 is the newline, whose cursor position still belongs to the first line; index 4 would
    // already be the start of the second.
    EXPECT_EQ(3, g.GetCursorIndex(rect, Vector2f(150, 5))) << "right of the first line: after its last character";
    EXPECT_EQ(6, g.GetCursorIndex(rect, Vector2f(150, 17)));
    // The letters start at 0, 8 and 16, and 9 is closest to 8.
    EXPECT_EQ(1, g.GetCursorIndex(rect, Vector2f(9, 5))) << "nearest the start of 'b'";
}

TEST_F(TextMeshGeneratorTest, OverridesOnATextureFontAreRefusedOncePerLayout)
{
    LogCapture log;
    TextMeshGenerator2::Get(Text(u"x"), m_Font, 0, 0.0f, 16.0f, 20, 1);
    // The same arguments find the layout cached by the first call, so the message is not logged
    // again.
    TextMeshGenerator2::Get(Text(u"x"), m_Font, 0, 0.0f, 16.0f, 20, 1);
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(TextMeshGeneratorTest, ATextOfMegabytesIsLaidOutAndKeptOnlyAsFarAsALayoutHolds)
{
    // 10 MB of text: what a layout holds is laid out, hashed and kept, the
    // rest is never touched (the same text with another tail is the same
    // layout).
    std::vector<uint16_t> huge(5u << 20, uint16_t('w'));
    TextMeshGenerator2& g =
        TextMeshGenerator2::Get(UTF16String(huge.data(), int(huge.size())), m_Font, 0, 0.0f, 16.0f, 0, 0);
    // The rule of n + 1 cursor positions holds for the part that was laid out, not for the length
    // passed in.
    EXPECT_EQ(16382, g.GetLaidOutLength());
    EXPECT_EQ(16383u, g.GetCursorPositions().size());
    huge.back() = uint16_t('x');
    EXPECT_EQ(&g, &TextMeshGenerator2::Get(UTF16String(huge.data(), int(huge.size())), m_Font, 0, 0.0f, 16.0f, 0, 0));
    EXPECT_EQ(1, TextMeshGenerator2::GetCacheSizeForTests());
    EXPECT_EQ(3, Get(u"abc").GetLaidOutLength()) << "a short text whole";
}

} // namespace
} // namespace Mirel
