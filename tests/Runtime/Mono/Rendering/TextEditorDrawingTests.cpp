// A text editor drawn by managed code on the headless OpenGL ES device and
// read back: the input method's composition text underlined in place of the
// selection, a selection under its glyphs, and a text wider than its field
// scrolled so that the cursor at its end sits at the field's right edge.

#include "RenderingScriptTest.h"

#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "support/DrawableTestFont.h"
#include "support/EngineTestReset.h"
#include "support/GLTestFixture.h"
#include "support/GUIDrawingForTest.h"
#include "support/HeadlessDrawingDevice.h"

namespace MirelTest
{
namespace
{

const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kSelection(128, 128, 255, 255);

class TextEditorDrawingTest : public RenderingScriptTest
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        RenderingScriptTest::SetUp();
        ASSERT_TRUE(m_Drawing.Start(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        StartGUIDrawingForTest(kWidth, kHeight);
        SetGUIDefaultFont(MakeDrawableTestFont());
        m_Input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
        m_Input->Reset();
        SetManagerPtrInContext(kInputManagerSlot, m_Input);
        m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(kInputManagerSlot, nullptr);
        DestroySingleObject(m_Input);
        StopGUIDrawingForTest();
        DestroyObjectsOfClassesForTest({Font::kClassID, Material::kClassID, Texture2D::kClassID, Shader::kClassID});
        m_Drawing.Stop();
        RenderingScriptTest::TearDown();
    }

    // The editor at (10, 10, width, 20) drawn over black; its scroll.
    float Draw(const char* text, int cursor, int anchor, float width = 100)
    {
        float x = 10, y = 10, height = 20;
        MonoObject* scroll =
            CallIn("TextEditorDrawing", "Draw", {CreateManagedString(text), &cursor, &anchor, &x, &y, &width, &height});
        EXPECT_EQ("", m_Thrown);
        return scroll ? *static_cast<float*>(mono_object_unbox(scroll)) : -1.0f;
    }

    // GUI rows count from the top; the framebuffer's from the bottom.
    ColorRGBA32 At(int x, int y) const
    {
        ColorRGBA32 pixel = m_Drawing.Target().Pixel(x, kHeight - 1 - y);
        pixel.a = 255;
        return pixel;
    }
    bool AnyRowIs(int x, int fromY, int toY, const ColorRGBA32& color) const
    {
        for (int y = fromY; y <= toY; ++y)
            if (ColorNear(At(x, y), color, 8))
                return true;
        return false;
    }

    HeadlessDrawingDevice m_Drawing;
    InputManager* m_Input = nullptr;
};

// The test font's glyphs are 8 pixels apart and 12 high, each drawn from one
// pixel right of its pen: the pens' own columns show only what lies under
// the text.

TEST_F(TextEditorDrawingTest, TheCompositionTextIsUnderlinedWhereTheCursorWas)
{
    m_Input->SetCompositionString("CC");
    EXPECT_EQ(0.0f, Draw("AB", 1, 1));
    // "ACCB": the composition takes indices 1 to 3, pens at x 18 to 34.
    EXPECT_TRUE(AnyRowIs(26, 19, 22, kWhite)) << "the underline runs under the composition";
    EXPECT_TRUE(ColorNear(At(26, 14), kBlack, 8)) << "only the underline at a pen's column";
    EXPECT_TRUE(ColorNear(At(29, 14), kWhite, 8)) << "the composition's glyphs are drawn";
    EXPECT_FALSE(AnyRowIs(10, 19, 22, kWhite)) << "no underline before the composition";
    EXPECT_FALSE(AnyRowIs(42, 19, 22, kWhite)) << "no underline after it";
}

TEST_F(TextEditorDrawingTest, ASelectionLiesUnderItsGlyphsBetweenCursorAndAnchor)
{
    EXPECT_EQ(0.0f, Draw("ABCD", 3, 1));
    EXPECT_TRUE(ColorNear(At(26, 15), kSelection, 8)) << "between the pens of indices 1 and 3";
    EXPECT_TRUE(ColorNear(At(18, 15), kSelection, 8)) << "from the anchor's pen";
    EXPECT_TRUE(ColorNear(At(10, 15), kBlack, 8)) << "not before the selection";
    EXPECT_TRUE(ColorNear(At(42, 15), kBlack, 8)) << "not after it";
}

TEST_F(TextEditorDrawingTest, AWideTextScrollsItsCursorToTheRightEdgeAndANarrowOneStays)
{
    EXPECT_EQ(0.0f, Draw("ABC", 3, 3)) << "24 pixels in a 100-pixel field";
    m_Drawing.Device().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Eighty pixels of text in a 40-pixel field, the cursor at the end.
    EXPECT_EQ(40.0f, Draw("ABCDEFGHIJ", 10, 10, 40));
    EXPECT_TRUE(ColorNear(At(45, 15), kWhite, 8)) << "the last glyph ends at the field's right edge";
    EXPECT_TRUE(ColorNear(At(13, 15), kWhite, 8)) << "the fifth glyph now starts the field";
    EXPECT_TRUE(ColorNear(At(55, 15), kBlack, 8)) << "nothing drawn past the field";
}

TEST_F(TextEditorDrawingTest, LineAndVisualMovesFindTheirIndicesThroughTheStyle)
{
    // "ab", line feed, "cd": lines 12 pixels high, glyphs 8 apart.
    const struct
    {
        int cursor, anchor;
        const char* operation;
        const char* expected;
    } cases[] = {
        {4, 4, "MoveUp", "1 1"},
        {1, 1, "MoveDown", "4 4"},
        {0, 0, "MoveToVisualLineEnd", "2 2"},
        {4, 4, "MoveToVisualLineStart", "3 3"},
        {1, 1, "SelectDown", "4 1"},
        {4, 1, "ExtendToVisualLineEnd", "5 1"},
        {1, 4, "ExtendToVisualLineEnd", "5 1"},
    };
    for (const auto& c : cases)
    {
        int cursor = c.cursor, anchor = c.anchor;
        MonoObject* outcome =
            CallIn("TextEditorDrawing", "Operate",
                   {CreateManagedString("ab\ncd"), &cursor, &anchor, CreateManagedString(c.operation)});
        EXPECT_EQ(c.expected, outcome ? ConvertManagedString(reinterpret_cast<MonoString*>(outcome)) : m_Thrown)
            << c.operation << " from " << c.cursor << " " << c.anchor;
    }
}

TEST_F(TextEditorDrawingTest, LineSnappingDragsStayInsideTheTextAtItsEdges)
{
    // The searches for line feeds clamp to the text: one that would start
    // before it finds nothing, one past it starts at the last character.
    const struct
    {
        const char* text;
        int doubleClick, snap;
        float x, y;
        const char* expected;
        const char* why;
    } cases[] = {
        {"ab\ncd", 1, 1, 0, 2, "0 0", "a double-click below 2, dragged back to the start"},
        {"ab\ncd", 1, 1, 8, 2, "3 0", "a double-click below 2, dragged onto itself: the first line"},
        {"ab\ncd", 3, 1, 8, 2, "0 2", "dragged back to index 1: from the text's start to the line feed"},
        {"ab\ncd", 5, 1, 8, 14, "3 2", "a double-click at the text's end, dragged back into the last line"},
        {"ab\ncd", 0, 1, 90, 14, "5 0", "dragged past the end: the whole text"},
        {"foo bar", 5, 0, 8, 2, "0 7", "words: back from the second word to the first"},
        {"foo bar", 0, 0, 90, 2, "7 0", "words: past the end"},
    };
    for (const auto& c : cases)
    {
        int doubleClick = c.doubleClick, snap = c.snap;
        float x = c.x, y = c.y;
        MonoObject* outcome =
            CallIn("TextEditorDrawing", "DragTo", {CreateManagedString(c.text), &doubleClick, &snap, &x, &y});
        EXPECT_EQ(c.expected, outcome ? ConvertManagedString(reinterpret_cast<MonoString*>(outcome)) : m_Thrown)
            << c.why;
    }
}

} // namespace
} // namespace MirelTest
