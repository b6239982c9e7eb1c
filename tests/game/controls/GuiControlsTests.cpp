// The front end's controls (scroll list, rows, image strip, page selector,
// spinner) on the game's scripts in the embedded runtime. The fixtures
// (VexilSaveFixtures.dll) return what the controls did, drew and played as
// text.

#include "game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using SaveFixtureCalls::ToText;

std::string Call(const std::string& name, std::vector<void*> arguments = {})
{
    return SaveFixtureCalls::CallText("GuiControlFixtures." + name, std::move(arguments));
}

MonoString* Managed(const std::string& text)
{
    return ToText(text);
}

// The fixtures draw into the elements' recorder: a 320 x 480 screen and
// frames of 1/60 s.
class GuiControls : public ::testing::Test
{
protected:
    // Runs the fixture's frame method once for each step, giving it the
    // step's text; the results joined by " | ".
    std::string Frames(const std::string& method, const std::vector<std::string>& steps)
    {
        std::string trace;
        for (const std::string& step : steps)
        {
            MonoString* text = Managed(step);
            trace += (trace.empty() ? "" : " | ") + Call(method, {text});
        }
        return trace;
    }
};

TEST_F(GuiControls, ScrollListFollowsGlidesAndStops)
{
    // Frames: "d<dy>" a finger held that moved dy screen pixels (y up) this
    // frame, "u" no finger; each frame's move of the content, "m" while the
    // list counts as moving (and its items were told their input is blocked).
    const struct
    {
        const char* what;
        float content, start;
        const char* frames;
        const char* moves;
    } cases[] = {
        {"a drag of 100 moves at most 80", 4800, 0, "d100 d-30", "-80m 30m"},
        {"a finger moving 2 px a frame or less is no motion", 4800, 0, "d2 d-1.5", "-2 1"},
        {"a release at 50 glides 45, 40, 36 ... and stops below 1", 4800, 0,
         "d50 u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u u",
         "-50m -45m -40m -36m -32m -29m -26m -23m -21m -19m -17m -15m -14m -12m -11m -10m -9m -8m -7m -6m -6m -5m "
         "-4m -4m -3m -3m -3m -2m -2m -2m -2m -1m -1m -1m -1m -1m -1m -1m 0 0 0"},
        {"0.6 px a frame moves nothing", 4800, 0, "d0.6 d0.6 u", "0 0 0"},
        {"a finger put down still stops a glide at once", 4800, 0, "d40 u d0 d0", "-40m -36m 0 0"},
        {"held past the top, the content follows less and less", 4800, 0, "d-40 d-40 d-40", "40m 36m 32m"},
        {"content between 0.8 and 1.0 of the screen rests where it is", 432, 0, "u u u u", "0 0 0 0"},
        {"and after a flick past the top it glides on, then springs back", 432, 0, "d-40 u u u u u u u u u u u u u u u",
         "40m 28m 18m 11m 6m 3m 0m -2m -3m -4m -5m -5m -6m -6m -5m -5m"},
    };
    for (const auto& c : cases)
    {
        float content = c.content, start = c.start;
        MonoString* frames = Managed(c.frames);
        EXPECT_EQ(c.moves, Call("Scroll", {&content, &start, frames})) << c.what;
    }
}

TEST_F(GuiControls, ScrollListSpringsBack)
{
    // "frames | first step | smallest step | offset at rest | moved after".
    const struct
    {
        const char* what;
        float content, start;
        const char* result;
    } cases[] = {
        {"200 px past the top: back by 40, then at least 1 a frame", 4800, 200, "24 | 40 | 1 | 0 | 0"},
        {"600 px past the top: full speed", 4800, 600, "29 | 80 | 1 | 0 | 0"},
        {"200 px past the bottom", 4800, -4520, "24 | 40 | 1 | -4320 | 0"},
        {"past the top of content between 0.8 and 1.0 of the screen", 432, 100, "21 | 20 | 1 | 0 | 0"},
    };
    for (const auto& c : cases)
    {
        float content = c.content, start = c.start;
        int limit = 400;
        EXPECT_EQ(c.result, Call("SpringBack", {&content, &start, &limit})) << c.what;
    }
}

TEST_F(GuiControls, ScrollListGateDrawingAndRanges)
{
    // Content lower than 0.8 of the 480-high screen never scrolls but
    // ScrollTo still moves it (truncated towards zero).
    float low = 0.79f * 480, high = 0.8f * 480;
    EXPECT_EQ("0 | 0 | -30 -30", Call("Gate", {&low})) << "drag | ScrollBy | offset and item after ScrollTo";
    // The move to the target is truncated, not the target: from -70 by 39.3.
    EXPECT_EQ("-50 | -20 | -31 -31", Call("Gate", {&high})) << "exactly 0.8 of the screen scrolls";
    // Items of height 50: wholly above or below the screen are not drawn,
    // nor are those that only touch an edge (bottom at 0, top at 480).
    EXPECT_EQ("0011100", Call("Drawn", {Managed("-51 -50 0 200 430 480 481")}));
    // Past the capacity: a range error and nothing added; reading past the
    // array: a range error; a slot past the count reads null; sizes and
    // rectangles outside the count are ignored.
    EXPECT_EQ("range 2 2 range null 0 10x20 1,2", Call("RangeErrors"));
}

TEST_F(GuiControls, TextRowsAndBadges)
{
    // Lines of height 30 with spacing 10 at y 20: each 40 below the one
    // before; a line that begins with the marker is style 1 without it.
    EXPECT_EQ("0 'first' 20 3 | 1 'second' 60 3 | 0 'a*b' 100 3 | 1 '' 140 3",
              Call("TextRowLines", {Managed("first|*second|a*b|*")}));
    // Lines of height 30 every 40 px: the ones whose bottom is at or below 0
    // and top at or above the screen's bottom draw; a move moves them all.
    const struct
    {
        float top;
        int lines;
        const char* drawn;
    } rows[] = {{0, 3, "111 5 5"},   {-70, 4, "0111 5 5"}, {-30, 3, "111 5 5"},
                {-31, 3, "011 5 5"}, {400, 4, "1110 5 5"}, {481, 2, "00 5 5"}};
    for (const auto& r : rows)
    {
        float top = r.top;
        int lines = r.lines;
        EXPECT_EQ(r.drawn, Call("TextRowDrawn", {&top, &lines})) << "first line at " << r.top;
    }
    // Badges of height 40 centred on 160: "width middle centre"; the same
    // text again changes nothing; an empty or null text is a one-pixel
    // middle, like one character.
    EXPECT_EQ("41 1 160 | 100 60 160 | -999 | 41 1 160 | 70 30 160 | 41 1 160",
              Call("BadgeWidths", {Managed("A ABC = '' AB -")}));
    EXPECT_EQ("41 1 160", Call("BadgeWidths", {Managed("-")})) << "a badge made with no text";
}

TEST_F(GuiControls, ImageStripLayout)
{
    // A top cap of 100, five tiles of 50 and a bottom cap of 30 at y 20.
    bool capped = true, uncapped = false;
    EXPECT_EQ("380 | 20 120 170 220 270 320 370 | 110,260", Call("StripLayout", {&capped}));
    EXPECT_EQ("280 | 20 70 120 170 220 270 | 110,140", Call("StripLayout", {&uncapped}));
    // Tiles only (60 px textures at scale 0.5): no caps, pivot half way.
    EXPECT_EQ("90 | 40 70 100 | 100,45 | 50", Call("TileStrip"));
    // Tilted, each piece after the first is raised by one more pixel while
    // drawing, and put back; the GUI matrix is restored.
    float flat = 0, tilted = 4.4f;
    EXPECT_EQ("20 70 120 170 220 270 | 20 70 120 170 220 270 | True", Call("StripDrawSeams", {&flat}));
    EXPECT_EQ("20 69 118 167 216 265 | 20 70 120 170 220 270 | True", Call("StripDrawSeams", {&tilted}));
    // Moves: the pictures by whole pixels, the area exactly, the pivot not.
    EXPECT_EQ("-10.5 | -10 90 140 190 240 290 340 | 260", Call("StripMove"));
    // Rebuilt without caps, tiles of the old size from the area's top; then
    // a tile height of 40 restacks them and the last keeps its height.
    EXPECT_EQ("20 70 120 False False 150 | 20 60 100 | 40 40 50", Call("StripRebuild"));
}

TEST_F(GuiControls, ImageStripDrawsItsTilesInRunsFromARunPicture)
{
    // Tiles on the screen go in runs of at most the run picture's tiles,
    // each from the top of the picture over exactly the run's tiles; the
    // caps and the tiles off the screen are drawn (or not) as before. Tile
    // holes leave the tiles (or runs) out where they meet them: the parts
    // around a hole, each with its part of the picture (v runs up).
    const struct
    {
        const char* what;
        float up;
        int slices;
        float holeY;
        const char* drawn;
    } cases[] = {
        {"no run picture: one by one", 0.f, 0, 0.f,
         "top (10,20,200,100) uv(0,0,1,1) | tile (10,120,200,50) uv(0,0,1,1) | tile (10,170,200,50) uv(0,0,1,1) | "
         "tile (10,220,200,50) uv(0,0,1,1) | tile (10,270,200,50) uv(0,0,1,1) | tile (10,320,200,50) uv(0,0,1,1) | "
         "bottom (10,370,200,30) uv(0,0,1,1)"},
        {"all five tiles in one run of a picture of eight", 0.f, 8, 0.f,
         "top (10,20,200,100) uv(0,0,1,1) | run (10,120,200,250) uv(0,0.375,1,0.625) | bottom (10,370,200,30) "
         "uv(0,0,1,1)"},
        {"runs of two", 0.f, 2, 0.f,
         "top (10,20,200,100) uv(0,0,1,1) | run (10,120,200,100) uv(0,0,1,1) | run (10,220,200,100) uv(0,0,1,1) | "
         "run (10,320,200,50) uv(0,0.5,1,0.5) | bottom (10,370,200,30) uv(0,0,1,1)"},
        {"scrolled up: the cap and the first tile are off the screen, four tiles on it", 190.f, 8, 0.f,
         "run (10,-20,200,200) uv(0,0.5,1,0.5) | bottom (10,180,200,30) uv(0,0,1,1)"},
        {"one by one, a hole over the second and third tiles", 0.f, 0, 190.f,
         "top (10,20,200,100) uv(0,0,1,1) | tile (10,120,200,50) uv(0,0,1,1) | tile (10,170,200,20) uv(0,0.6,1,0.4) | "
         "tile (10,190,50,30) uv(0,0,0.25,0.6) | tile (160,190,50,30) uv(0.75,0,0.25,0.6) | "
         "tile (10,220,50,10) uv(0,0.8,0.25,0.2) | tile (160,220,50,10) uv(0.75,0.8,0.25,0.2) | "
         "tile (10,230,200,40) uv(0,0,1,0.8) | tile (10,270,200,50) uv(0,0,1,1) | tile (10,320,200,50) uv(0,0,1,1) | "
         "bottom (10,370,200,30) uv(0,0,1,1)"},
        {"a run, a hole inside it", 0.f, 8, 190.f,
         "top (10,20,200,100) uv(0,0,1,1) | run (10,120,200,70) uv(0,0.825,1,0.175) | "
         "run (10,190,50,40) uv(0,0.725,0.25,0.1) | run (160,190,50,40) uv(0.75,0.725,0.25,0.1) | "
         "run (10,230,200,140) uv(0,0.375,1,0.35) | bottom (10,370,200,30) uv(0,0,1,1)"},
    };
    for (const auto& c : cases)
    {
        float up = c.up;
        int slices = c.slices;
        float holeY = c.holeY;
        EXPECT_EQ(c.drawn, Call("StripTileRuns", {&up, &slices, &holeY})) << c.what;
    }
}

TEST_F(GuiControls, PageSelectorPages)
{
    // Start pages -1 and 3 give page 0, 2 stays; SetPage ignores 5.
    EXPECT_EQ("0 0 2 2 1", Call("PageStart"));
    // Caption or note arrays shorter than the page array: a construction
    // error before anything is built.
    EXPECT_EQ("range range built", Call("PageShortArrays"));
    // Frames of a three-page selector: "h X Y" held, "r X Y" released, "H"
    // and "R" the same while blocked, "." no finger; after each frame "page
    // touched" (page button, left, right). The arrows pop in over the first
    // 0.385 + 1/3 s and take no tap meanwhile.
    Call("PageBuild");
    EXPECT_EQ("0 000 | 0 000", Frames("PageFrame", {"h 250 150", "r 250 150"})) << "an arrow popping in";
    Frames("PageFrame", std::vector<std::string>(60, "."));
    const std::string sound = " [stop 3; play 1 3 1 1 False]";
    EXPECT_EQ("0 100 | 1 000" + sound + " | 2 000" + sound + " | 0 000" + sound + " | 0 100 | 0 000 | 0 000 | 1 000" +
                  sound + " | 1 010 | 0 000" + sound + " | 1 000" + sound + " | 2 000" + sound + " | 2 000",
              Frames("PageFrame", {"h 97 150", "r 97 150", "r 97 150", "r 97 150", "H 97 150", "R 97 150", "r 25 150",
                                   "r 250 150", "h 25 150", "r 25 150", "r 250 150", "r 250 150", "r 250 150"}))
        << "one change per release, each with the page sound; the page button wraps; the left arrow only past page 0, "
           "the right one only "
           "before the last; blocked, the finger still lights the button but changes nothing";
    // A release over the page button and an arrow at once: one change, by
    // the page button's rule.
    EXPECT_EQ("1 2 True", Call("PageOverlap"));
    // Page 1 is locked while the profile's first unlock flag is clear: its
    // lock and note draw; never on pages 0 and 2.
    EXPECT_EQ("0:0 1:2 2:0 unlocked 1:0", Call("PageLocks"));
}

TEST_F(GuiControls, SpinnerFadesAndLingers)
{
    // A new spinner stays hidden; shown, it fades in over 0.1 s and turns 10
    // degrees a frame; hidden after two frames it stays fully up for 2 s,
    // then fades out over 0.1 s.
    Call("SpinnerBuild");
    EXPECT_EQ("0 10 | 0 20", Frames("SpinnerFrame", {".", "."}));
    std::vector<std::string> steps = {"show", ".", "hide"};
    steps.resize(3 + 130, ".");
    std::vector<float> fades;
    const std::string trace = Frames("SpinnerFrame", steps);
    for (size_t at = 0; at != std::string::npos; at = trace.find(" | ", at + 1))
        fades.push_back(std::stof(trace.substr(at == 0 ? 0 : at + 3)));
    ASSERT_EQ(steps.size(), fades.size()) << trace;
    EXPECT_EQ(0u, trace.find("0.167 30 | 0.333 40 | 0.5 50 | 0.667 60 | 0.833 70 | 1 80")) << trace;
    // Frame 2 + k ran k frames after the hide.
    EXPECT_EQ(1.0f, fades[2 + 119]) << "still full 119 frames after the hide: " << trace;
    EXPECT_EQ(0.0f, fades[2 + 127]) << "gone 127 frames after the hide: " << trace;
    // Hiding a hidden spinner does not start its linger.
    EXPECT_EQ("0 True", Call("SpinnerLinger"));
    // Drawn only while it has opacity: the background over its square at
    // half the fade, the wheel over 80 % of it at 0.8; the GUI matrix is
    // restored.
    EXPECT_EQ("[] tex face (10,20,100,100) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
              "tex face (20,30,80,80) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.8) True",
              Call("SpinnerDraws"));
}

TEST_F(GuiControls, SpinnerAngleWraps)
{
    // 600 degrees a second at 60 frames a second: the angle stays below a
    // turn however long the spinner runs.
    int frames = 40;
    EXPECT_EQ("40", Call("SpinnerAngleAfter", {&frames}));
    frames = 1000;
    EXPECT_EQ("280", Call("SpinnerAngleAfter", {&frames}));
}

TEST_F(GuiControls, EntryScoreLine)
{
    const struct
    {
        const char* prefix;
        int a, b, difference;
        bool show, swap;
        const char* expected;
    } cases[] = {
        {"", 3, 5, 2, true, true, "5 - 3  -2"},
        {"", 3, 5, 2, false, false, "3 - 5"},
        {"", 3, 5, 0, true, false, "3 - 5"},
        // A difference is written only when asked for, whatever its sign.
        {"", 3, 5, -4, false, false, "3 - 5"},
        {"Record ", 2, 1, 3, true, false, "Record 2 - 1  +3"},
        {"Record ", 2, 1, 3, true, true, "Record 1 - 2  -3"},
        {"", -1, -1, 0, false, false, "-1 - -1"},
    };
    for (const auto& c : cases)
    {
        int a = c.a, b = c.b, difference = c.difference;
        bool show = c.show, swap = c.swap;
        EXPECT_EQ(c.expected, Call("EntryScoreLine", {Managed(c.prefix), &a, &b, &difference, &show, &swap}))
            << c.prefix << c.a << "," << c.b << "," << c.difference << " show " << c.show << " swap " << c.swap;
    }
}

TEST_F(GuiControls, EntryVisibilityFillAndAddTo)
{
    // id, then title status score number note divider header, then button
    // slots 0 2 3 4 ("-" not built); after Build, Fill, SetVisible(false,
    // true, true) and SetVisible(false, false, false); then the items AddTo
    // gives the list, in order: the built buttons by slot, then title,
    // status, header (when built), score, number, note and divider.
    const struct
    {
        bool header, alt, hideAction, showLeft, showRight;
        const char* expected;
    } cases[] = {
        // No header: the right button follows showRight; hiding with keep
        // leaves the action and left buttons as they were.
        {false, false, false, true, false,
         "-1 0000000 -000 | 7 1111110 -110 tag 42 | -1 0000000 -110 | -1 0000000 -000 | items b2 b3 b4 title "
         "status score number note divider"},
        {false, false, false, false, true,
         "-1 0000000 -000 | 7 1111110 -101 tag 42 | -1 0000000 -100 | -1 0000000 -000 | items b2 b3 b4 title "
         "status score number note divider"},
        // A header and the alternative right button (slot 0), which Fill
        // always shows; the action hidden.
        {true, true, true, false, true,
         "-1 0000000 000- | 7 1111111 100- tag 42 | -1 0000000 000- | -1 0000000 000- | items b0 b2 b3 title "
         "status header score number note divider"},
    };
    for (const auto& c : cases)
    {
        bool header = c.header, alt = c.alt, hide = c.hideAction, left = c.showLeft, right = c.showRight;
        EXPECT_EQ(c.expected, Call("EntryVisibility", {&header, &alt, &hide, &left, &right}))
            << "header " << c.header << " alt " << c.alt;
    }
}

TEST_F(GuiControls, EntryLayout)
{
    // Built at top 100 the status is 0.6 line heights (36) under the title;
    // laid out at y 300 it is 0.7 (42). With a header the title is a line
    // lower and the note keeps its x.
    bool header = false;
    EXPECT_EQ("built 36 laid 312 354 378 402 note 116 left 358 right 545,358 divider 441",
              Call("EntryLayout", {&header}));
    header = true;
    EXPECT_EQ("built 36 laid 354 396 420 444 note 116 left 358 right 545,358 divider 441",
              Call("EntryLayout", {&header}));
}

TEST_F(GuiControls, LevelBarFillAndMove)
{
    const struct
    {
        float fraction, scale;
        const char* expected;
    } cases[] = {
        {0.5f, 1, "(10,20,100,12) (12,22,48,8) moved (15,25,100,12) (17,27,48,8)"},
        // The sliver of two reference pixels, and a full inset.
        {0, 1, "(10,20,100,12) (12,22,2,8) moved (15,25,100,12) (17,27,2,8)"},
        {-3, 1, "(10,20,100,12) (12,22,2,8) moved (15,25,100,12) (17,27,2,8)"},
        {1, 1, "(10,20,100,12) (12,22,96,8) moved (15,25,100,12) (17,27,96,8)"},
        {0.5f, 0.5f, "(10,20,100,12) (11,21,49,10) moved (15,25,100,12) (16,26,49,10)"},
    };
    for (const auto& c : cases)
    {
        float fraction = c.fraction, scale = c.scale;
        EXPECT_EQ(c.expected, Call("LevelBar", {&fraction, &scale})) << c.fraction << " at scale " << c.scale;
    }
    // Released, the bar draws nothing and lets its two textures go (a move
    // or a fraction after it is harmless).
    EXPECT_EQ("2 draws, then 0; dropped True True", Call("LevelBarRelease"));
}

} // namespace
