// Automatic GUI layout: constraints on items and stacks, how stacks
// measure and hand out room, scroll stacks, the layout engine's tables,
// and a script laid out through the GUI manager's layout and repaint
// passes and answering taps.

#include "ScriptTestSupport.h"

#include "Runtime/Input/GUIManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "Runtime/Mono/MonoUtility.h"
#include "support/FixtureCall.h"

#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

namespace
{

class GUILayoutTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        SetGUIManager(&m_GUI);
        InstallGUIScriptBridge();
        // The screen manager owns itself once set.
        ScreenManager* screen = new ScreenManager();
        screen->SetSize(150, 100);
        SetScreenManager(screen);
    }
    void TearDown() override
    {
        ScriptTest::TearDown();
        CleanupScreenManager();
        UninstallGUIScriptBridge();
        SetGUIManager(nullptr);
    }

    std::string Recorded(const char* method, std::vector<void*> arguments = {})
    {
        Drain();
        CallFixture(ScriptMethod("Behaviours", "GUILayoutCalls", method, int(arguments.size())),
                    std::string("GUILayoutCalls.") + method, arguments);
        const Events events = Drain();
        EXPECT_EQ(1u, events.size()) << "GUILayoutCalls." << method << " records one outcome";
        return events.empty() ? std::string() : events.back();
    }
    static MonoString* S(const char* text) { return CreateManagedString(text); }

    Events Tap(float x, float y)
    {
        for (int type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            InputEvent event;
            event.type = type;
            event.mousePosition = Vector2f(x, y);
            event.pressure = 1.0f;
            m_GUI.QueueEvent(event);
        }
        m_GUI.ProcessInputEvents();
        return Drain();
    }

    GUIManager m_GUI;
};

TEST_F(GUILayoutTest, ConstraintsAdjustSizesWeightsAndStackFlags)
{
    struct Case
    {
        const char* constraints;
        const char* sizes; // minW maxW stretchW minH maxH stretchH
    };
    // A later weight stretches a fixed width again; a maximum below the
    // minimum pulls the minimum down; spacing and unknown kinds leave items
    // alone.
    const Case items[] = {
        {"", "10 20 1 5 6 0"},     {"0:50", "50 50 0 5 6 0"}, {"0:50 6:1", "50 50 1 5 6 0"},
        {"2:30", "30 30 1 5 6 0"}, {"3:5", "5 5 0 5 6 0"},    {"1:7 7:2", "10 20 1 7 7 2"},
        {"4:9", "10 20 1 9 9 0"},  {"5:3", "10 20 1 3 3 0"},  {"13:4 8:1 99:1", "10 20 1 5 6 0"},
    };
    for (const Case& c : items)
        EXPECT_EQ(c.sizes, Recorded("ItemAfter", {S(c.constraints)})) << c.constraints;

    const Case stacks[] = {
        {"0:1", "True False 0"}, {"2:1", "True False 0"}, {"3:1", "True False 0"},   {"1:1", "False True 0"},
        {"4:1", "False True 0"}, {"5:1", "False True 0"}, {"13:4", "False False 4"}, {"6:1 7:1", "False False 0"},
    };
    for (const Case& c : stacks)
        EXPECT_EQ(c.sizes, Recorded("StackAfter", {S(c.constraints)})) << c.constraints;
}

TEST_F(GUILayoutTest, StacksMeasureTheirChildrenMarginsSpacingAndPadding)
{
    EXPECT_EQ("10 10", Recorded("EmptyStackMeasuresItsPadding"));
    // 20 x 3 + 5 x 2 + 2 x 2 between the outer children; the empty style
    // takes the outer margins as its own, a padded one pads by the larger
    // of padding and margin.
    EXPECT_EQ("74 74 2 2; 74 80 0 0", Recorded("RowOfThree"));
    EXPECT_EQ("53 0,0,20,0 20,0,10,0 33,0,20,0", Recorded("SpaceKeepsTheMargins")) << "a space keeps both margins";
    // A column: the widest child less the shared margins; heights summed
    // with the larger of two facing margins, the spare 26 to the stretching
    // child.
    EXPECT_EQ("44 24 0,0,100,10 2,14,96,36", Recorded("ColumnHeights"));
}

TEST_F(GUILayoutTest, SpareRoomGoesByWeightAndPositionsRoundHalfToEven)
{
    // At 140 every child has its maximum and the 80 left go 1 : 3; at 45
    // all three sit at the same fraction between minimum and maximum.
    EXPECT_EQ("0,0,20,0 20,0,40,0 60,0,80,0 / 0,0,15,0 15,0,15,0 30,0,15,0", Recorded("SpareWidthByWeight"));
    EXPECT_EQ("0,0,2,0 2,0,1,0 4,0,4,0", Recorded("PositionsRoundHalfToEven"));
}

TEST_F(GUILayoutTest, AScrollStackAsksForLittleAndScrollsWhatDoesNotFit)
{
    EXPECT_EQ("32 100 True 100 50", Recorded("ScrollStack", {S("")}));
    EXPECT_EQ("60 100 True 100 50", Recorded("ScrollStack", {S("2:60")})) << "its own minimum holds";
}

TEST_F(GUILayoutTest, TheEngineKeepsScriptsAndWindowsApartAndSpacesNarrow)
{
    EXPECT_EQ("True True True", Recorded("SeparateTables"));
    EXPECT_EQ("False", Recorded("SpaceStyleStaysNarrow"));
}

TEST_F(GUILayoutTest, RepaintReusesTheLayoutRootWithinTheScreenAndTapsReachTheLaidOutButton)
{
    AddScript(*NewGameObject("layout"), Script("GUILayoutProbe"));
    Drain();
    m_GUI.Repaint();
    // The label keeps its fixed 80; the row is cut to the 150-wide screen.
    EXPECT_EQ(Drain(), (Events{"0,0,80,30 0,34,100,30 104,34,60,30 root 150x64 same root True same ids True"}));
    EXPECT_EQ(Tap(50, 49), (Events{"button"}));
    EXPECT_EQ(Tap(50, 15), (Events{})) << "on the label";
    EXPECT_EQ(Tap(120, 49), (Events{"toggle True"}));
}

} // namespace
} // namespace MirelTest
