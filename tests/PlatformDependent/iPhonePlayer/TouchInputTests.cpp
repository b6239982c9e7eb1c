/*
 * Plays platform touch events into the touch layer and checks what comes out: the touch records
 * scripts read, the emulated mouse, and the GUI events made from it. TouchScript owns the
 * platform's touch objects and sends each change through ProcessTouches; its Frame method then
 * runs the input step, after which the results are read. Touches and acceleration live in the
 * phone platform's state, which has to be installed before they are used. Further tests cover that
 * installation and the GUI manager's event queue by itself.
 */
#include "Platform/os/OSTouch.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatform.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "support/LayerWiringTests.h"
#include "support/LogCapture.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

using namespace Mirel;

namespace
{

// The platform counts y from the top and scripts count it from the bottom, so a touch at y 80 is
// read as 480 - 80 = 400.
constexpr int kScreenHeight = 480;

// A scale of 1 makes platform coordinates equal to pixels, so the cases can compare the numbers
// directly.
float TestContentScale()
{
    return 1.0f;
}
int TestScreenHeight()
{
    return kScreenHeight;
}

// Plays platform touch events into the touch layer and closes frames as the
// player does: the end of the previous frame, then the input step.
class TouchScript
{
public:
    // Starts a touch without movement, as its previous and current positions are equal. The id is
    // only this script's key: the layer hands out finger IDs itself, so id 1 becomes finger 0 when
    // it is the first touch.
    void Began(int id, float x, float y, double t = 0.0, int taps = 1)
    {
        std::unique_ptr<OSTouch> touch(new OSTouch());
        touch->x = touch->previousX = x;
        touch->y = touch->previousY = y;
        touch->tapCount = taps;
        // The plain pointer is taken before the move empties the unique_ptr. The object keeps its
        // address, so later events carry the same pointer.
        OSTouch* raw = touch.get();
        m_Live[id] = std::move(touch);
        Send(raw, kOSTouchBegan, t);
    }
    void Moved(int id, float x, float y, double t = 0.0) { Update(id, kOSTouchMoved, x, y, t); }
    // Sends the current position once more, which makes the previous one equal to it, so the event
    // carries no movement.
    void Stationary(int id, double t = 0.0)
    {
        OSTouch& touch = *m_Live.at(id);
        Update(id, kOSTouchStationary, touch.x, touch.y, t);
    }
    // The event is sent while the touch is still in m_Live, so it is also listed among all
    // touches. Only then is the touch moved aside.
    void Ended(int id, float x, float y, double t = 0.0)
    {
        Update(id, kOSTouchEnded, x, y, t);
        m_Ended.push_back(std::move(m_Live.at(id)));
        m_Live.erase(id);
    }
    // The touch disappears without an event of its own.
    void Vanish(int id)
    {
        // The next event no longer lists this touch among all touches, and that is how the layer
        // finds out that it is stale.
        m_Ended.push_back(std::move(m_Live.at(id)));
        m_Live.erase(id);
    }

    // The order matters. The old frame's input is ended and its GUI events are taken away before
    // UpdateTouches makes new ones, so what GUIEvents shows afterwards belongs to this frame
    // alone.
    void Frame()
    {
        GetInputManager().EndFrame();
        m_GUI.TakeQueuedEvents();
        UpdateTouches();
    }

    std::vector<TouchRecord> Touches() const
    {
        // Each index below the reported count must be readable; a failed read is reported here and
        // leaves an empty record in the list.
        std::vector<TouchRecord> touches(GetTouchCount());
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(int(i), touches[i]));
        return touches;
    }
    const std::deque<InputEvent>& GUIEvents() const { return m_GUI.GetQueuedEvents(); }
    GUIManager& GUI() { return m_GUI; }

private:
    // Moves the current position into the previous one before storing the new one, because an
    // event's movement is the difference: began at x 10 and ended at x 15 gives 5. An id that is
    // not live makes at() throw.
    void Update(int id, OSTouchPhase phase, float x, float y, double t)
    {
        OSTouch& touch = *m_Live.at(id);
        touch.previousX = touch.x;
        touch.previousY = touch.y;
        touch.x = x;
        touch.y = y;
        Send(&touch, phase, t);
    }
    // The event names one changed touch but lists every live one. A live touch left out of
    // allTouches would be taken for a vanished one.
    void Send(OSTouch* touch, OSTouchPhase phase, double t)
    {
        touch->phase = phase;
        touch->timestamp = t;
        OSTouchEvent event;
        event.touches.push_back(touch);
        for (const auto& live : m_Live)
            event.allTouches.push_back(live.second.get());
        ProcessTouches(event.touches, event.allTouches);
    }

    std::map<int, std::unique_ptr<OSTouch>> m_Live;
    // Keeps finished touches allocated as long as the script lives, so a new touch can never get
    // the address of an old one.
    std::vector<std::unique_ptr<OSTouch>> m_Ended;
    GUIManager m_GUI;
};

class TouchInputTest : public ::testing::Test
{
protected:
    ScopedLayerState m_PhonePlatform{"phone platform"};
    static void SetUpTestSuite() { RegisterClassesForTest<InputManager>(200); }

    void SetUp() override
    {
        m_Input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
        ASSERT_NE(m_Input, nullptr);
        // Makes this manager the one that GetInputManager returns, which Frame and the mouse cases
        // depend on.
        SetManagerInContext(kInputManagerSlot, m_Input);
        m_Script.reset(new TouchScript());
        SetGUIManager(&m_Script->GUI());
        SetTouchScreenQueries(TestContentScale, TestScreenHeight);
        // Comes last, when the input manager, the GUI manager and the screen queries are in place,
        // so each test starts without touches.
        ResetTouchInput();
    }

    void TearDown() override
    {
        // The GUI manager is part of the script, so it is disconnected before the script is
        // destroyed; otherwise the layer would be left with a pointer to a destroyed object.
        SetGUIManager(nullptr);
        SetTouchScreenQueries(nullptr, nullptr);
        DestroySingleObject(m_Input);
        m_Script.reset();
    }

    InputManager* m_Input = nullptr;
    std::unique_ptr<TouchScript> m_Script;
};

// What scripts should read for one touch. The movement is in script coordinates, so a finger going
// down the screen has a negative deltaY.
struct ExpectedTouch
{
    int fingerId;
    int phase;
    float deltaX, deltaY;
};

// The count is asserted first because the loop indexes both lists by the expected size. A failed
// ASSERT leaves only this function, and the case that called it goes on.
void ExpectTouches(const TouchScript& script, const std::vector<ExpectedTouch>& expected, const char* when)
{
    std::vector<TouchRecord> touches = script.Touches();
    ASSERT_EQ(touches.size(), expected.size()) << when << ": touches scripts see";
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(touches[i].fingerId, expected[i].fingerId) << when << ": finger of touch " << i;
        EXPECT_EQ(touches[i].phase, expected[i].phase) << when << ": phase of touch " << i;
        EXPECT_FLOAT_EQ(touches[i].deltaPosition.x, expected[i].deltaX) << when << ": delta x of touch " << i;
        EXPECT_FLOAT_EQ(touches[i].deltaPosition.y, expected[i].deltaY) << when << ": delta y of touch " << i;
    }
}

struct TouchCase
{
    const char* name;
    std::function<void(TouchScript&)> run;
};

const TouchCase kTouchCases[] = {
    {"began and ended between two frames",
     [](TouchScript& s)
     {
         // Both events arrive before a single frame has run, yet scripts must see both phases.
         // Ended is held back for one frame; without that, a quick tap would never be seen as
         // Began.
         s.Began(1, 10, 20, 1.0);
         s.Ended(1, 15, 20, 1.01);
         s.Frame();
         ExpectTouches(s, {{0, kTouchBegan, 5, 0}}, "first frame shows Began with the movement");
         s.Frame();
         ExpectTouches(s, {{0, kTouchEnded, 0, 0}}, "next frame shows Ended without movement");
         s.Frame();
         ExpectTouches(s, {}, "then the touch is gone");
     }},
    {"began then moved in one frame sums the movement",
     [](TouchScript& s)
     {
         // The steps add up to 10 + 10 = 20 in x and 0 + 5 = 5 in y. The platform's y points down,
         // so scripts read -5.
         s.Began(1, 10, 10);
         s.Moved(1, 20, 10);
         s.Moved(1, 30, 15);
         s.Frame();
         ExpectTouches(s, {{0, kTouchBegan, 20, -5}}, "Began with summed delta, y up");
     }},
    {"stationary then moved is Moved; moved then stationary stays Moved",
     [](TouchScript& s)
     {
         s.Began(1, 10, 10);
         s.Frame();
         // Within one frame Moved wins over Stationary, whichever comes first. Both halves move by
         // 2, from 10 to 12 and then from 12 to 14.
         s.Stationary(1);
         s.Moved(1, 12, 10);
         s.Frame();
         ExpectTouches(s, {{0, kTouchMoved, 2, 0}}, "Stationary + Moved");
         s.Moved(1, 14, 10);
         s.Stationary(1);
         s.Frame();
         ExpectTouches(s, {{0, kTouchMoved, 2, 0}}, "Moved + Stationary");
     }},
    {"a resting touch is Stationary with its last delta time and tap count",
     [](TouchScript& s)
     {
         s.Began(1, 10, 10, 1.0, 2);
         s.Frame();
         // The time between the two events is 1.25 - 1.0 = 0.25. The frame after next gets no
         // event, so the phase becomes Stationary and the movement 0, while the time stays at
         // 0.25.
         s.Moved(1, 11, 10, 1.25);
         s.Frame();
         s.Frame();
         ExpectTouches(s, {{0, kTouchStationary, 0, 0}}, "resting");
         TouchRecord touch;
         ASSERT_TRUE(GetTouch(0, touch));
         EXPECT_FLOAT_EQ(touch.deltaTime, 0.25f) << "delta time of the last update is kept";
         EXPECT_EQ(touch.tapCount, 2) << "tap count is kept";
         EXPECT_FLOAT_EQ(touch.position.x, 11.0f);
         EXPECT_FLOAT_EQ(touch.position.y, float(kScreenHeight - 10)) << "y is flipped to a bottom-left origin";
     }},
    {"a vanished touch is cancelled as stale and simply stops being counted",
     [](TouchScript& s)
     {
         s.Began(1, 10, 10);
         s.Began(2, 50, 50);
         s.Frame();
         LogCapture log;
         s.Vanish(1);
         // The event of the second touch brings the stale one to light. The second moves from 50
         // to 60, hence the 10 below, and it keeps finger ID 1 although finger 0 is gone.
         s.Moved(2, 60, 50);
         ASSERT_EQ(log.Messages().size(), 1u) << "one stale touch, one report";
         EXPECT_EQ(log.Messages()[0].message, "Stale touch detected!");
         EXPECT_EQ(log.Messages()[0].file, "PlatformDependent/iPhonePlayer/iPhoneInputImpl");
         // The file and line passed to the log are compared as well, so a change to either in the
         // layer makes this case fail.
         EXPECT_EQ(log.Messages()[0].line, 235);
         EXPECT_EQ(log.Messages()[0].logType, kLogTypeError);
         EXPECT_EQ(GetActiveTouchCount(), 1) << "the stale touch is no longer active";
         s.Frame();
         ExpectTouches(s, {{1, kTouchMoved, 10, 0}}, "scripts never see the Cancelled phase");
     }},
    {"a seventeenth touch is ignored without a report",
     [](TouchScript& s)
     {
         LogCapture log;
         // Ids 0 to 16 make seventeen touches for sixteen slots. The last one finds no slot, and
         // its later move to x 100 must not reach slot 15, where x stays 15.
         for (int i = 0; i < 17; ++i)
             s.Began(i, float(i), 0);
         s.Moved(16, 100, 100);
         s.Frame();
         EXPECT_EQ(GetTouchCount(), 16) << "16 slots";
         TouchRecord last;
         ASSERT_TRUE(GetTouch(15, last));
         EXPECT_EQ(last.fingerId, 15);
         EXPECT_FLOAT_EQ(last.position.x, 15.0f) << "slot 15 holds the sixteenth touch, not the seventeenth";
         EXPECT_TRUE(log.Messages().empty()) << "overflow is silent";
     }},
    {"a freed finger ID goes to the next new touch",
     [](TouchScript& s)
     {
         s.Began(1, 10, 10);
         s.Began(2, 20, 20);
         s.Frame();
         s.Ended(1, 10, 10);
         // The first of these frames shows the touch as Ended and the second drops it, so finger 0
         // is free when the third touch begins.
         s.Frame();
         s.Frame();
         s.Began(3, 30, 30);
         s.Frame();
         ExpectTouches(s, {{0, kTouchBegan, 0, 0}, {1, kTouchStationary, 0, 0}}, "new touch takes slot 0");
     }},
    {"the emulated mouse follows one finger and its GUI events come in order",
     [](TouchScript& s)
     {
         InputManager& input = GetInputManager();
         s.Began(1, 100, 80, 0.0, 1);
         s.Frame();
         EXPECT_TRUE(input.GetKey(kMouseButton0Key) && input.GetKeyDown(kMouseButton0Key)) << "mouse 0 down";
         EXPECT_FALSE(input.GetKey(kMouseButton0Key + 1)) << "one finger holds only button 0";
         EXPECT_EQ(input.GetMousePosition(), Vector2f(100, kScreenHeight - 80)) << "bottom-left pixels";
         // The new input manager starts with the mouse at (0, 0), so the first touch counts as a
         // movement of (100, 400).
         EXPECT_EQ(input.GetMouseDelta(), Vector3f(100, kScreenHeight - 80, 0)) << "the jump from (0, 0)";
         // A reference to the live queue and not a copy: the next call of Frame changes it, so
         // these events are checked before that.
         const std::deque<InputEvent>& events = s.GUIEvents();
         ASSERT_EQ(events.size(), 2u) << "drag, then down";
         EXPECT_EQ(events[0].type, InputEvent::kMouseDrag) << "button 0 already held when the move is sent";
         EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
         EXPECT_EQ(events[1].button, 0);
         // The same touch has two forms: y is 80 in the GUI event, counted from the top, and 400
         // in the input manager, counted from the bottom.
         EXPECT_EQ(events[1].mousePosition, Vector2f(100, 80)) << "GUI events have a top-left origin";
         EXPECT_FLOAT_EQ(events[1].pressure, 1.0f);
         EXPECT_EQ(events[1].clickCount, 1);

         s.Frame();
         EXPECT_TRUE(s.GUIEvents().empty()) << "a resting finger sends nothing";
         s.Ended(1, 100, 80);
         s.Frame();
         EXPECT_FALSE(input.GetKey(kMouseButton0Key)) << "released at the next input step";
         EXPECT_TRUE(input.GetKeyUp(kMouseButton0Key));
         ASSERT_EQ(s.GUIEvents().size(), 1u);
         EXPECT_EQ(s.GUIEvents()[0].type, InputEvent::kMouseUp);
         EXPECT_EQ(input.GetMousePosition(), Vector2f(100, kScreenHeight - 80)) << "the position stays";
     }},
    {"two and three fingers hold more buttons; the mouse is their centre",
     [](TouchScript& s)
     {
         InputManager& input = GetInputManager();
         s.Began(1, 10, 10);
         s.Began(2, 30, 10);
         s.Frame();
         EXPECT_TRUE(input.GetKey(kMouseButton0Key) && input.GetKey(kMouseButton0Key + 1));
         EXPECT_FALSE(input.GetKey(kMouseButton0Key + 2));
         // The centre lies at x (10 + 30) / 2 = 20. Both fingers are at y 10, which reads as 470
         // from the bottom.
         EXPECT_EQ(input.GetMousePosition(), Vector2f(20, kScreenHeight - 10)) << "centre of two";
         ASSERT_EQ(s.GUIEvents().size(), 3u) << "drag, down 0, down 1";
         EXPECT_EQ(s.GUIEvents()[0].button, 1) << "bit 0 set while button 1 is held";
         EXPECT_EQ(s.GUIEvents()[2].type, InputEvent::kMouseDown);
         EXPECT_EQ(s.GUIEvents()[2].button, 1);
         s.Began(3, 20, 40);
         s.Frame();
         EXPECT_TRUE(input.GetKey(kMouseButton0Key + 2)) << "three fingers hold button 2";
         for (const InputEvent& event : s.GUIEvents())
             EXPECT_NE(event.button, 2) << "button 2 makes no GUI events";
     }},
    {"a new touch far from the last one moves the mouse by the whole jump",
     [](TouchScript& s)
     {
         InputManager& input = GetInputManager();
         // This touch leaves the mouse at (10, 470) after its three frames. The next one lands at
         // (210, 170) in the same coordinates, so the mouse moves by 200 and 170 - 470 = -300.
         s.Began(1, 10, 10);
         s.Ended(1, 10, 10);
         s.Frame();
         s.Frame();
         s.Frame();
         s.Began(2, 210, 310);
         s.Frame();
         EXPECT_EQ(input.GetMouseDelta(), Vector3f(200, -300, 0));
         ASSERT_EQ(s.GUIEvents().size(), 2u);
         EXPECT_EQ(s.GUIEvents()[0].type, InputEvent::kMouseDrag);
         EXPECT_EQ(s.GUIEvents()[0].mousePosition, Vector2f(210, 310));
         EXPECT_EQ(s.GUIEvents()[1].type, InputEvent::kMouseDown);
     }},
};

} // namespace

TEST_F(TouchInputTest, EventSequences)
{
    for (const TouchCase& c : kTouchCases)
    {
        SCOPED_TRACE(c.name);
        // Gives each case a new input manager, a new script and no touches. Test framework calls
        // SetUp before the loop and TearDown after it, so calling them in this order keeps the two
        // paired.
        TearDown();
        SetUp();
        c.run(*m_Script);
    }
}

TEST_F(TouchInputTest, GetTouchPastTheCountLeavesTheRecordAlone)
{
    // With no touches, index 0 is already past the count. The 77 is a marker that would be lost if
    // a failed read wrote to the record.
    TouchRecord record{};
    record.fingerId = 77;
    EXPECT_FALSE(GetTouch(0, record));
    EXPECT_FALSE(GetTouch(-1, record));
    EXPECT_EQ(record.fingerId, 77) << "untouched on failure";
}

TEST_F(TouchInputTest, AccelerationIsKeptUntilReset)
{
    PlayerAccelerometerSample(0.1f, -0.9f, 0.2f, 3.0);
    EXPECT_EQ(GetAcceleration(), Vector3f(0.1f, -0.9f, 0.2f));
    ResetTouchInput();
    EXPECT_EQ(GetAcceleration(), Vector3f(0, 0, 0));
}

// The touches live in the phone platform's state: made by the layer's
// installation, gone after its clean-up. The test executable installs it
// before its first test, as the player does; a second installation, or a
// reset or a use without it, is a wiring fault that ends start-up.
TEST(PhonePlatformState, MadeByTheInstallationGoneAfterTheCleanUpAndInstalledOnlyOnce)
{
    LayerStateOwner* layer = LayerStateOwner::Find("phone platform");
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->IsInstalled());
    // The installation also installs the layer's seams: it runs in a child,
    // which leaves this process's seams as the other tests expect them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends with 0 only if the state was gone after the clean-up, a sample stored after
    // the new installation could be read back, and the second clean-up removed the state again;
    // otherwise it ends with 3. In the threadsafe style the child starts the test program anew and
    // runs this test up to here.
    EXPECT_EXIT(
        {
            CleanupPhonePlatform();
            const bool gone = !layer->IsInstalled();
            InstallPhonePlatform();
            ResetTouchInput();
            StoreAccelerationSample(Vector3f(1.0f, 2.0f, 3.0f));
            const bool kept = GetAcceleration().y == 2.0f;
            CleanupPhonePlatform();
            std::exit(gone && kept && !layer->IsInstalled() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // The listed calls each reach a different part of the platform's state: the touches, the
    // cached language and the network setting.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "phone platform", [] { InstallPhonePlatform(); }, [] { CleanupPhonePlatform(); },
        {
            {"touches", [] { GetTouchCount(); }},
            {"system language", [] { GetSystemLanguage(); }},
            {"reachability", [] { SetInternetReachabilityOverride(1); }},
        });
}

TEST(GUIManagerQueue, MoveReplacesCurrentOnlyIgnoredIsDroppedOthersQueue)
{
    // This manager is not connected with SetGUIManager, so only the calls below can change it.
    GUIManager gui;
    InputEvent move;
    move.type = InputEvent::kMouseMove;
    gui.QueueEvent(move);
    EXPECT_EQ(gui.GetLastEvent().type, InputEvent::kMouseMove);
    EXPECT_TRUE(gui.GetQueuedEvents().empty()) << "moves are not queued";
    // A default event has the ignored type, so it changes neither the last event nor the queue.
    gui.QueueEvent(InputEvent());
    EXPECT_EQ(gui.GetLastEvent().type, InputEvent::kMouseMove) << "type 11 is dropped";
    InputEvent down;
    down.type = InputEvent::kMouseDown;
    // A press becomes the last event and is queued as well, so after three calls the queue holds
    // exactly one entry.
    gui.QueueEvent(down);
    EXPECT_EQ(gui.GetLastEvent().type, InputEvent::kMouseDown);
    EXPECT_EQ(gui.GetQueuedEvents().size(), 1u);
}
