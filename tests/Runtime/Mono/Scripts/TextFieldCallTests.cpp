// Text fields, password fields and text areas edited through the on-screen
// keyboard: what a press opens, what the repaints copy back, the maximum
// length, the password's rules, the overloads' line modes, a second field
// taking the keyboard over, and a keyboard closed without done.

#include "ScriptTestSupport.h"

#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/Input/GUIManager.h"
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

// Feeds a managed probe script's GUI fields through a GUIManager owned by the fixture, with a
// recording view in place of the platform keyboard. A test stores the probe's mode and texts, adds
// the script, then compares the events the probe records. Presses go through the input queue,
// while typing goes straight to the player keyboard functions, so a field picks it up on a later
// repaint. The view holds just the latest request, so its flags must be read before another press.
class RequestKeyboardView : public OSKeyboardView
{
public:
    bool Show(const OSKeyboardRequest& request) override
    {
        last = request;
        ++shown;
        return true;
    }
    void Hide() override {}
    OSKeyboardRequest last;
    int shown = 0;
};

class TextFieldCallTest : public ScriptTest
{
protected:
    // The manager and the view are members lent out by address, so TearDown has to withdraw them
    // before the fixture is destroyed.
    void SetUp() override
    {
        ScriptTest::SetUp();
        SetGUIManager(&m_GUI);
        InstallGUIScriptBridge();
        InitKeyboard(m_View);
    }
    void TearDown() override
    {
        // A managed call, so it runs before the base class takes its script set-up down.
        CallFixture(ScriptMethod("Behaviours", "GUITextFieldProbe", "Forget", 0), "GUITextFieldProbe.Forget", {});
        ShutdownKeyboard();
        ScriptTest::TearDown();
        UninstallGUIScriptBridge();
        SetGUIManager(nullptr);
    }

    // Runs without an instance, so it works before the script is added and again while it runs.
    // Strings cross as object pointers, the bool by its address.
    void Set(const char* mode, const char* a, const char* b, bool changedBefore)
    {
        MonoString* mono[3] = {CreateManagedString(mode), CreateManagedString(a), CreateManagedString(b)};
        CallFixture(ScriptMethod("Behaviours", "GUITextFieldProbe", "Set", 4), "GUITextFieldProbe.Set",
                    {mono[0], mono[1], mono[2], &changedBefore});
    }
    void Probe(const char* mode, const char* a, const char* b = "", bool changedBefore = false)
    {
        // The values go in before the script exists, so its first event already sees them. The
        // final Drain drops what starting it recorded.
        Set(mode, a, b, changedBefore);
        AddScript(*NewGameObject("fields"), Script("GUITextFieldProbe"));
        Drain();
    }
    // The recorded outcome of one press at the point (its repaint after).
    Events Press(float x, float y)
    {
        InputEvent event;
        event.type = InputEvent::kMouseDown;
        event.mousePosition = Vector2f(x, y);
        m_GUI.QueueEvent(event);
        m_GUI.ProcessInputEvents();
        // This repaint is why a press yields two events, such as "MouseDown abc" and then "Repaint
        // abc".
        m_GUI.Repaint();
        return Drain();
    }
    std::string Repaint()
    {
        m_GUI.Repaint();
        // EXPECT_EQ does not stop the test, so an empty list must still be kept away from back().
        const Events events = Drain();
        EXPECT_EQ(1u, events.size());
        return events.empty() ? std::string() : events.back();
    }
    static void Type(const char* text) { PlayerKeyboardTextInput(text); }
    static void Erase(int count)
    {
        for (int i = 0; i < count; ++i)
            PlayerKeyboardAction(kOSKeyboardBackspace);
    }

    GUIManager m_GUI;
    RequestKeyboardView m_View;
};

TEST_F(TextFieldCallTest, TheMaximumLengthCutsThePassedTextAndTheKeyboardsOnEveryEvent)
{
    Probe("max3", "abcdef");
    EXPECT_EQ("Repaint abc", Repaint()) << "the passed text is cut at once";
    EXPECT_EQ(Press(20, 20), (Events{"MouseDown abc", "Repaint abc"}));
    ASSERT_NE(nullptr, GetKeyboardDelegate());
    EXPECT_EQ("abc", GetKeyboardDelegate()->GetInputText()) << "the keyboard opens with the cut text";
    EXPECT_FALSE(m_View.last.multiline) << "the content overload is single-line";
    // Three backspaces empty the "abc" the keyboard opened with, so "wxy" can come from the new
    // "wxyz" alone.
    Erase(3);
    Type("wxyz");
    EXPECT_EQ("Repaint wxy", Repaint()) << "what is typed is cut the same way";
    PlayerKeyboardAction(kOSKeyboardReturn);
    EXPECT_EQ("Repaint wxy", Repaint());
    EXPECT_EQ("Repaint wxy", Repaint()) << "the field no longer follows the closed keyboard";
}

TEST_F(TextFieldCallTest, APasswordFieldReturnsThePassedPasswordUntilTheKeyboardIsDone)
{
    Probe("password", "pw", "", true);
    EXPECT_EQ("Repaint pw changed True", Repaint()) << "changed set before the field stays set";
    // Changes the running probe's values without adding a second script; with the flag cleared, a
    // later True must come from the field.
    Set("password", "pw", "", false);
    EXPECT_EQ(Press(20, 20), (Events{"MouseDown pw changed False", "Repaint pw changed False"}));
    EXPECT_EQ("pw", GetKeyboardDelegate()->GetInputText()) << "the keyboard edits the password, not its mask";
    EXPECT_TRUE(m_View.last.secure);
    Type("X");
    EXPECT_EQ("Repaint pw changed False", Repaint()) << "typed, not yet done: the password as passed in";
    PlayerKeyboardAction(kOSKeyboardDone);
    EXPECT_EQ("Repaint pwX changed True", Repaint()) << "done: the keyboard's text";
}

TEST_F(TextFieldCallTest, TheOverloadsWithLengthAndStyleSwapTheirLineModes)
{
    Probe("quirks", "t");
    const struct
    {
        float y;
        bool multiline;
        const char* overload;
    } cases[] = {
        {20, true, "TextField with length and style"},
        {70, false, "TextArea with length and style"},
        {120, false, "TextField with style"},
        {170, true, "TextArea with style"},
    };
    for (const auto& c : cases)
    {
        // Counting the openings matters because the middle two rows both expect false: a request
        // left over from the row before would satisfy the mode check.
        const int shown = m_View.shown;
        Press(20, c.y);
        EXPECT_EQ(shown + 1, m_View.shown) << c.overload << " opens the keyboard";
        EXPECT_EQ(c.multiline, m_View.last.multiline) << c.overload;
    }
}

TEST_F(TextFieldCallTest, ASecondFieldPressedTakesTheKeyboardOver)
{
    Probe("two", "one", "two");
    Press(20, 20);
    Type("1");
    EXPECT_EQ("Repaint one1 / two changed False", Repaint()) << "the open keyboard's text shows at once";
    Press(20, 70);
    EXPECT_EQ("two", GetKeyboardDelegate()->GetInputText());
    Type("2");
    EXPECT_EQ("Repaint one1 / two2 changed False", Repaint()) << "the first field stopped following the keyboard";
    PlayerKeyboardAction(kOSKeyboardDone);
    EXPECT_EQ("Repaint one1 / two2 changed True", Repaint()) << "done changes the second field only";
}

TEST_F(TextFieldCallTest, AKeyboardClosedWithoutDoneRestoresTheTextAndLetsGo)
{
    // The second text is empty, hence the two spaces after the slash in the expected events.
    Probe("two", "start", "");
    Press(20, 20);
    Type("zz");
    EXPECT_EQ("Repaint startzz /  changed False", Repaint());
    PlayerKeyboardAction(kOSKeyboardHide);
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_EQ("Repaint start /  changed False", Repaint()) << "the edit is cancelled";
    // Opens a keyboard that is not the field's own; a field still bound to the keyboard would show
    // the "!" typed next.
    CallFixture(ScriptMethod("Behaviours", "GUITextFieldProbe", "OpenOther", 0), "GUITextFieldProbe.OpenOther", {});
    Type("!");
    EXPECT_EQ("Repaint start /  changed False", Repaint()) << "the field no longer follows any keyboard";
}

} // namespace

} // namespace MirelTest
