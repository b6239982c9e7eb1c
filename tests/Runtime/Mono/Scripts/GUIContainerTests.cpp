// Groups, scroll views and windows driven by events put in the GUI manager's
// queue: clipping and scrolling, the scroll wheel and ScrollTo, and windows
// that are focused, reordered, dropped and dragged.

#include "GUIProbeTest.h"

#include "Runtime/Math/Rectf.h"
#include "support/ScriptLogCapture.h"

#include <limits>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

namespace
{

// Probes with groups, scroll views and windows get queued input and repaints, and the positions
// and events they record are compared in order. One call of the manager runs a layout pass before
// the pass for the event itself, so many expectations come in pairs. State kept by the GUI, such
// as a scrolled position or a dragged place, shows at the next layout pass; that is why a test
// often acts, ignores or checks that result, and repaints again. The probes' inputs are static
// script fields, set after the probe is added and before the pass that reads them.
class GUIContainerTest : public GUIProbeTest
{
protected:
    void SetScroll(float x, float y) { SetStatic("GUIScrollViewProbe", "scroll", Vector2f(x, y)); }
    void SetWindowFlag(const char* field, bool value)
    {
        // A managed bool field takes one byte, and SetStatic hands over the address of the value,
        // so the type has to be of that size.
        const uint8_t flag = value ? 1 : 0;
        SetStatic("GUIWindowProbe", field, flag);
    }
    static std::vector<std::string> Messages(const ScriptLogCapture& log)
    {
        std::vector<std::string> messages;
        for (const ScriptLogCapture::Entry& entry : log.Entries())
        {
            // The test has no font for the texts the styles draw.
            if (entry.message.find("default font") == std::string::npos)
                messages.push_back(entry.message.substr(0, entry.message.find('\n')));
        }
        return messages;
    }
};

TEST_F(GUIContainerTest, ScrollbarsShowWhereTheContentOverhangsAndClampTheScrollPosition)
{
    struct Case
    {
        const char* probe;
        const char* repaint;
    };
    // The view is 200 by 200 and a bar takes 15 of it. With both bars the far ends are 300 - 185 =
    // 115 and 190 - 185 = 5.
    const Case cases[] = {
        {"small", "Repaint 0 0"},  // no bar: (0, 0) whatever was passed
        {"wide", "Repaint 100 0"}, // a horizontal bar only: 300 - 200
        // The horizontal bar leaves 185 of height for 190: a vertical bar
        // too, which leaves 185 of width.
        {"wide and tall", "Repaint 115 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.probe);
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUIScrollViewProbe"));
        SetScroll(500, 500);
        Drain();
        // 500 lies beyond the end in all three cases. The layout pass leaves it alone; the
        // clamping shows in the repaint pass.
        EXPECT_EQ(Repaint(), (Events{"Layout 500 500", c.repaint})) << "the layout pass returns what was passed";
        DestroyGameObject(probe);
    }
}

TEST_F(GUIContainerTest, BadScrollViewInputIsClampedToANumberWithoutHangingOrThrowing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* probe;
        float scrollX, scrollY;
        Events repaints;
    };
    // The far end of the billion is 999999800, but floats of that size are 64 apart, and 999999808
    // is the nearest one. One million lies well inside the content and comes back unchanged.
    const Case cases[] = {
        // A billion pixels of content: the bar clamps at its far end (a
        // billion less the 200 that show, as a float), the view is drawn
        // from the position like any other.
        {"billion", 500, 2e9f, {"Layout 500 2000000000", "Repaint 0 999999808"}},
        {"billion", 0, 1e6f, {"Layout 0 1000000", "Repaint 0 1000000"}},
        // A NaN position is the start, in every pass.
        {"tall", nan, nan, {"Layout 0 0", "Repaint 0 0"}},
        {"billion", nan, 300, {"Layout 0 300", "Repaint 0 300"}},
        // Negative sizes: no content to scroll; no area to show it in (the
        // position stays, within the content).
        {"negative", 40, 40, {"Layout 40 40", "Repaint 0 0"}},
        {"negative area", 40, 40, {"Layout 40 40", "Repaint 40 40"}},
    };
    for (const Case& c : cases)
    {
        // The same probe name appears in several cases, so the trace adds the position to tell
        // them apart.
        SCOPED_TRACE(std::string(c.probe) + " at " + std::to_string(c.scrollX) + ", " + std::to_string(c.scrollY));
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUIScrollViewProbe"));
        SetScroll(c.scrollX, c.scrollY);
        Drain();
        EXPECT_EQ(Repaint(), c.repaints);
        DestroyGameObject(probe);
    }
}

TEST_F(GUIContainerTest, TheLayoutPassTakesTheSixIDsTheScrollbarsTakeLater)
{
    Probe("GUIScrollViewProbe", "ids");
    SetScroll(0, 0);
    // If the layout pass took a different number of IDs, those after the view would shift between
    // the passes. The second round checks that they also hold from one repaint to the next.
    EXPECT_EQ(Repaint(), (Events{"Layout 0 0", "Repaint 0 0 same ids True"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 0 0", "Repaint 0 0 same ids True"}));
}

TEST_F(GUIContainerTest, TheWheelScrollsTwentyPixelsANotchAtTheNextPassClampedByTheBar)
{
    Probe("GUIScrollViewProbe", "tall");
    SetScroll(0, 0);
    // Three notches are 60 pixels, but the pass that receives the wheel still returns the old
    // position.
    EXPECT_EQ(Wheel(50, 50, 0, 3), (Events{"Layout 0 0", "ScrollWheel 0 0"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 0 60", "Repaint 0 60"})) << "the kept position replaces the passed one";
    EXPECT_EQ(Wheel(300, 300, 0, 3), (Events{"Layout 0 60", "ScrollWheel 0 60"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 0 60", "Repaint 0 60"})) << "a turn outside the view";
    // 100 notches add 2000 to the 60 already there. The layout pass returns the raw 2060, and the
    // bar in the repaint pass brings it down to 800.
    Wheel(50, 50, 0, 100);
    EXPECT_EQ(Repaint(), (Events{"Layout 0 2060", "Repaint 0 800"})) << "at most 1000 - 200";
}

TEST_F(GUIContainerTest, ScrollToScrollsByExactlyTheOverhang)
{
    // The view is at (10, 20) scrolled down by 100: 185 of its height shows
    // (less the horizontal bar's room), so content 100..285.
    Probe("GUIScrollViewProbe", "scroll to");
    SetScroll(0, 100);
    SetStatic("GUIScrollViewProbe", "scrollTarget", Rectf(0, 270, 50, 30));
    // The request is made during this repaint, too late for the position it returns; the move
    // shows in the next one.
    EXPECT_EQ(Repaint(), (Events{"Layout 0 100", "Repaint 0 100"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 0 115", "Repaint 0 115"})) << "the bottom 300 was 15 below 285";
    SetStatic("GUIScrollViewProbe", "scrollTarget", Rectf(0, 40, 50, 30));
    // This repaint makes the new request, and its own events still hold the old position. The
    // target's top at 40 lies above the visible 115, so the view goes up to it.
    Repaint();
    EXPECT_EQ(Repaint(), (Events{"Layout 0 40", "Repaint 0 40"})) << "up to the top 40";
}

TEST_F(GUIContainerTest, MovingTheKeyboardFocusScrollsTheNewlyFocusedControlIntoItsView)
{
    // Rows 100 apart, 30 high, in a view of which 185 of the height shows
    // (as in the ScrollTo case): the fourth row's bottom at 330 shows once
    // the view scrolls by 145.
    Probe("GUIScrollViewProbe", "focus");
    SetScroll(0, 0);
    Repaint();
    InputEvent key;
    key.type = InputEvent::kKeyDown;
    key.keyCode = 'x';
    m_GUI.QueueEvent(key);
    m_GUI.ProcessInputEvents();
    // The focus moves inside the key event, after its layout pass, so both passes still return 0
    // and the scroll waits for the repaint below.
    EXPECT_EQ(Drain(), (Events{"Layout 0 0", "focus on row 3", "KeyDown 0 0"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 0 145", "Repaint 0 145"}));
}

TEST_F(GUIContainerTest, AGroupMovesItsControlsAndClipsThem)
{
    // Clicks are given in screen coordinates, while the button is placed relative to the group.
    Probe("GUIGroupProbe", "button");
    EXPECT_EQ(Click(120, 120, 120, 120), (Events{"pressed"})) << "the button's corner is the group's";
    EXPECT_EQ(Click(170, 170, 170, 170), (Events{})) << "the button reaches past the group but is cut there";
}

TEST_F(GUIContainerTest, UnbalancedEndsAndScrollToWithoutAViewAreReported)
{
    // The capture is in place before the repaint. The two exceptions are caught in the script and
    // recorded as events, whereas the clip stack's complaints go to the log, so both are checked.
    ScriptLogCapture log;
    Probe("GUIGroupProbe", "unbalanced");
    EXPECT_EQ(Repaint(), (Events{"InvalidOperationException: EndScrollView without a matching BeginScrollView",
                                 "NullReferenceException: ScrollTo needs an open scroll view"}));
    EXPECT_EQ(Messages(log),
              (std::vector<std::string>{"Invalid GUIClip stack popping",
                                        "GUI Error: You are pushing more GUIClips than you are popping. Make sure "
                                        "they are balanced (type:7)"}));
}

TEST_F(GUIContainerTest, AMouseDownOnOverlappingWindowsFocusesTheFrontOneAndBringsItToTheFront)
{
    Probe("GUIWindowProbe", "overlap");
    SetWindowFlag("withThird", false);
    // Windows repaint back to front, so the last name in the list is the window in front.
    EXPECT_EQ(Repaint(), (Events{"w2 Repaint", "w1 Repaint"})) << "a new window goes behind";
    SetWindowFlag("bringTwoToFront", true);
    // The request takes effect during this repaint; the order is checked in the one after it.
    Repaint();
    EXPECT_EQ(Repaint(), (Events{"w1 Repaint", "w2 Repaint"}));
    EXPECT_EQ(Press(75, 75), (Events{"w2 MouseDown"})) << "the overlap goes to the window in front";
    EXPECT_EQ(Repaint(), (Events{"w1 Repaint", "w2 Repaint"}));
    // This point lies on the first window only, so the press reaches it although the second is in
    // front.
    EXPECT_EQ(Press(20, 20), (Events{"w1 MouseDown"}));
    EXPECT_EQ(Repaint(), (Events{"w2 Repaint", "w1 Repaint"})) << "the window hit comes to the front";
    EXPECT_EQ(Release(20, 20), (Events{"w1 MouseUp"}));
}

TEST_F(GUIContainerTest, AWindowLeftOutOfALayoutPassDisappears)
{
    ScriptLogCapture log;
    Probe("GUIWindowProbe", "overlap");
    SetWindowFlag("withThird", true);
    EXPECT_EQ(Repaint(), (Events{"w3 Repaint", "w2 Repaint", "w1 Repaint"}));
    SetWindowFlag("withThird", false);
    EXPECT_EQ(Repaint(), (Events{"w2 Repaint", "w1 Repaint"}));
    SetWindowFlag("bringThreeToFront", true);
    // The third window is already gone, so the request changes nothing in the order and leaves one
    // message.
    EXPECT_EQ(Repaint(), (Events{"w2 Repaint", "w1 Repaint"}));
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"There is no GUI window with the ID 3"}));
}

TEST_F(GUIContainerTest, DraggingFollowsTheMouseExactlyAndOverridesTheNextDeclarationOnce)
{
    Probe("GUIWindowProbe", "drag fixed");
    Repaint();
    // The press is 40 in from the window's corner at 10 10, and the window keeps that distance: at
    // 80 70 its corner belongs at 40 30. The drag's own layout pass still records the old place.
    EXPECT_EQ(Press(50, 50), (Events{"Layout 10 10 100 100"})) << "the window used the press";
    EXPECT_EQ(Drag(80, 70), (Events{"Layout 10 10 100 100"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 40 30 100 100", "Repaint 10 10 100 100"}))
        << "the declaration after the drag gets the dragged place, the one after it its own again";
    Release(80, 70);
    // The first drag probe has to go before the second one declares its window.
    DestroyGameObject(m_GameObjects.back());

    Probe("GUIWindowProbe", "drag");
    SetStatic("GUIWindowProbe", "stored", Rectf(10, 10, 100, 100));
    Repaint();
    // Held 5 in from the corner, the window goes to 11 12.5 for the mouse at 16 17.5, and to 111
    // 212.5 at 116 217.5. Each place shows in the layout pass of the following event.
    Press(15, 15);
    Drag(16, 17.5f);
    EXPECT_EQ(Drag(116, 217.5f), (Events{"Layout 11 12.5 100 100"}));
    EXPECT_EQ(Release(116, 217.5f), (Events{"Layout 111 212.5 100 100"}));
    EXPECT_EQ(Repaint(), (Events{"Layout 111 212.5 100 100", "Repaint 111 212.5 100 100"}))
        << "the script kept what came back";
    // 50 50 was inside the window where it began but lies outside it now, so this drag moves
    // nothing.
    Press(50, 50);
    Drag(60, 60);
    Release(60, 60);
    EXPECT_EQ(Repaint(), (Events{"Layout 111 212.5 100 100", "Repaint 111 212.5 100 100"}))
        << "the old place is no handle any more";
}

TEST_F(GUIContainerTest, AWindowsControlsAreLaidOutInTheWindow)
{
    Probe("GUIWindowProbe", "layout");
    Repaint();
    // The three clicks are on the button, below it in y and to the right of it; only the first one
    // fires.
    EXPECT_EQ(Click(150, 30, 150, 30), (Events{"w1 button"})) << "the button spans the window's top 30 pixels";
    EXPECT_EQ(Click(150, 50, 150, 50), (Events{}));
    EXPECT_EQ(Click(250, 30, 250, 30), (Events{}));
}

TEST_F(GUIContainerTest, AWindowWithTheEmptyStyleStillRunsItsFunction)
{
    Probe("GUIWindowProbe", "no frame");
    EXPECT_EQ(Repaint(), (Events{"w1 Repaint"}));
    // The window takes input as well, though its style draws no frame.
    EXPECT_EQ(Press(50, 50), (Events{"w1 MouseDown"}));
}

TEST_F(GUIContainerTest, AThrowingWindowFunctionLeavesNoWindowCurrentAndDragWindowOutsideIsAnError)
{
    ScriptLogCapture log;
    Probe("GUIWindowProbe", "throws");
    Repaint();
    EXPECT_EQ(Press(50, 50), (Events{"focus flag True"}));
    // The throwing probe stays alive while the second is added, and one capture spans both, so the
    // order of the messages matters: the throw first, then the two refused drags.
    Probe("GUIWindowProbe", "outside");
    Repaint();
    const std::vector<std::string> messages = Messages(log);
    // Fatal on a mismatch, since the lines below index up to the third message.
    ASSERT_EQ(3u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("thrown in a window"));
    EXPECT_EQ("GUI.DragWindow can only be called inside a window function", messages[1])
        << "after the throw no window is current";
    EXPECT_EQ("GUI.DragWindow can only be called inside a window function", messages[2]);
}

} // namespace
} // namespace MirelTest
