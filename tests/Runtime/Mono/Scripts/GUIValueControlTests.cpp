// Toolbars, selection grids, sliders and scrollbars driven by events put in
// the GUI manager's queue, with the repeat of held buttons and pages on the
// test's clock.

#include "GUIProbeTest.h"

#include "support/ScriptLogCapture.h"

#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

namespace
{

using GUIValueControlTest = GUIProbeTest;

// Click presses at its first point and releases at its second. The press decides whether the
// toolbar takes the mouse at all, and the release point alone decides the cell.
TEST_F(GUIValueControlTest, AReleaseAnywhereAfterAPressInsideSelectsTheNearestCellAndSetsChanged)
{
    Probe("GUIGridProbe", "toolbar");
    // Cell 0 starts selected, so the 2 in the next result can come from nothing but the click.
    Select(0);
    EXPECT_EQ(Click(20, 20, 250, 200), (Events{"MouseUp 2 changed True"})) << "below the third cell";
    // The changed flag reports a finished click, not a different index: cell 2 was already
    // selected by the click before.
    EXPECT_EQ(Click(260, 20, 290, 30), (Events{"MouseUp 2 changed True"})) << "the cell already selected";
    EXPECT_EQ(Click(400, 400, 20, 20), (Events{})) << "a press outside takes nothing";
    EXPECT_EQ(Click(150, 20, -50, 20), (Events{"MouseUp 0 changed True"})) << "left of the first cell";
}

// Each case presses and releases at one point, so the expected index is the cell that the layout
// puts nearest to that point.
TEST_F(GUIValueControlTest, CellsFollowFixedWidthsMarginsAndColumns)
{
    struct Case
    {
        const char* probe;
        float x, y;
        const char* outcome;
    };
    const Case cases[] = {
        {"toolbar", 120, 20, "MouseUp 1 changed True"},  {"fixed", 120, 20, "MouseUp 2 changed True"}, // cells 50 wide
        {"fixed", 290, 20, "MouseUp 2 changed True"},   // past the last: the nearest
        {"margins", 100, 20, "MouseUp 1 changed True"}, // in the gap, nearer the second
        {"margins", 98, 20, "MouseUp 0 changed True"},   {"grid", 30, 30, "MouseUp 2 changed True"}, // second row
        {"grid", 90, 30, "MouseUp 1 changed True"},      // the empty cell's place: the nearest
        {"columns 0", 90, 70, "MouseUp 2 changed True"}, // read as one column
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.probe) + " at " + std::to_string(c.x));
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUIGridProbe"));
        // With no cell selected at the start, the index in the outcome must come from this case's
        // click and not from the case before.
        Select(-1);
        // Events recorded while the probe was created would otherwise stand in front of the
        // click's outcome.
        Drain();
        EXPECT_EQ(Click(c.x, c.y, c.x, c.y), (Events{c.outcome}));
        // The probe has to go before the next case, or two probes would handle the same queued
        // events.
        DestroyGameObject(probe);
    }
}

TEST_F(GUIValueControlTest, AnEmptyToolbarTakesNoControlID)
{
    Probe("GUIGridProbe", "ids");
    // The numbers are the control IDs taken: none by the empty toolbar, one by the other.
    EXPECT_EQ(Repaint(), (Events{"empty 0 one 1"}));
}

TEST_F(GUIValueControlTest, TakingTheThinThumbStartsADragWithoutAJump)
{
    Probe("GUISliderProbe", "slider 0 100");
    SetValue(50);
    // The thumb is 4 wide at x 98; its hit area is 12 wide from 94.
    EXPECT_EQ(Press(104, 10), (Events{"MouseDown 50 hot"}));
    // The track is 200 pixels long and the thumb 4, which leaves 196 pixels for 100 values. Ten
    // pixels are 10 / 1.96 = 5.1, added to the 50 held at the press.
    EXPECT_EQ(Drag(114, 10), (Events{"MouseDrag 55.1 hot"})) << "10 pixels at 1.96 pixels a value";
    // The pointer is 496 pixels from the press, which would give 50 + 253 = 303, so the range's
    // end is returned.
    EXPECT_EQ(Drag(600, 10), (Events{"MouseDrag 100 hot"})) << "clamped";
    EXPECT_EQ(Release(600, 10), (Events{"MouseUp 100"}));
    // The release gave up the mouse, so moving to 0 leaves the value at 100 and the record has no
    // "hot".
    EXPECT_EQ(Drag(0, 10), (Events{"MouseDrag 100"})) << "no drag without the press";
}

TEST_F(GUIValueControlTest, APlainSliderJumpsToThePointerAndDragsFromThere)
{
    Probe("GUISliderProbe", "slider 0 100");
    SetValue(0);
    // The thumb is 4 wide, so its middle under 149 puts its left edge at 147, and 147 / 1.96 = 75.
    EXPECT_EQ(Press(149, 10), (Events{"MouseDown 75 hot"})) << "the thumb's middle under the pointer";
    // The jump leaves the pointer on the thumb's middle, so the drag keeps that offset: (159 - 2)
    // / 1.96 = 80.1.
    EXPECT_EQ(Drag(159, 10), (Events{"MouseDrag 80.1 hot"}));
    EXPECT_EQ(Repaint(), (Events{"Repaint 80.1 hot"})) << "a plain slider never pages";
}

TEST_F(GUIValueControlTest, AReversedSliderRunsFromTheRightWithNegativePixelsPerValue)
{
    Probe("GUISliderProbe", "slider 100 0");
    SetValue(25);
    // Value 25 of 100..0 puts the thumb at x 147.
    EXPECT_EQ(Press(149, 10), (Events{"MouseDown 25 hot"})) << "on the thumb";
    // The pointer moves 19.6 pixels right, which is 10 values at -1.96 pixels a value, so 25
    // becomes 15.
    EXPECT_EQ(Drag(168.6f, 10), (Events{"MouseDrag 15 hot"})) << "moving right lowers the value";
    EXPECT_EQ(Release(168.6f, 10), (Events{"MouseUp 15"}));
    // The left edge goes to 8, which is 8 / 1.96 = 4.08 values from the left end, and that end is
    // 100: 95.92.
    EXPECT_EQ(Press(10, 10), (Events{"MouseDown 95.92 hot"})) << "a jump near the left end";
}

TEST_F(GUIValueControlTest, AVerticalSliderWorksDownwards)
{
    Probe("GUISliderProbe", "vertical");
    SetValue(0);
    // The thumb has no height: 2 pixels a value.
    EXPECT_EQ(Press(10, 149), (Events{"MouseDown 74.5 hot"}));
    // The drag goes up by 10 pixels, 5 values at 2 pixels each, so 74.5 drops to 69.5.
    EXPECT_EQ(Drag(10, 139), (Events{"MouseDrag 69.5 hot"}));
}

TEST_F(GUIValueControlTest, EmptyRangesMissingStylesAndValuesOutsideTheRangeAreLeftAlone)
{
    struct Case
    {
        const char* probe;
        float value;
        bool pressInside;
    };
    const Case cases[] = {
        {"slider 50 50", 50, true},   // presses ignored, repaints only draw
        {"slider 0 100", 150, false}, // drawn clamped, returned unchanged
        {"nostyle", 30, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.probe);
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUISliderProbe"));
        SetValue(c.value);
        Drain();
        const std::string value = ValueText(c.value);
        EXPECT_EQ(Press(300, 300), (Events{"MouseDown " + value})) << "outside";
        EXPECT_EQ(Repaint(), (Events{"Repaint " + value}));
        // The 0..100 slider skips this step because a press inside it is valid: it would jump to
        // (100 - 2) / 1.96 = 50 and replace the 150 under test.
        if (c.pressInside)
        {
            EXPECT_EQ(Press(100, 10), (Events{"MouseDown " + value})) << "inside";
        }
        EXPECT_EQ(Release(100, 10), (Events{"MouseUp " + value}));
        DestroyGameObject(probe);
    }
}

// One value is 2 pixels here, so each page of 18 moves the thumb by 36 pixels. Its left edge goes
// 0, 36, 72, 108, 144, and paging ends once the 40 pixels from there cover the pointer at 150.
TEST_F(GUIValueControlTest, HeldPagingStepsTowardsThePointerAndStopsWhenTheThumbReachesIt)
{
    Probe("GUISliderProbe", "pager");
    SetValue(0);
    // The thumb covers 0..40 pixels; a press at 150 pages right by 18.
    EXPECT_EQ(Press(150, 10), (Events{"MouseDown 18 hot"}));
    EXPECT_EQ(Repaint(), (Events{"Repaint 18 hot"})) << "not before 250 ms";
    m_Clock->Advance(0.25);
    EXPECT_EQ(Repaint(), (Events{"Repaint 36 hot"}));
    EXPECT_EQ(Repaint(), (Events{"Repaint 36 hot"})) << "then every 30 ms";
    m_Clock->Advance(0.03);
    // At 54 the thumb covers 108..148, just short of 150, so one more page is still due.
    EXPECT_EQ(Repaint(), (Events{"Repaint 54 hot"}));
    m_Clock->Advance(0.03);
    EXPECT_EQ(Repaint(), (Events{"Repaint 72 hot"})) << "the thumb now covers 144..184";
    m_Clock->Advance(0.03);
    EXPECT_EQ(Repaint(), (Events{"Repaint 72"})) << "the thumb reached the pointer: the slider lets go";
}

// The thumb takes 10 of the 100 values, so the value can reach 90 at most. A case clamps when its
// step of 10 would pass a limit, as 85 + 10 or 5 - 10 does.
TEST_F(GUIValueControlTest, ScrollbarsStayInsideTheRangeLessTheThumbAlsoReversed)
{
    struct Case
    {
        const char* probe;
        float value;
        // Position along the bar; for the vertical bar it is passed as y.
        float x;
        const char* outcome;
    };
    const Case cases[] = {
        {"scrollbar 0 100", 85, 230, "Repaint 90 hot"}, // the right button: +10, at most 90
        {"scrollbar 0 100", 5, 10, "Repaint 0 hot"},    // the left button: -10, at least 0
        {"scrollbar 100 0", 50, 10, "Repaint 60 hot"},  // reversed: the left button adds
        {"scrollbar 100 0", 85, 10, "Repaint 90 hot"},  {"scrollbar 100 0", 50, 230, "Repaint 40 hot"},
        {"scrollbar 100 0", 5, 230, "Repaint 0 hot"},   {"vscrollbar", 85, 230, "Repaint 90 hot"}, // the down button
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.probe) + " from " + std::to_string(c.value) + " at " + std::to_string(c.x));
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUISliderProbe"));
        SetValue(c.value);
        Drain();
        const bool vertical = std::string(c.probe) == "vscrollbar";
        Press(vertical ? 10 : c.x, vertical ? c.x : 10);
        // An end button steps in the repaint that follows the press, not in the press itself.
        EXPECT_EQ(Repaint(), (Events{c.outcome}));
        Release(vertical ? 10 : c.x, vertical ? c.x : 10);
        DestroyGameObject(probe);
    }
}

// The clock reaches 0, 0.1, 0.25, 0.279, 0.28, 0.31 and 0.34 seconds. Steps fall at 0, 0.25, 0.28,
// 0.31 and 0.34, so the repaints at 0.1 and 0.279 repeat the value before them.
TEST_F(GUIValueControlTest, AHeldEndButtonStepsAtOnceAfter250MsThenEvery30Ms)
{
    Probe("GUISliderProbe", "scrollbar 0 100");
    SetValue(0);
    EXPECT_EQ(Press(230, 10), (Events{"MouseDown 0 hot"}));
    const double steps[] = {0, 0.1, 0.15, 0.029, 0.001, 0.03, 0.03};
    Events values;
    for (double step : steps)
    {
        m_Clock->Advance(step);
        const Events repaint = Repaint();
        values.insert(values.end(), repaint.begin(), repaint.end());
    }
    EXPECT_EQ(values, (Events{"Repaint 10 hot", "Repaint 10 hot", "Repaint 20 hot", "Repaint 20 hot", "Repaint 30 hot",
                              "Repaint 40 hot", "Repaint 50 hot"}));
}

TEST_F(GUIValueControlTest, TheOtherEndButtonOfTheSameScrollbarIsNoFirstPress)
{
    Probe("GUISliderProbe", "scrollbar 0 100");
    SetValue(50);
    Press(230, 10);
    EXPECT_EQ(Repaint(), (Events{"Repaint 60 hot"}));
    EXPECT_EQ(Press(10, 10), (Events{"MouseDown 60 hot"})) << "the left button takes the mouse, still held";
    EXPECT_EQ(Repaint(), (Events{"Repaint 60 hot"})) << "no step before the repeat time";
    // The wait set by the first button's step still runs, and once it ends the step follows the
    // button now held: 60 goes back to 50.
    m_Clock->Advance(0.25);
    EXPECT_EQ(Repaint(), (Events{"Repaint 50 hot"}));
    EXPECT_EQ(Release(10, 10), (Events{"MouseUp 50"})) << "the release steps only when the repeat is due";
    // The clock has not moved since the last step, so the immediate step to 60 shows that the
    // release ended the wait.
    Press(230, 10);
    EXPECT_EQ(Repaint(), (Events{"Repaint 60 hot"})) << "after a release the next press is a first one";
}

TEST_F(GUIValueControlTest, AStyleNameMissingFromTheSkinGivesTheLookupWarningAndTheErrorStyle)
{
    // The capture starts before the probe exists, so lookups made in its first pass are counted
    // too.
    ScriptLogCapture log;
    Probe("GUISliderProbe", "oddbar");
    SetValue(50);
    EXPECT_EQ(Repaint(), (Events{"Repaint 50"}));
    std::vector<std::string> missing;
    // The text from " in skin" on is cut off, which leaves the comparison independent of the
    // skin's name. Three names looked up in two passes give six entries.
    for (const ScriptLogCapture::Entry& entry : log.Entries())
        missing.push_back(entry.message.substr(0, entry.message.find(" in skin")));
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "Unable to find style 'oddbarthumb'", "Unable to find style 'oddbarleftbutton'",
                           "Unable to find style 'oddbarrightbutton'", "Unable to find style 'oddbarthumb'",
                           "Unable to find style 'oddbarleftbutton'", "Unable to find style 'oddbarrightbutton'"}))
        << "in the layout pass and in the repaint";
}

} // namespace
} // namespace MirelTest
