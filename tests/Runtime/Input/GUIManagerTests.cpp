// The GUI manager's dispatch of input and Repaint events to GUI handlers in
// depth order, with the in-game windows at their place, and the control-ID
// lists.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/IDList.h"
#include "tests/support/RecordingGUIScriptBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Mirel;

// Minimal concrete Behaviour that owns a list node for the manager to link. The fixture links it
// by hand through Add(), so a test controls the order of registration.
class GUITestBehaviour : public Behaviour
{
    MIREL_DECLARE_OBJECT(GUITestBehaviour, Behaviour, 170)
    GUITestBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
        , guiNode(this)
    {
    }
    void AddToManager() override {}
    // Unlinks the node, so the manager's list keeps no entry for a behaviour that has been taken
    // out.
    void RemoveFromManager() override { guiNode.RemoveFromList(); }
    ListNode<Behaviour> guiNode;
};

class GUIManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registration lasts for the whole process. Skipping it once the class ID resolves lets
        // the suite run repeatedly in one process without registering the classes twice.
        if (!Object::ClassIDToRTTI(GUITestBehaviour::kClassID))
        {
            // Base classes are registered before the class derived from them, and initialization
            // follows once the three are known.
            RegisterClassStartup<Component>();
            RegisterClassStartup<Behaviour>();
            RegisterClassStartup<GUITestBehaviour>();
            Object::InitializeAllClasses();
        }
    }
    void SetUp() override { SetGUIManager(&m_GUI); }
    void TearDown() override
    {
        // The behaviours go while m_GUI still exists and is the global manager, because their
        // nodes are linked into its lists. Null entries were already destroyed by Destroy().
        for (GUITestBehaviour* behaviour : m_Behaviours)
            if (behaviour)
                DestroySingleObject(behaviour);
        SetGUIManager(nullptr);
    }

    // The bridge, not the behaviour, holds the name, depth and layout flag, keyed by instance ID.
    // The fixture keeps ownership of the returned pointer.
    GUITestBehaviour* Add(const std::string& name, int depth, bool useLayout = true)
    {
        GUITestBehaviour* behaviour = static_cast<GUITestBehaviour*>(Object::Produce(GUITestBehaviour::kClassID));
        RecordingGUIScriptBridge::Script& script = m_Bridge.scripts[behaviour->GetInstanceID()];
        script.name = name;
        script.depth = depth;
        script.useLayout = useLayout;
        m_GUI.AddGUIScript(behaviour->guiNode);
        m_Behaviours.push_back(behaviour);
        return behaviour;
    }
    RecordingGUIScriptBridge::Script& ScriptOf(GUITestBehaviour* behaviour)
    {
        return m_Bridge.scripts[behaviour->GetInstanceID()];
    }
    void Destroy(GUITestBehaviour* behaviour)
    {
        // The entry is set to null before the object dies, so TearDown cannot destroy it a second
        // time. The script record stays in the bridge, so Dispatched() still knows its name.
        std::replace(m_Behaviours.begin(), m_Behaviours.end(), behaviour, static_cast<GUITestBehaviour*>(nullptr));
        DestroySingleObject(behaviour);
    }

    static InputEvent Event(int type, float x = 0.0f, float y = 0.0f)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        return event;
    }

    // The calls after the layout pass (layout calls carry no type).
    std::vector<std::string> Dispatched()
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_Bridge.calls)
        {
            // A layout call is recorded as the bare script name, such as "a", while a dispatched
            // one has a suffix, such as "a:1+windows". Comparing whole strings with the known
            // names therefore drops only the layout calls.
            bool layoutCall = false;
            for (auto& [id, script] : m_Bridge.scripts)
                layoutCall |= call == script.name;
            if (!layoutCall)
                calls.push_back(call);
        }
        // Clearing the record makes the next call return only what happened since this one, so
        // input and Repaint can be checked separately.
        m_Bridge.calls.clear();
        return calls;
    }

    GUIManager m_GUI;
    RecordingGUIScriptBridge m_Bridge;
    // Owned by the fixture; a null entry marks a behaviour that a test destroyed early.
    std::vector<GUITestBehaviour*> m_Behaviours;
};

typedef std::vector<std::string> Calls;

TEST_F(GUIManagerTest, InputGoesFrontToBackAndRepaintBackToFrontWithTheWindowsAtTheirPlace)
{
    // Added out of depth order, so the expected sequences can come only from sorting. The number
    // after the colon is the event type: 0 mouse down, 1 mouse up, 4 key down, 7 Repaint.
    Add("d4", 4);
    Add("dm1", -1);
    Add("d3", 3);
    m_GUI.QueueEvent(Event(InputEvent::kMouseDown, 5, 6));
    m_GUI.ProcessInputEvents();
    // The windows sit between depths -1 and 3. As nobody used the mouse down, the pass ends by
    // resetting the keyboard control.
    EXPECT_EQ(Dispatched(), (Calls{"dm1:0", "windows:0", "d3:0+windows", "d4:0", "SetKeyboardControl(0)"}));
    m_GUI.Repaint();
    EXPECT_EQ(Dispatched(), (Calls{"windows:7", "d4:7", "d3:7+windows", "dm1:7"}))
        << "the windows draw after the behaviour just behind them";
}

TEST_F(GUIManagerTest, AtDepthZeroTheWindowsAreInFrontOfTheBackmostOnly)
{
    // Equal depths keep the order of registration for input, so a is in front of b, and Repaint
    // reverses it. The windows come just before the last behaviour even though no depth is above
    // 0.
    Add("a", 0);
    Add("b", 0);
    m_GUI.QueueEvent(Event(InputEvent::kMouseUp));
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Dispatched(), (Calls{"a:1", "windows:1", "b:1+windows"}));
    m_GUI.Repaint();
    EXPECT_EQ(Dispatched(), (Calls{"windows:7", "b:7+windows", "a:7"}));
}

TEST_F(GUIManagerTest, BehavioursWithoutLayoutComeFirstAndTheirUseStopsNobody)
{
    Add("layout", -5);
    GUITestBehaviour* immediate = Add("immediate", -10, false);
    // Returning true reports the event as used. In the sorted dispatch that would end the pass,
    // but here the layout behaviour still receives the mouse up.
    ScriptOf(immediate).onGUI = [](RecordingGUIScriptBridge::Call& call)
    {
        EXPECT_FALSE(call.useLayout);
        return true;
    };
    m_GUI.QueueEvent(Event(InputEvent::kMouseUp));
    m_GUI.ProcessInputEvents();
    // Reads the raw record, because Dispatched() would remove the bare "layout" entry that shows
    // where the layout pass runs.
    EXPECT_EQ(m_Bridge.calls, (Calls{"immediate:1", "layout", "windows:1", "layout:1+windows"}))
        << "the immediate pass, then the layout pass, then the sorted dispatch";
}

TEST_F(GUIManagerTest, WithoutLayoutBehavioursTheWindowsNeverGetTheEvent)
{
    Add("immediate", 1, false);
    m_GUI.QueueEvent(Event(InputEvent::kMouseDown));
    m_GUI.ProcessInputEvents();
    m_GUI.Repaint();
    // An unused mouse down reaches neither the windows nor the keyboard control reset here, since
    // no behaviour takes part in the sorted dispatch.
    EXPECT_EQ(Dispatched(), (Calls{"immediate:0", "immediate:7"}));
}

TEST_F(GUIManagerTest, AUsedMouseDownStopsTheDispatchAndSetsMouseUsedUntilTheRepaint)
{
    GUITestBehaviour* front = Add("front", -1);
    Add("back", 2);
    // Only the mouse down is used, so the later Repaint runs with a handler that returns false.
    ScriptOf(front).onGUI = [](RecordingGUIScriptBridge::Call& call)
    { return call.event.type == InputEvent::kMouseDown; };
    m_GUI.QueueEvent(Event(InputEvent::kMouseDown));
    m_GUI.ProcessInputEvents();
    // Neither the windows nor the behaviour at depth 2 is called after the front one used the
    // event.
    EXPECT_EQ(Dispatched(), (Calls{"front:0"})) << "no keyboard control reset for a used mouse down";
    EXPECT_TRUE(m_GUI.mouseUsed);
    m_GUI.Repaint();
    EXPECT_FALSE(m_GUI.mouseUsed) << "the Repaint pass starts with mouse-used cleared";
}

TEST_F(GUIManagerTest, ATabKeyDownSearchesAndShiftReversesTheDirection)
{
    Add("a", 1);
    InputEvent tab = Event(InputEvent::kKeyDown);
    tab.keyCode = 9;
    tab.modifiers = 1;
    // Both events are queued before processing, so this also checks that they run in queue order,
    // each with its own begin and end of the search. The one with modifier 1 ends with -1, the one
    // without modifiers with 1.
    m_GUI.QueueEvent(tab);
    InputEvent backTab = Event(InputEvent::kKeyDown);
    backTab.keyCode = 25;
    m_GUI.QueueEvent(backTab);
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Dispatched(), (Calls{"BeginTabControlSearch", "windows:4", "a:4+windows", "EndTabControlSearch(-1)",
                                   "BeginTabControlSearch", "windows:4", "a:4+windows", "EndTabControlSearch(1)"}));
}

TEST_F(GUIManagerTest, MouseUsedIsWritableOnlyDuringTheRepaintPass)
{
    GUITestBehaviour* a = Add("a", 1);
    bool setDuringInput = false;
    ScriptOf(a).onGUI = [&](RecordingGUIScriptBridge::Call& call)
    {
        if (call.event.type == InputEvent::kMouseUp || call.event.type == InputEvent::kRepaint)
            m_GUI.SetMouseUsed(true);
        // Sampled right after the write, so the check shows that the setter itself was ignored,
        // whatever the end of the pass does to the flag.
        if (call.event.type == InputEvent::kMouseUp)
            setDuringInput = m_GUI.mouseUsed;
        return false;
    };
    m_GUI.QueueEvent(Event(InputEvent::kMouseUp));
    m_GUI.ProcessInputEvents();
    EXPECT_FALSE(setDuringInput);
    m_GUI.Repaint();
    EXPECT_TRUE(m_GUI.mouseUsed);
}

TEST_F(GUIManagerTest, AMouseMoveOnlyMovesTheRepaintPosition)
{
    GUITestBehaviour* a = Add("a", 1);
    Vector2f repainted;
    ScriptOf(a).onGUI = [&](RecordingGUIScriptBridge::Call& call)
    {
        repainted = call.event.mousePosition;
        return false;
    };
    m_GUI.QueueEvent(Event(InputEvent::kMouseMove, 30, 40));
    // Neither event enters the queue, and the ignored one must not replace the position (30, 40)
    // with its own (1, 1).
    m_GUI.QueueEvent(Event(InputEvent::kIgnore, 1, 1));
    EXPECT_TRUE(m_GUI.GetQueuedEvents().empty());
    m_GUI.ProcessInputEvents();
    EXPECT_TRUE(Dispatched().empty());
    m_GUI.Repaint();
    EXPECT_EQ(Dispatched(), (Calls{"windows:7", "a:7+windows"}));
    EXPECT_EQ(repainted.x, 30.0f);
    EXPECT_EQ(repainted.y, 40.0f);
}

TEST_F(GUIManagerTest, ABehaviourDestroyedDuringTheDispatchIsSkipped)
{
    GUITestBehaviour* first = Add("first", -1);
    GUITestBehaviour* second = Add("second", 2);
    ScriptOf(first).onGUI = [&](RecordingGUIScriptBridge::Call& call)
    {
        // The null check keeps a repeated call from destroying the same object twice; second is
        // captured by reference, so the handler sees its own reset.
        if (call.event.type == InputEvent::kMouseUp && second)
        {
            Destroy(second);
            second = nullptr;
        }
        return false;
    };
    m_GUI.QueueEvent(Event(InputEvent::kMouseUp));
    m_GUI.ProcessInputEvents();
    // The windows still get the event at their place, but no entry for second follows, although it
    // was linked when processing began.
    EXPECT_EQ(Dispatched(), (Calls{"first:1", "windows:1"}));
}

TEST_F(GUIManagerTest, KeyboardControlGoesToTheFrontmostWhenItsHolderIsNotDrawn)
{
    GUITestBehaviour* back = Add("back", 5);
    GUITestBehaviour* front = Add("front", -2);
    // An ID that belongs to none of the added behaviours, standing for a holder that is not drawn.
    m_GUI.keyboardControlBehaviour = 123456;
    m_GUI.Repaint();
    EXPECT_EQ(m_GUI.keyboardControlBehaviour, front->GetInstanceID());
    m_GUI.keyboardControlBehaviour = back->GetInstanceID();
    m_GUI.Repaint();
    EXPECT_EQ(m_GUI.keyboardControlBehaviour, back->GetInstanceID()) << "a drawn holder keeps it";
    // Repaint runs from depth 5 to depth -2, so the front behaviour is called last even while the
    // back one holds the keyboard control.
    EXPECT_EQ(m_GUI.currentBehaviour, front->GetInstanceID()) << "the last behaviour called";
}

TEST_F(GUIManagerTest, AnEmptyBehaviourListDiscardsTheEventAndClearsMouseUsed)
{
    // Set by hand, so that the false below proves a reset and not just the initial value.
    m_GUI.mouseUsed = true;
    m_GUI.QueueEvent(Event(InputEvent::kMouseDown));
    m_GUI.ProcessInputEvents();
    EXPECT_FALSE(m_GUI.mouseUsed);
    EXPECT_TRUE(m_Bridge.calls.empty());
}

TEST(IDList, TheSameHintsInTheSameOrderGetTheSameIDs)
{
    IDList list;
    // The counter is shared beyond this list, so the expected IDs are relative to its value at the
    // start.
    const int first = PeekNextControlID();
    const int a = list.CalculateNextFromHintList(100);
    const int b = list.CalculateNextFromHintList(200);
    // The first entry with hint 100 already lies before the cursor, so the repeated hint gets an
    // entry and an ID of its own.
    const int a2 = list.CalculateNextFromHintList(100);
    EXPECT_EQ((std::vector<int>{a, b, a2}), (std::vector<int>{first, first + 1, first + 2}))
        << "three new IDs from the counter";
    // Only the cursor goes back; the entries stay. Three matches in the same order then move it
    // from 0 to 3.
    list.ResetIdx();
    EXPECT_EQ(list.CalculateNextFromHintList(100), a);
    EXPECT_EQ(list.CalculateNextFromHintList(200), b);
    EXPECT_EQ(list.CalculateNextFromHintList(100), a2);
    EXPECT_EQ(list.GetIdx(), 3u);

    // A hint that is only before the cursor appends a new entry.
    const int b2 = list.CalculateNextFromHintList(200);
    EXPECT_EQ(b2, first + 3);
    EXPECT_EQ(list.GetEntries().size(), 4u);

    // Skipping moves the cursor onto the entry, not past it; an unknown ID
    // leaves it.
    list.ResetIdx();
    // The entries now have the hints 100, 200, 100, 200, and a2 belongs to the one at index 2.
    list.SkipToControlID(a2);
    EXPECT_EQ(list.GetIdx(), 2u);
    list.SkipToControlID(99999);
    EXPECT_EQ(list.GetIdx(), 2u);
    list.SkipToControlID(a);
    EXPECT_EQ(list.GetIdx(), 2u) << "only entries from the cursor on are searched";
}

TEST(IDList, OnlyExistingListsCountAsLive)
{
    std::unique_ptr<IDList> list(new IDList());
    const IDList* address = list.get();
    EXPECT_TRUE(IDList::IsLive(address));
    EXPECT_TRUE(IDList::IsLive(&GetInGameWindowsIDList()));
    list.reset();
    // The address is dangling by now, so the answer has to come from a record of existing lists,
    // without reading through the pointer.
    EXPECT_FALSE(IDList::IsLive(address));
    EXPECT_FALSE(IDList::IsLive(nullptr));
}

TEST(InputEventRecord, CopiesOwnTheirStringAndKeepEveryField)
{
    InputEvent event;
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    event.type = InputEvent::kKeyDown;
    event.keyCode = 25;
    event.character = 'x';
    // Allocated with new[] because the event takes ownership; the four elements are three
    // characters and the terminator.
    event.eventString = new char[4]{'a', 'b', 'c', 0};
    InputEvent copy(event);
    EXPECT_NE(copy.eventString, event.eventString);
    EXPECT_STREQ(copy.eventString, "abc");
    EXPECT_EQ(copy.keyCode, 25);
    EXPECT_EQ(copy.character, 'x');
    InputEvent assigned;
    assigned = copy;
    const InputEvent& self = assigned;
    // Assigning through a reference to itself must keep the string: freeing the old buffer before
    // copying would lose the source.
    assigned = self;
    EXPECT_STREQ(assigned.eventString, "abc");
}

} // namespace
