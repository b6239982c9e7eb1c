// The front end's GUI elements in the embedded runtime: the layout helpers,
// the images, the icon label and the text label, drawn into a recorder of
// the elements' output in a GUI pass set up by the fixtures.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

// Fixture arguments travel as untyped addresses, so the caller's variables must live until the
// call returns. This is also why the loops below copy each table field into a local first: the
// rows are const, and the address of a const field does not convert to void*. The std::string
// result makes EXPECT_EQ compare text, not pointers, against the const char* columns.
std::string Trace(const std::string& fixture, std::vector<void*> arguments)
{
    return CallText("GuiElementFixtures." + fixture, std::move(arguments));
}

// Reads a value-type result out of its managed box. T has to be the exact type that was boxed,
// since the cast is unchecked: float for Blend, bool for RectContains. A null object reads as T(),
// that is false or 0.
template <typename T>
T Unboxed(MonoObject* object)
{
    return object ? *static_cast<T*>(mono_object_unbox(object)) : T();
}

} // namespace

TEST(GuiMetrics, OffsetAndScaledRectangles)
{
    const struct
    {
        // Of these modes only 42 moves anything: it shifts the origin to (64,32). The others
        // return x and y as given, negative and fractional values included, and no mode touches
        // the size. The second pair repeats the offset for the bare position.
        int mode;
        float x, y, width, height;
        const char* expected;
    } offsets[] = {
        {42, 0, 0, 10, 10, "(64,32,10,10) (64,32)"},
        {41, 0, 0, 10, 10, "(0,0,10,10) (0,0)"},
        {40, -5, 7.5f, 1, 2, "(-5,7.5,1,2) (-5,7.5)"},
        {44, 3, 4, 5, 6, "(3,4,5,6) (3,4)"},
    };
    for (const auto& c : offsets)
    {
        int mode = c.mode;
        float x = c.x, y = c.y, width = c.width, height = c.height;
        EXPECT_EQ(c.expected, Trace("OffsetRect", {&mode, &x, &y, &width, &height})) << "mode " << c.mode;
    }

    const struct
    {
        // A 640 x 960 screen leaves the numbers as they are, and each axis scales on its own from
        // there. On 1280 x 960, x and width double while y and height stay, so (10,10,10,10)
        // becomes (20,10,20,10) and the 4 x 4 texture 8 x 4.
        int screenWidth, screenHeight, x, y, width, height;
        const char* expected;
    } scaled[] = {
        // The texture case takes the test texture's 4 x 4 pixels.
        {320, 480, 320, 480, 64, 64, "(160,240,32,32) texture (160,240,2,2)"},
        {640, 960, 320, 480, 64, 64, "(320,480,64,64) texture (320,480,4,4)"},
        {1280, 960, 10, 10, 10, 10, "(20,10,20,10) texture (20,10,8,4)"},
    };
    for (const auto& c : scaled)
    {
        int sw = c.screenWidth, sh = c.screenHeight, x = c.x, y = c.y, w = c.width, h = c.height;
        EXPECT_EQ(c.expected, Trace("ScaledRect", {&sw, &sh, &x, &y, &w, &h}))
            << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(GuiMetrics, RectContainsIncludesEveryEdge)
{
    const struct
    {
        // The rectangle is (10,20,100,50), so its far edges lie at x = 110 and y = 70. The inside
        // points are its four corners and its centre; each outside point misses a single edge by a
        // hundredth.
        float px, py;
        bool inside;
    } cases[] = {
        {10, 20, true},     {110, 70, true},      {110, 20, true},     {10, 70, true},      {60, 45, true},
        {9.99f, 45, false}, {110.01f, 45, false}, {60, 19.99f, false}, {60, 70.01f, false},
    };
    for (const auto& c : cases)
    {
        float px = c.px, py = c.py, x = 10, y = 20, w = 100, h = 50;
        EXPECT_EQ(c.inside, Unboxed<bool>(Call("GuiElementFixtures.RectContains", {&px, &py, &x, &y, &w, &h})))
            << c.px << "," << c.py;
    }
}

TEST(GuiMetrics, BlendClampsAndKeepsItsStartOnEqualBounds)
{
    const struct
    {
        // The value's share of low to high, held to 0 to 1, is applied to from and to. For 3 in
        // 2..6 the share is a quarter, and a quarter of the way from 4 to 8 is 5. The ends may
        // also run downwards: 2.5 in 0..10 takes 10 to 0 as far as 7.5.
        float from, to, value, low, high, expected;
    } cases[] = {
        {0, 10, 5, 0, 10, 5},
        {0, 10, -3, 0, 10, 0},
        {0, 10, 30, 0, 10, 10},
        {10, 0, 2.5f, 0, 10, 7.5f},
        {4, 8, 3, 2, 6, 5},
        // Equal bounds: no division by zero, the start whatever the value.
        {3, 9, 5, 2, 2, 3},
        {3, 9, 2, 2, 2, 3},
        {3, 9, -1, 2, 2, 3},
    };
    for (const auto& c : cases)
    {
        float from = c.from, to = c.to, value = c.value, low = c.low, high = c.high;
        EXPECT_FLOAT_EQ(c.expected, Unboxed<float>(Call("GuiElementFixtures.Blend", {&from, &to, &value, &low, &high})))
            << c.value << " in " << c.low << ".." << c.high;
    }
}

TEST(GuiWidget, MovesThroughMoveByAndTheRootHooksDoNothing)
{
    // The first pair is a relative step and the second an absolute target: after the step to
    // (5,-3) the widget lands on (100,200), not on (105,197).
    float dx = 5, dy = -3, x = 100, y = 200;
    EXPECT_EQ("True (0,0,0,0) (5,-3,0,0) (100,200,0,0) root True 0", Trace("WidgetMoves", {&dx, &dy, &x, &y}));
}

TEST(GuiImage, DrawsOnlyInRepaintWithItsSourceTintAndRotation)
{
    // One recorded draw: the texture's name, the screen rectangle, the source rectangle and the
    // tint. Rows built on it differ from an untouched image only in what follows.
    const std::string plain = "tex face (10,20,100,50) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5)";
    const struct
    {
        // Words separated by spaces, which may combine: a second flipH undoes the first, and a
        // framed image leaves the same record as an unframed one.
        const char* steps;
        // The turned corner follows from its offset to the centre: (10,20) lies (-50,-25) from
        // (60,45), a quarter turn makes that (25,-50), and the sum is (85,-5). Rows that draw
        // nothing must still end in "restored".
        std::string expected;
    } cases[] = {
        {"", plain + " | restored"},
        {"framed", plain + " | restored"},
        // Nothing outside the repaint event, while hidden or without a texture.
        {"layout", " | restored"},
        {"layout framed", " | restored"},
        {"hidden", " | restored"},
        {"notexture", " | restored"},
        // A flip is a source rectangle of negative size.
        {"flipH", "tex face (10,20,100,50) uv(0,0,-1,1) rgba(0.5,0.5,0.5,0.5) | restored"},
        {"flipV", "tex face (10,20,100,50) uv(0,0,1,-1) rgba(0.5,0.5,0.5,0.5) | restored"},
        {"flipBoth", "tex face (10,20,100,50) uv(0,0,-1,-1) rgba(0.5,0.5,0.5,0.5) | restored"},
        {"flipH flipH", plain + " | restored"},
        {"tinted", "tex face (10,20,100,50) uv(0,0,1,1) rgba(1,0,0,1) | restored"},
        {"material", "tex face (10,20,100,50) uv(0,0,1,1) rgba(1,1,1,1) | restored"},
        // A quarter turn about the centre (60, 45): the centre stays, the
        // top-left corner (10, 20) goes to the top-right of the turned box.
        {"rotate90", plain + " | centre (60,45) corner (85,-5) | restored"},
        {"rotate90 framed", plain + " | centre (60,45) corner (85,-5) | restored"},
        // Drawn elsewhere, still turned about the centre of its own area.
        {"rotate90 drawAt", "tex face (200,300,20,10) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5) | centre (60,45) corner "
                            "(85,-5) | restored"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Trace("ImageDraws", {ToText(c.steps)})) << c.steps;
}

TEST(GuiImage, StartsWholeAndHalfGreyAndFlipsBackAndForth)
{
    // Two horizontal flips cancel out, and flipping both ways negates width and height without
    // moving the origin. The closing rectangle is the one mode 42 gives a 10 x 10 area at the
    // origin in the offset cases above.
    EXPECT_EQ("(0,0,1,1) rgba(0.5,0.5,0.5,0.5) h (0,0,-1,1) hh (0,0,1,1) both (0,0,-1,-1) half (0,0,1,-1) rect "
              "(64,32,10,10)",
              Trace("ImageFlips", {}));
}

TEST(GuiIconLabel, CaptionCoversThePictureUntilMovedThenSitsInItsTextArea)
{
    // 320 x 480: the text area is 12 narrower on each side and 5 shorter.
    float angle = 0;
    // The caption is drawn twice, first in TextAlt 2 pixels right and down as a shadow, then in
    // Text on top. Once moved, it narrows to 200 - 24 = 176 by 100 - 5 = 95 from x = 12, with the
    // shadow at 14, while the picture keeps its whole area.
    EXPECT_EQ("whole face (0,0,200,100); label TextAlt (2,2,200,100) Title; label Text (0,0,200,100) Title | (100,50) "
              "(0,0) | whole face (0,0,200,100); label TextAlt (14,2,176,95) Title; label Text (12,0,176,95) Title | "
              "restored centre (100,50)",
              Trace("IconLabelDraws", {&angle}));
    // The corner (0,0) lies (-100,-50) from the centre (100,50); a quarter turn makes that
    // (50,-100), which puts it at (150,-50). The centre itself must not move.
    angle = 90;
    const std::string turned = Trace("IconLabelDraws", {&angle});
    EXPECT_NE(std::string::npos, turned.find("| (100,50) (150,-50) |")) << turned;
    EXPECT_NE(std::string::npos, turned.find("restored")) << turned;
}

TEST(GuiLabel, EachStyleDrawsItsPassesAndPutsTheStylesBack)
{
    const int repaint = 7, layout = 8;
    const struct
    {
        // Shadows come first so that the text covers them: 2 pixels off in style 2, 1 pixel in
        // style 5. When style 2 is editable, its shadow pass becomes the field, with -1 in place
        // of the limit of 80, and the text above it stays a label. Style 4 ignores editing apart
        // from the alignment, which ends as 3 for editable labels and 4 for the rest, whatever the
        // style.
        int style;
        bool editable, useKeyboard;
        int event;
        const char* expected;
    } cases[] = {
        {0, false, false, repaint, "label Text (10,20,100,40) Hi | 4 wrap 0 align 4"},
        {1, false, false, repaint, "label TextAlt (10,20,100,40) Hi | 4 wrap 0 align 4"},
        {2, false, false, repaint, "label TextAlt (12,22,100,40) Hi; label Text (10,20,100,40) Hi | 4 wrap 0 align 4"},
        {3, false, false, repaint, "label SmallAlt (10,20,100,40) Hi | 4 wrap 0 align 4"},
        {4, false, false, repaint, "label Small (10,20,100,40) Hi | 4 wrap 0 align 4"},
        {5, false, false, repaint,
         "label SmallAlt (11,21,100,40) Hi; label Small (10,20,100,40) Hi | 4 wrap 0 align 4"},
        // Labels draw in every event, not only in repaint.
        {5, false, false, layout, "label SmallAlt (11,21,100,40) Hi; label Small (10,20,100,40) Hi | 4 wrap 0 align 4"},
        // Editable: a text field, or with the keyboard a label in the field style.
        {0, true, false, repaint, "field Field (10,20,100,40) Hi max 80 | 4 wrap 0 align 3"},
        {1, true, false, repaint, "field FieldAlt (10,20,100,40) Hi max 80 | 4 wrap 0 align 3"},
        {0, true, true, repaint, "label Field (10,20,100,40) Hi | 4 wrap 0 align 3"},
        {1, true, true, repaint, "label FieldAlt (10,20,100,40) Hi | 4 wrap 0 align 3"},
        {2, true, false, repaint,
         "field FieldAlt (12,22,100,40) Hi max -1; label Text (10,20,100,40) Hi | 4 wrap 0 align 3"},
        {2, true, true, repaint, "label FieldAlt (12,22,100,40) Hi; label Text (10,20,100,40) Hi | 4 wrap 0 align 3"},
        {4, true, false, repaint, "label Small (10,20,100,40) Hi | 4 wrap 0 align 3"},
        // Outside 0 to 5: nothing.
        {6, false, false, repaint, " | 4 wrap 0 align 4"},
        {-1, true, false, repaint, " | 4 wrap 0 align 3"},
    };
    for (const auto& c : cases)
    {
        int style = c.style, event = c.event;
        bool editable = c.editable, useKeyboard = c.useKeyboard;
        EXPECT_EQ(c.expected, Trace("LabelDraws", {&style, &editable, &useKeyboard, &event}))
            << "style " << c.style << (c.editable ? " editable" : "") << (c.useKeyboard ? " keyboard" : "") << " event "
            << c.event;
    }
}

TEST(GuiLabel, EditedTextLosesLineBreaksAndABlankShadowEntry)
{
    const struct
    {
        // Carriage return, line feed and tab are all dropped. Style 2 turns an entry of one space
        // into an empty one, but keeps a space between other characters; style 0 keeps even the
        // lone space.
        int style;
        const char* typed;
        const char* expected;
    } cases[] = {
        {0, "a\r\nb\tc", "abc"}, {0, "name", "name"}, {2, " ", ""}, {2, "x y", "x y"}, {0, " ", " "},
    };
    for (const auto& c : cases)
    {
        int style = c.style;
        EXPECT_EQ(c.expected, Trace("LabelEdited", {&style, ToText(c.typed)})) << c.style << " '" << c.typed << "'";
    }
}

TEST(GuiLabel, ScalesAndTurnsAboutItsAnchor)
{
    const struct
    {
        // Anchors run 0 to 8, three to a row from the top left, over the label (10,20,100,40): 4
        // is its centre (60,40) and 5 the middle of its right edge. The far point starts at
        // (10,20). Doubled about (110,60) it goes to 110 - 200 = -90 and 60 - 80 = -20; with
        // anchor 0 it is the anchor itself and stays.
        int alignment;
        float scale, angle;
        const char* expected;
    } cases[] = {
        // Lower-right anchor scaled by 2: the anchor stays, the far corner
        // goes twice as far away.
        {8, 2, 0, "(110,60) -> (110,60) far (-90,-20) restored"},
        {0, 2, 0, "(10,20) -> (10,20) far (10,20) restored"},
        {4, 1, 180, "(60,40) -> (60,40) far (110,60) restored"},
        {5, 1, 0, "(110,40) -> (110,40) far (10,20) restored"},
    };
    for (const auto& c : cases)
    {
        int alignment = c.alignment;
        float scale = c.scale, angle = c.angle;
        EXPECT_EQ(c.expected, Trace("LabelPivot", {&alignment, &scale, &angle})) << "anchor " << c.alignment;
    }
}

TEST(GuiLabel, KeyboardOpensOnlyOnAReleaseOverTheVisibleLabel)
{
    // The sound record that ends the trace once the keyboard opens. A press at (50,30) hits
    // without opening, a release at (5,30) misses, and only the release at (110,60) both hits and
    // opens.
    const std::string click = " stop 1; play 1 1 1 1 False";
    bool visible = true;
    EXPECT_EQ("True open False kb False | False open False kb False | True open True kb True" + click,
              Trace("LabelTaps", {ToText("50,30,p 5,30,r 110,60,r"), &visible}));
    // The point that counted as a hit above is no hit on a hidden label, even for a release, and
    // no sound follows.
    visible = false;
    EXPECT_EQ("False open False kb False", Trace("LabelTaps", {ToText("50,30,r"), &visible}));
}

TEST(GuiLabel, MeasuresInTheNormalOrSmallStyle)
{
    const struct
    {
        // Three characters at 10 pixels each give 30 in either font; only the height differs, 20
        // for the normal styles and 12 for the small ones. A style outside 0 to 5 measures as
        // zero, not as an error.
        int style;
        const char* expected;
    } cases[] = {{0, "(30,20)"}, {2, "(30,20)"}, {3, "(30,12)"}, {5, "(30,12)"}, {6, "(0,0)"}, {-1, "(0,0)"}};
    for (const auto& c : cases)
    {
        int style = c.style;
        EXPECT_EQ(c.expected, Trace("LabelMeasure", {&style, ToText("abc")})) << c.style;
    }
}

TEST(GuiLabel, FitTextShortensWithTheSuffixAndAlwaysStops)
{
    // 10 pixels a character; the result, then how many widths were taken
    // (FitText's and SetTextFitted's together).
    const struct
    {
        // With a limit of 60, "abcdef" measures 60, "abcde.." 70, "abcd.." 60 and "abc.." 50,
        // which is the first below it. That is four widths, taken by both methods, hence 8. A text
        // that fits at once costs 2, and "a" also stops after one measurement each, because it is
        // too short to cut.
        const char* text;
        int maxWidth, style;
        // A value of 1000 stands in for the measured width, so no shortening helps: the whole text
        // and the nine cuts down to "a.." are measured once by each method, 20 in all. The rows
        // with -1 use the real widths.
        float fixedWidth;
        const char* expected;
    } cases[] = {
        {"abcdef", 100, 0, -1, "abcdef 2"},
        // 60 is not below 60: the last character gives way to the suffix,
        // then three characters a pass.
        {"abcdef", 60, 0, -1, "abc.. 8"},
        {"abcdefghij", 75, 3, -1, "abcde.. 12"},
        {"a", 5, 0, -1, "a 2"},
        {"", 0, 0, -1, " 2"},
        // A text that never fits: it stops when it is too short to cut.
        {"abcdefghij", 100, 0, 1000, "a.. 20"},
        // Styles outside 0 to 5 measure 0: unchanged for a limit above 0.
        {"abcdef", 10, 6, -1, "abcdef 0"},
    };
    for (const auto& c : cases)
    {
        int maxWidth = c.maxWidth, style = c.style;
        float fixedWidth = c.fixedWidth;
        EXPECT_EQ(c.expected, Trace("FitText", {ToText(c.text), &maxWidth, &style, &fixedWidth}))
            << c.text << " in " << c.maxWidth;
    }
}

TEST(GuiLabel, FittingSuffixOfThreeOrMoreCharactersIsRefused)
{
    // Each pass of the fitting cuts three characters and puts the suffix back, so two characters
    // still shorten the text by one a pass, whereas three would leave its length unchanged and the
    // loop without progress.
    EXPECT_EQ("ok | .", Trace("SetFitSuffix", {ToText(".")}));
    EXPECT_EQ("ok | ~~", Trace("SetFitSuffix", {ToText("~~")}));
    // After a refusal the suffix reads "..", not the "~~" set just before, so these calls do not
    // build on one another.
    EXPECT_EQ("the fitting suffix must be at most 2 characters | ..", Trace("SetFitSuffix", {ToText("...")}));
    // Null is refused with the same message as a suffix that is too long, and is not taken as an
    // empty one.
    EXPECT_EQ("the fitting suffix must be at most 2 characters | ..", Trace("SetFitSuffix", {nullptr}));
}
