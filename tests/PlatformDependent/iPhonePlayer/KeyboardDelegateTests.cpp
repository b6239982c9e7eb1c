/*
 * Drives the on-screen keyboard through the calls a platform would make and checks the state that
 * scripts read afterwards. A recording view takes the place of the platform's keyboard and shows
 * which requests go out, while PlayerKeyboardTextInput and PlayerKeyboardAction bring typing and
 * closing in. The text belongs to the shared keyboard and not to a record, so a read through any
 * record gives the text of the keyboard opened last. InitKeyboard has to connect a view before a
 * keyboard can open, and ShutdownKeyboard ends that connection.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatform.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Mirel;

namespace
{

// The platform's keyboard: records what it was asked.
class RecordingKeyboardView : public OSKeyboardView
{
public:
    // Answers true so that the keyboard counts as shown. The request is copied, so a test can
    // still read it after the call has returned.
    bool Show(const OSKeyboardRequest& request) override
    {
        calls.push_back("show");
        last = request;
        return true;
    }
    void Hide() override { calls.push_back("hide"); }
    // Show and hide calls in the order they came; the order proves that one keyboard went away
    // before the next appeared.
    std::vector<std::string> calls;
    OSKeyboardRequest last;
};

class KeyboardTest : public testing::Test
{
protected:
    // Declared before the view, so it is constructed first and destroyed last; SetUp and TearDown
    // both run while it exists.
    ScopedLayerState m_PhonePlatform{"phone platform"};
    // The view is handed over by the fixture that owns it, so TearDown must shut the keyboard down
    // before the members are destroyed.
    void SetUp() override { InitKeyboard(m_View); }
    void TearDown() override { ShutdownKeyboard(); }
    RecordingKeyboardView m_View;
};

// One scripted event. The text is the starting text for the two open actions and the typed text
// for "type"; the other actions ignore it.
struct Step
{
    const char* action;
    const char* text;
};

// A row of steps with the state expected after the last one: the text each opened record reads,
// then the answers of IsKeyboardDone, IsKeyboardVisible and IsKeyboardActive.
struct Sequence
{
    const char* name;
    std::vector<Step> steps;
    const char* text;
    bool done, visible, active;
};

TEST_F(KeyboardTest, ScriptedSequencesEndInTheirStates)
{
    // The backspace row holds two characters of two bytes each, and one backspace removes both
    // bytes of the second. In the last row the stray FF and the cut-off C3 each become EF BF BD,
    // the replacement character U+FFFD. Its literals are split because a hex escape takes in every
    // hex digit that follows, so a "b" right after \xFF would become part of the number.
    const Sequence sequences[] = {
        {"return closes a single-line keyboard with its text",
         {{"open", ""}, {"type", "Vex"}, {"type", "il"}, {"return", ""}},
         "Vexil",
         true,
         false,
         false},
        {"return starts a new line in a multi-line keyboard",
         {{"open multi", "a"}, {"type", "b"}, {"return", ""}, {"type", "c"}},
         "ab\nc",
         false,
         true,
         true},
        {"Done closes a multi-line keyboard",
         {{"open multi", "a"}, {"return", ""}, {"done", ""}},
         "a\n",
         true,
         false,
         false},
        {"Done closes a single-line keyboard", {{"open", "x"}, {"type", "y"}, {"done", ""}}, "xy", true, false, false},
        {"the text reads while the keyboard is open", {{"open", "x"}, {"type", "yz"}}, "xyz", false, true, true},
        {"a second keyboard closes the first without taking its text",
         {{"open", "first"}, {"type", " typed"}, {"open", "second"}},
         "second",
         false,
         true,
         true},
        {"the second keyboard's return is the one that counts",
         {{"open", "first"}, {"open multi", "second"}, {"type", "!"}, {"done", ""}},
         "second!",
         true,
         false,
         false},
        {"a close by the system is not done", {{"open", "a"}, {"type", "b"}, {"hide", ""}}, "ab", false, false, false},
        {"loading a level closes the keyboard", {{"open", "a"}, {"level", ""}}, "a", true, false, false},
        {"typing into a closed keyboard is lost",
         {{"open", "a"}, {"return", ""}, {"type", "b"}, {"return", ""}},
         "a",
         true,
         false,
         false},
        {"backspace deletes one character",
         {{"open", "\xC3\xA9"}, {"type", "\xC3\xBC"}, {"backspace", ""}},
         "\xC3\xA9",
         false,
         true,
         true},
        {"invalid UTF-8 from the platform is replaced",
         {{"open", ""},
          {"type", "a\xFF"
                   "b\xC3"}},
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         false,
         true,
         true},
    };
    for (const Sequence& sequence : sequences)
    {
        // Each row gets a newly connected keyboard, so the end state of one row cannot decide the
        // result of the next.
        ShutdownKeyboard();
        InitKeyboard(m_View);
        // The rows open two keyboards at most. With at(), a longer row throws after the fourth
        // record instead of writing past the end.
        std::vector<KeyboardRecord> records(4);
        size_t opened = 0;
        for (const Step& step : sequence.steps)
        {
            const std::string action = step.action;
            if (action == "open" || action == "open multi")
                OpenKeyboard(records.at(opened++), step.text, 0, true, action == "open multi", false, false, "");
            else if (action == "type")
                PlayerKeyboardTextInput(step.text);
            else if (action == "return")
                PlayerKeyboardAction(kOSKeyboardReturn);
            else if (action == "done")
                PlayerKeyboardAction(kOSKeyboardDone);
            else if (action == "backspace")
                PlayerKeyboardAction(kOSKeyboardBackspace);
            else if (action == "hide")
                PlayerKeyboardAction(kOSKeyboardHide);
            else if (action == "level")
                HideKeyboardIfCreated();
            else
                FAIL() << "unknown step " << action;
        }
        for (size_t i = 0; i < opened; ++i)
            EXPECT_EQ(sequence.text, GetKeyboardText(records[i]))
                << sequence.name << ": every keyboard object reads the last one's text (object " << i << ")";
        EXPECT_EQ(sequence.done, IsKeyboardDone()) << sequence.name;
        EXPECT_EQ(sequence.visible, IsKeyboardVisible()) << sequence.name;
        EXPECT_EQ(sequence.active, IsKeyboardActive()) << sequence.name;
    }
}

TEST_F(KeyboardTest, OpeningFillsTheRecordAndBringsThePlatformsKeyboardUp)
{
    KeyboardRecord record;
    // The flags after the type are autocorrection, multi-line, secure and alert, in that order.
    // Type 7 is the top of the accepted range 0 to 7 and passes through unchanged.
    OpenKeyboard(record, "text", 7, false, false, true, true, "e-mail");
    EXPECT_EQ(7, record.keyboardType);
    EXPECT_EQ("e-mail", record.placeholder);
    EXPECT_EQ(0, record.autocorrection);
    EXPECT_EQ(1, record.secure);
    EXPECT_EQ(1, record.alert);
    EXPECT_EQ(7, m_View.last.keyboardType);
    EXPECT_FALSE(m_View.last.autocorrection);
    EXPECT_TRUE(m_View.last.secure);
    EXPECT_EQ("e-mail", m_View.last.placeholder);

    KeyboardRecord second;
    OpenKeyboard(second, "", 1, true, true, false, false, "");
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ((std::vector<std::string>{"show", "hide", "show"}), m_View.calls)
        << "an open keyboard is closed before the next opens";
    PlayerKeyboardAction(kOSKeyboardHide);
    EXPECT_EQ("hide", m_View.calls.back()) << "the system's close takes the platform's keyboard away too";
}

TEST_F(KeyboardTest, AKeyboardTypeOutsideTheTableOpensTheDefaultWithAWarning)
{
    LogCapture log;
    KeyboardRecord record;
    // 8 and -1 are the nearest values outside the range on either side. Both give type 0 in the
    // record and in the request, and the keyboard still opens.
    OpenKeyboard(record, "", 8, true, false, false, false, "");
    OpenKeyboard(record, "", -1, true, false, false, false, "");
    EXPECT_EQ(0, record.keyboardType);
    EXPECT_EQ(0, m_View.last.keyboardType);
    EXPECT_EQ(1, log.Count("The keyboard type 8 is not one of 0 to 7: the default keyboard opens"));
    EXPECT_EQ(1, log.Count("The keyboard type -1 is not one of 0 to 7: the default keyboard opens"));
    EXPECT_TRUE(IsKeyboardActive());
}

TEST_F(KeyboardTest, WithoutAKeyboardNothingIsOpenAndNothingIsRead)
{
    ShutdownKeyboard();
    KeyboardRecord record;
    // The view was disconnected above, so this open must leave nothing behind: the text reads as
    // empty although "text" was asked for.
    OpenKeyboard(record, "text", 0, true, false, false, false, "");
    HideKeyboardIfCreated();
    PlayerKeyboardTextInput("x");
    EXPECT_EQ("", GetKeyboardText(record));
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_FALSE(IsKeyboardVisible());
}

TEST_F(KeyboardTest, RecordsGivenUpOffTheMainThreadAreFreedOnIt)
{
    KeyboardRecord* record = new KeyboardRecord();
    OpenKeyboard(*record, "kept", 0, true, false, false, false, "hint");
    // DestroyKeyboardRecord takes the record over. On another thread it only adds it to the
    // pending records, which PlayerInputStep frees later on the main thread.
    std::thread finalizer([record] { DestroyKeyboardRecord(record); });
    finalizer.join();
    EXPECT_EQ(1u, CountPendingKeyboardRecords()) << "not freed on the finalizer's thread";
    // A new record is enough to read the text, since the record that opened the keyboard does not
    // hold it.
    EXPECT_EQ("kept", GetKeyboardText(KeyboardRecord())) << "the keyboard stays as it was";
    PlayerInputStep();
    EXPECT_EQ(0u, CountPendingKeyboardRecords()) << "freed at the next input step";

    KeyboardRecord* onMain = new KeyboardRecord();
    DestroyKeyboardRecord(onMain);
    EXPECT_EQ(0u, CountPendingKeyboardRecords()) << "freed at once on the main thread";
}

TEST_F(KeyboardTest, AutorotationFlagsStartPortraitOnly)
{
    EXPECT_FALSE(GetKeyboardAutorotation(1));
    SetKeyboardAutorotation(1, true);
    SetKeyboardAutorotation(4, true);
    // Index 4 keeps what it is given, while a value set at 5 is ignored and reads back as false.
    SetKeyboardAutorotation(5, true);
    EXPECT_TRUE(GetKeyboardAutorotation(0));
    EXPECT_TRUE(GetKeyboardAutorotation(1));
    EXPECT_FALSE(GetKeyboardAutorotation(2));
    EXPECT_TRUE(GetKeyboardAutorotation(4));
    EXPECT_FALSE(GetKeyboardAutorotation(5));
}

} // namespace
