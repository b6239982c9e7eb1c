// The front end's button on a fixed frame time (1/128 s) in the embedded
// runtime: its pop-in, clicks, glow, shrink, pulse and glide as a screen
// steps and draws it, with the draws and sounds seen by the recorder of the
// GUI element fixtures.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string ButtonTrace(const std::string& fixture, std::vector<void*> arguments)
{
    return CallText("GuiButtonFixtures." + fixture, std::move(arguments));
}

std::string Timeline(float delay, int frames, const char* actions)
{
    return ButtonTrace("Timeline", {&delay, &frames, ToText(actions)});
}

} // namespace

// Each case steps a button frame by frame (HandleInput, then the show or
// hide pose, then Draw) and traces the frames where something happens.
TEST(GuiButton, TimelinesOfPopInClickShrinkAndPulse)
{
    const std::string pop = "stop 2, play 1 2 1 0.2 False";
    const std::string click = "stop 1, play 1 1 1 1 False";
    const struct
    {
        const char* what;
        float delay;
        int frames;
        const char* actions;
        std::string expected;
    } cases[] = {
        // Nothing for 0.423 s (frame 55 is 0.4297 s), then four steps of
        // 11 frames at speed 12 through the poses, the pop sound once as the
        // first step ends; a release during the pop-in clicks nothing, one
        // once idle clicks once, a release off the button nothing.
        {"pop-in", 0.423f, 130, "70:tap 110:press 110:tap 111:tapoff",
         "f55 drawn (0.104,0.096) | f65 s1 (1.01,0.93), " + pop +
             " | f70 noclick | f76 s2 (0.93,1.01) | f87 s3 (1.01,0.93) | f98 s4 (1,1) idle | f110 press lit, click, " +
             click + " | f111 noclick"},
        // A finger held during the pop-in neither lights nor clicks; the
        // shrink starts again from the rest pose and shows nothing once the
        // pose is below a tenth.
        {"held through the pop-in", 0.2f, 100, "1:press 60:press 61:tap 70:hide 71:press",
         "f1 press | f26 drawn (0.104,0.096) | f36 s1 (1.01,0.93), " + pop +
             " | f47 s2 (0.93,1.01) | f58 s3 (1.01,0.93) | f60 press | f61 noclick | f69 s4 (1,1) idle | f71 press | "
             "f81 gone, s3 (0.01,0.01) | f92 s2 (0.01,0.01)"},
        // The shrink: four steps, then invisible, state 0 and idle.
        {"shrink", 0, 60, "1:shownow 1:hide 5:tap",
         "f1 drawn (1,1), s4 (1,1) | f5 noclick | f12 gone, s3 (0.01,0.01) | f23 s2 (0.01,0.01) | f34 s1 (0.01,0.01) | "
         "f45 s0 (0.01,0.01) hidden idle"},
        // A press lights the glow until the release.
        {"glow", 0, 3, "1:shownow 2:press", "f1 drawn (1,1), s4 (1,1) idle | f2 press lit, glow | f3 glow"},
        // Disabled: never lit, never a click.
        {"disabled", 0, 5, "1:shownow 1:disable 2:press 3:tap",
         "f1 drawn (1,1), s4 (1,1) idle | f2 press | f3 noclick"},
        // The pulse: a triangle between 1 and 1.2 over a second, its peak at
        // 0.5 s.
        {"pulse", 0, 130,
         "1:shownow 1:pulse 32:pulsescale 64:pulsescale 65:pulsescale 96:pulsescale 128:pulsescale 129:pulsescale",
         "f1 drawn (1,1), s4 (1,1) idle | f32 pulse (1.1,1.1) | f64 pulse (1.2,1.2) | f65 pulse (1.197,1.197) | "
         "f96 pulse (1.1,1.1) | f128 pulse (1,1) | f129 pulse (1.003,1.003)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Timeline(c.delay, c.frames, c.actions)) << c.what;
}

TEST(GuiButton, DrawsOnScreenInRepaintAboveATenthOfItsSize)
{
    const std::string face = "tex face (100,200,80,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5)";
    const std::string glow = "tex glow (136,217,9,7) uv(0,0,1,1) rgba(1,1,1,1)";
    const std::string label = "label Text (100,200,80,40) Go";
    const struct
    {
        const char* settings;
        std::string expected;
    } cases[] = {
        // The glow is centred on the touch rectangle (90, 190, 100, 60) at
        // its own 9 x 7 pixels, half pixels dropped.
        {"", face + "; " + label + " | x1"},
        {"touched", face + "; " + glow + "; " + label + " | x1"},
        // The scale about the centre, times the pulse while pulsing; below
        // a length of 0.1 nothing.
        {"scale=0.07", ""},
        {"scale=0.08", face + "; " + label + " | x0.08"},
        {"pulse=1.2", face + "; " + label + " | x1.2"},
        // Outside repaint, hidden, or wholly off the screen: nothing.
        {"layout", ""},
        {"touched layout", ""},
        {"hidden", ""},
        {"at=-200,0", ""},
        {"at=321,0", ""},
        {"at=-79,0", "tex face (-79,0,80,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); label Text (-79,0,80,40) Go | x1"},
        {"at=320,480",
         "tex face (320,480,80,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); label Text (320,480,80,40) Go | x1"},
        // Tinted: the face in white through the tint material.
        {"tinted", "tex face (100,200,80,40) uv(0,0,1,1) rgba(1,1,1,1); " + label + " | x1"},
        {"tinted touched", "tex face (100,200,80,40) uv(0,0,1,1) rgba(1,1,1,1); " + glow + "; " + label + " | x1"},
        {"width=40", "tex face (100,200,40,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); label Text (100,200,40,40) Go | x1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ButtonTrace("Draws", {ToText(c.settings)})) << c.settings;
}

TEST(GuiButton, MovesItsPartsAndResizesOnlyItsDrawing)
{
    const struct
    {
        const char* step;
        const char* expected;
    } cases[] = {
        {"", "area (100,200,80,40) hit (90,190,100,60) image (100,200,80,40) label (100,200,80,40) glow (136,217,9,7)"},
        {"moveto", "area (10,20,80,40) hit (0,10,100,60) image (10,20,80,40) label (10,20,80,40) glow (46,37,9,7)"},
        {"moveby", "area (95,202.5,80,40) hit (85,192.5,100,60) image (95,202.5,80,40) label (95,202.5,80,40) glow "
                   "(131,219.5,9,7)"},
        {"width", "area (100,200,50,40) hit (90,190,100,60) image (100,200,50,40) label (100,200,50,40) glow "
                  "(136,217,9,7)"},
        {"height", "area (100,200,80,10) hit (90,190,100,60) image (100,200,80,10) label (100,200,80,10) glow "
                   "(136,217,9,7)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ButtonTrace("Parts", {ToText(c.step)})) << c.step;
}

TEST(GuiButton, GlidesFasterAsItGoesAndEndsOnItsTarget)
{
    float x = 300, y = 50;
    EXPECT_EQ("23 area (300,50,80,40) image (300,50,80,40)", ButtonTrace("Glide", {&x, &y}));
    const struct
    {
        float dx;
        const char* expected;
    } steps[] = {
        // Closer than 0.0001: set on the target, no animation.
        {0.00005f, "0 still"},
        {0.0002f, "0 animating"},
        // 0.9 x the step's time (0.5) of the way.
        {10, "4.5 animating"},
        {-10, "-4.5 animating"},
    };
    for (const auto& c : steps)
    {
        float dx = c.dx;
        EXPECT_EQ(c.expected, ButtonTrace("GlideStep", {&dx})) << c.dx;
    }
}

TEST(GuiButton, BuildingBeforeTheGlowTextureIsAnErrorNamingIt)
{
    EXPECT_EQ("GuiButton.GlowTexture is not set: a button cannot be built before it",
              ButtonTrace("BuildWithoutGlow", {}));
}

TEST(GuiButton, CornerButtonStaysAgainstTheLeftEdge)
{
    const struct
    {
        int mode;
        const char* expected;
    } cases[] = {
        // The 4 x 4 test texture at (4, 865) of the reference layout.
        {40, "(2,432.5,2,2) hit (2,432.5,2,2) delay 0.423 scale (0.1,0.1)"},
        // Mode 42 keeps the vertical offset (32) and loses the horizontal.
        {42, "(4,897,4,4) hit (4,897,4,4) delay 0.423 scale (0.1,0.1)"},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode;
        EXPECT_EQ(c.expected, ButtonTrace("CornerButton", {&mode})) << c.mode;
    }
}
