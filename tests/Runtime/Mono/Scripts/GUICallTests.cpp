// The immediate-mode GUI as scripts meet it: OnGUI handlers in depth order
// through the GUI manager, the event and its key descriptions and filter,
// the clip stack's managed conversions, content hashes, the copy buffer and
// control-ID lists handed back without a live record.

#include "ScriptTestSupport.h"

#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "Runtime/Mono/MonoUtility.h"
#include "support/FixtureCall.h"
#include "support/ScriptLogCapture.h"

#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

namespace
{

// Script OnGUI handlers run here through a GUI manager, and GUICalls methods are called one at a
// time; the strings the scripts record are compared with literal outcomes. Handler tests add probe
// scripts, drain what was recorded so far, queue input, let the manager process it or repaint, and
// drain again, so an expectation covers only its own step. Recorded does the same for a single
// call. Scripts and tests share one manager, m_GUI, which the global pointer names from set-up to
// tear-down.
class GUICallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        SetGUIManager(&m_GUI);
        InstallGUIScriptBridge();
    }
    // The base fixture is torn down while the bridge and the GUI manager are still in place. The
    // global pointer is cleared last, before the member it points to is destroyed with the
    // fixture.
    void TearDown() override
    {
        ScriptTest::TearDown();
        UninstallGUIScriptBridge();
        SetGUIManager(nullptr);
    }

    // The number of arguments selects the method. As Mono's invoke expects, a value type is passed
    // as the address of the value and a string as the MonoString itself.
    std::string Recorded(const char* method, std::vector<void*> arguments)
    {
        // Leftovers would otherwise be counted as outcomes of this call.
        Drain();
        CallFixture(ScriptMethod("Behaviours", "GUICalls", method, int(arguments.size())),
                    std::string("GUICalls.") + method, arguments);
        const Events events = Drain();
        EXPECT_EQ(1u, events.size()) << "GUICalls." << method << " records one outcome";
        // The expectation above does not stop the test, and back() on an empty list is undefined.
        return events.empty() ? std::string() : events.back();
    }
    static MonoString* S(const char* text) { return CreateManagedString(text); }

    // The script of an engine class made as scripts (a skin), as the
    // built-in resources hold it.
    void EngineScript(const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
        script->SetName(className);
        script->SetClassName(className);
        script->SetNameSpace("MirelEngine");
        script->SetAssemblyName("MirelEngine.dll");
        m_Manager->RegisterScript(*script);
        script->AwakeObject(kDidLoadFromDisk);
    }

    // The object's name carries the probe's settings: in the depth tests its number orders the
    // handlers, and each recorded event begins with the name.
    MonoBehaviour* AddProbe(const char* name, const char* className = "GUIDepthProbe")
    {
        return AddScript(*NewGameObject(name), Script(className));
    }
    static InputEvent Mouse(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.pressure = 1.0f;
        return event;
    }

    GUIManager m_GUI;
};

TEST_F(GUICallTest, HandlersGetInputFrontToBackAndRepaintBackToFront)
{
    // Added in neither rising nor falling order, so the order of creation cannot pass for the
    // order of depth.
    AddProbe("4");
    AddProbe("-1");
    AddProbe("3");
    Drain();
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, 12, 34));
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Drain(), (Events{"-1 MouseDown 12 34", "3 MouseDown 12 34", "4 MouseDown 12 34"}));
    // A repaint has no position of its own to queue; the handlers still see 12 34 from the last
    // mouse event.
    m_GUI.Repaint();
    EXPECT_EQ(Drain(), (Events{"4 Repaint 12 34", "3 Repaint 12 34", "-1 Repaint 12 34"}));
}

TEST_F(GUICallTest, AUsedMouseDownStopsAtTheHandlerThatUsedIt)
{
    AddProbe("2");
    AddProbe("1u");
    Drain();
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, 1, 1));
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Drain(), (Events{"1u MouseDown 1 1"}));
    // The manager also remembers the use, for callers outside the scripts.
    EXPECT_TRUE(m_GUI.mouseUsed);
}

TEST_F(GUICallTest, AnExceptionInOnGUIIsLoggedAndTheDispatchGoesOn)
{
    AddProbe("0", "GUIThrower");
    AddProbe("5");
    Drain();
    ScriptLogCapture log;
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseUp, 3, 4));
    // Two events go in and the probe records both, but only one message is logged: one of the
    // thrower's two exceptions is the exit exception, which ends a handler silently.
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, 3, 4));
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Drain(), (Events{"5 MouseUp 3 4", "5 MouseDown 3 4"}));
    // Fatal on a mismatch, because the next line indexes the first entry.
    ASSERT_EQ(1u, log.Entries().size()) << "the exit exception is not reported";
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("InvalidOperationException: thrown in OnGUI"));
}

TEST_F(GUICallTest, KeyDescriptionsGiveTheirKeysCharactersAndModifiers)
{
    struct Case
    {
        const char* description;
        const char* outcome; // type modifiers keyCode character
    };
    // The type is 4 in every row, even for an empty description. Prefixes add up in the modifiers:
    // # is 1, ^ is 2 and % is 8, so "^%" gives 10 with no key. "a" gives 97 as key and as
    // character, while "#a" keeps the key and drops the character. "[5]" is the keypad key 261
    // that still types 53, the character 5.
    const Case cases[] = {
        {"#a", "4 1 97 0"},          {"a", "4 0 97 97"},         {"", "4 0 0 0"},
        {"[5]", "4 0 261 53"},       {"[enter]", "4 0 271 10"},  {"UP", "4 64 273 0"},
        {"page down", "4 64 281 0"}, {"%tab", "4 8 9 0"},        {"f12", "4 64 293 0"},
        {"return", "4 0 13 10"},     {"space", "4 0 32 32"},     {"backspace", "4 64 8 0"},
        {"^%", "4 10 0 0"},          {"LeftArrow", "4 0 276 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome, Recorded("ParseKey", {S(c.description)})) << c.description;
}

TEST_F(GUICallTest, TheDisabledGUIKeepsOnlyRepaintLayoutAndUsedAndUseMakesTwelve)
{
    // The call receives the addresses of these, so they must be variables that live until it
    // returns. Mouse down, 0, is filtered to 11; the second number is the type after the event is
    // used.
    int mouseDown = 0, repaint = 7, layout = 8;
    EXPECT_EQ("11 12", Recorded("Filter", {&mouseDown}));
    EXPECT_EQ("7 12", Recorded("Filter", {&repaint}));
    EXPECT_EQ("8 12", Recorded("Filter", {&layout}));
}

TEST_F(GUICallTest, ClipAndUnclipAreInverseInAGroup)
{
    // The two spaces lie 10 and 20 apart: 1 2 in one is 11 22 in the other, and converting back
    // ends at 1 2 again.
    EXPECT_EQ("11 22 1 2", Recorded("ClipInGroup", {}));
}

TEST_F(GUICallTest, ContentHashesCopyBufferAndDetachedLists)
{
    // 3589 is 37 times 97, the code of the letter a.
    EXPECT_EQ("3589", Recorded("TextHash", {S("a")}));
    EXPECT_EQ("0", Recorded("TextHash", {S("")}));
    EXPECT_EQ("copied text", Recorded("CopyBuffer", {S("copied text")}));
    EXPECT_EQ("copied text", GetSystemCopyBuffer()) << "kept in the process";
    EXPECT_EQ("System.NullReferenceException: CalculateNextFromHintList accessing GUI state from destroyed "
              "monobehaviour",
              Recorded("DetachedIDList", {}));
}

TEST_F(GUICallTest, StyleSettingsReachTheNativeRecordAndAFreedRecordIsRefused)
{
    EXPECT_EQ("50 20 7 7", Recorded("StyleSettingsReachTheNativeRecord", {}));
    EXPECT_EQ("System.NullReferenceException: ", Recorded("FreedStyle", {}));
}

TEST_F(GUICallTest, ButtonsFireOnAReleaseInsideOfAPressInsideAndTogglesChangeThen)
{
    AddProbe("probe", "GUIControlProbe");
    Drain();
    // Press and release are queued together and handled in one call, then one repaint follows, so
    // the result holds the events of all three in order.
    auto click = [&](float downX, float downY, float upX, float upY)
    {
        m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, downX, downY));
        m_GUI.QueueEvent(Mouse(InputEvent::kMouseUp, upX, upY));
        m_GUI.ProcessInputEvents();
        m_GUI.Repaint();
        return Drain();
    };
    EXPECT_EQ(click(20, 20, 30, 30), (Events{"used, then -1", "button", "repaint hot 0 same ids True"}))
        << "a used event gives later controls -1";
    // The press was on the button, so it is still used; only the release decides whether the
    // button fires.
    EXPECT_EQ(click(20, 20, 300, 300), (Events{"used, then -1", "repaint hot 0 same ids True"}))
        << "released outside: no press, the hot control cleared";
    EXPECT_EQ(click(300, 300, 20, 20), (Events{"repaint hot 0 same ids True"})) << "pressed outside";
    EXPECT_EQ(click(20, 70, 20, 70),
              (Events{"used, then -1", "toggle True changed True", "repaint hot 0 same ids True"}));

    // A repeat button held inside fires at each repaint, and on the release.
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, 20, 120));
    m_GUI.ProcessInputEvents();
    m_GUI.Repaint();
    const Events held = Drain();
    // Three events are needed before held[1] is read. Only the middle one is compared, the one the
    // repeat button adds at the repaint.
    ASSERT_EQ(3u, held.size());
    EXPECT_EQ("repeat Repaint", held[1]);
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseUp, 20, 120));
    m_GUI.ProcessInputEvents();
    EXPECT_EQ(Drain(), (Events{"repeat MouseUp"}));
}

TEST_F(GUICallTest, SkinsFindStylesWithoutRegardToCaseAndCustomStylesWin)
{
    // The GUISkin class needs a registered script before the call below can make a skin.
    EngineScript("GUISkin");
    ScriptLogCapture log;
    EXPECT_EQ("True True True True 1 True", Recorded("SkinStyles", {}));
    // The skin outlives the call: destroyed here, as no scene holds it.
    std::vector<int> skins;
    // This finds script components of any class, not just skins, which suits a test that adds no
    // probe. Collecting IDs first keeps the destruction out of the search.
    Object::FindAllDerivedObjects(kMonoBehaviourClassID, &skins);
    for (int id : skins)
        DestroySingleObject(Object::InstanceIDToObject(id));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("no such style"));
}

TEST_F(GUICallTest, TabMovesFocusAndWrapsAndShiftTabKeepsItsQuirk)
{
    struct Case
    {
        const char* probe; // control count, focused index
        int modifiers;
        const char* outcome;
    };
    // Modifier 1 is shift and searches backward. With three controls, forward goes 0 to 1 and 2 to
    // 0, backward goes 1 to 0 and 0 to 2.
    const Case cases[] = {
        {"3 0", 0, "focused 1 of 3"},
        {"3 2", 0, "focused 0 of 3"}, // wraps to the first
        {"3 1", 1, "focused 0 of 3"},
        {"3 0", 1, "focused 2 of 3"},
        // Backward from the first with one control after the next: the
        // search never recorded a last one.
        {"2 0", 1, "focused -1 of 2 (none)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.probe);
        GameObject* probe = NewGameObject(c.probe);
        AddScript(*probe, Script("GUITabProbe"));
        // The controls go through one repaint before the key arrives; its events are dropped, so
        // only the focus after Tab is compared.
        m_GUI.Repaint();
        Drain();
        InputEvent tab;
        tab.type = InputEvent::kKeyDown;
        tab.keyCode = 9;
        tab.modifiers = c.modifiers;
        m_GUI.QueueEvent(tab);
        m_GUI.ProcessInputEvents();
        m_GUI.Repaint();
        EXPECT_EQ(Drain(), (Events{c.outcome}));
        // The next case must find no other tab probe in the GUI.
        DestroyGameObject(probe);
    }
}

TEST_F(GUICallTest, RotatingAboutAPivotKeepsThePivotAndACroppedTextureShowsItsMiddle)
{
    AddProbe("pivot", "GUIPivotProbe");
    Drain();
    m_GUI.Repaint();
    EXPECT_EQ(Drain(), (Events{"pivot 50 60 other 50 70"}));
    // The crop starts at 0.25 and is 0.5 wide, which leaves a quarter out on each side and keeps
    // the full height.
    EXPECT_EQ("0.25 0 0.5 1", Recorded("CropRects", {}));
}

TEST_F(GUICallTest, TheDisabledGUINeverFiresButStillDraws)
{
    // The same probe and the same point fire the button in the test of buttons above; the object's
    // name is what differs here. Even the "used" event is absent, so the press was not taken.
    AddProbe("disabled", "GUIControlProbe");
    Drain();
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseDown, 20, 20));
    m_GUI.QueueEvent(Mouse(InputEvent::kMouseUp, 20, 20));
    m_GUI.ProcessInputEvents();
    m_GUI.Repaint();
    EXPECT_EQ(Drain(), (Events{"repaint hot 0 same ids True"}));
}

TEST_F(GUICallTest, KeyboardControlTellsTheOldControlBeforeTheNewAndTheDirectSetterNeither)
{
    AddProbe("focus", "GUIFocusProbe");
    Drain();
    m_GUI.Repaint();
    // The first focus has no old control to tell. Moving to 9002 tells 9001 first. The direct
    // setter then gives neither "lost 9002" nor "focus 9001", yet the closing "lost 9001" shows
    // that it did change the control.
    EXPECT_EQ(Drain(), (Events{"focus 9001", "lost 9001", "focus 9002", "direct 9001", "lost 9001"}));
}

} // namespace
} // namespace MirelTest
