// The front end's slider and toggle in the embedded runtime, under frames
// of the pointer record, drawn and heard through the recorder of the GUI
// element fixtures.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string SliderTrace(const std::string& fixture, std::vector<void*> arguments)
{
    return CallText("GuiSliderFixtures." + fixture, std::move(arguments));
}

} // namespace

// A slider (100, 300, 200, 20) with a 200 x 20 track and a 20 x 40 thumb:
// the thumb's centre travels from 110 to 290 (the press area from 100 to
// 300); each case traces "value thumb-x" after construction and each frame.
TEST(GuiSlider, ClampsFollowsTheFingerAndDragsOnlyFromItsTravel)
{
    const struct
    {
        const char* what;
        float value, minimum, maximum;
        int thumbWidth;
        const char* steps;
        const char* expected;
    } cases[] = {
        {"clamped above", 150, 0, 100, 20, "", "100 280"},
        {"clamped below", -5, 0, 100, 20, "", "0 100"},
        // A fifth of the way to the finger a frame, until it is lifted.
        {"drag", 50, 0, 100, 20, "d:200,300 h:290,300 h:290,300 h:290,300 u:290,300 h:100,300",
         "50 190 | 50 190 drag | 60 208 drag | 68 222.4 drag | 74.4 233.92 drag | 74.4 233.92 | 74.4 233.92"},
        // A finger beyond either end pulls the thumb to that end.
        {"beyond the ends", 50, 0, 100, 20, "d:105,300 h:500,300 h:-500,300",
         "50 190 | 39.444 171 drag | 74.889 234.8 drag | 0 100 drag"},
        // A press outside the travel never drags, even when the finger
        // slides onto it.
        {"press outside", 50, 0, 100, 20, "d:50,300 h:200,300 h:290,300", "50 190 | 50 190 | 50 190 | 50 190"},
        {"press above", 50, 0, 100, 20, "d:200,284 h:200,300 h:290,300", "50 190 | 50 190 | 50 190 | 50 190"},
        // The thumb stands at its share of the range, not of the maximum.
        {"range 20 to 40", 30, 20, 40, 20, "d:110,300 h:290,300", "30 190 | 28 172 drag | 30.4 193.6 drag"},
        // An empty range or a thumb as wide as its track: no division by
        // zero, the value stays.
        {"empty range", 70, 50, 50, 20, "d:100,300 h:250,300", "50 100 | 50 100 drag | 50 100 drag"},
        {"thumb as wide as the track", 30, 0, 100, 200, "d:200,300 h:250,300", "30 100 | 30 100 drag | 30 100 drag"},
    };
    for (const auto& c : cases)
    {
        float value = c.value, minimum = c.minimum, maximum = c.maximum;
        int thumbWidth = c.thumbWidth;
        EXPECT_EQ(c.expected, SliderTrace("Slider", {&value, &minimum, &maximum, &thumbWidth, ToText(c.steps)}))
            << c.what;
    }
}

TEST(GuiSlider, MovesAndDrawsItsTrackThenItsThumb)
{
    float dx = 10, dy = -5;
    EXPECT_EQ("travel (120,285,180,40) area (110,295,200,20) | tex 200x20 (110,295,200,20) uv(0,0,1,1) "
              "rgba(0.5,0.5,0.5,0.5); tex 20x40 (200,285,20,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5)",
              SliderTrace("SliderParts", {&dx, &dy}));
}

// A toggle (100, 300, 200, 20): its touch rectangle is the track's width and
// the thumb's height, (100, 290, 200, 40); on is value 100 (the thumb at the
// right end, the track's left half shown), off 0.
TEST(GuiToggle, FlipsOncePerHalfWithOneClickAndGlidesEvenWhenBlocked)
{
    const std::string click = ", stop 1, play 1 1 1 1 False";
    const struct
    {
        const char* what;
        bool on;
        const char* steps;
        std::string expected;
    } cases[] = {
        {"left, held, right, lifted", false, "d:150,300 h:150,300 h:250,300 u:250,300 n n",
         "area (100,290,200,40) off 0 | on 20 touching" + click + " | on 36 touching | off 28.8 touching" + click +
             " | off 23.04 | off 18.432 | off 14.746"},
        // Blocked frames ignore the finger; the thumb glides on.
        {"blocked", false, "d:150,300 bh:250,300 bh:250,300 bu:250,300 bn",
         "area (100,290,200,40) off 0 | on 20 touching" + click +
             " | on 36 touching | on 48.8 touching | on 59.04 touching | on 67.232 touching"},
        // Touching follows the held finger, edges included.
        {"edges", false, "d:50,300 h:150,300 h:150,289 h:100,290 h:300,330 h:301,330",
         "area (100,290,200,40) off 0 | off 0 | on 20 touching" + click +
             " | on 36 | on 48.8 touching | off 39.04 touching" + click + " | off 31.232"},
        {"starts on", true, "n", "area (100,290,200,40) on 100 | on 100"},
    };
    for (const auto& c : cases)
    {
        bool on = c.on;
        EXPECT_EQ(c.expected, SliderTrace("Toggle", {&on, ToText(c.steps)})) << c.what;
    }
}

TEST(GuiToggle, MovesItsSliderAndCaptionsTogether)
{
    float dx = 10, dy = -5;
    EXPECT_EQ("area (110,285,200,40) | tex 200x20 (110,295,200,20) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); tex 20x40 "
              "(290,285,20,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); label TextAlt (130,245,80,20) On; label TextAlt "
              "(210,245,80,20) Off",
              SliderTrace("ToggleParts", {&dx, &dy}));
}
