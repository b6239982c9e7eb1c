/*
 * Checks how key, mouse, joystick and window input becomes named axis values, how long that state
 * lasts and how axes are stored. Setters record raw input, ProcessAxes turns it into axis values,
 * GetAxis looks one up by name, and EndFrame drops what belongs to a single frame. ProcessAxes
 * must therefore run before EndFrame, or the mouse delta and window movement are already zero. The
 * fixture gives each of its tests a fresh manager with seventeen default axes, which the tests
 * address by index. The storage tests compare field lists, a round trip and exact bytes.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "support/FakeClock.h"
#include "support/ManagerFixture.h"
#include "support/TransferRoundTrip.h"
#include "tests/support/ClassRegistration.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Mirel;

// Follows one key through three separate facts: held, went down this frame and went up this frame.
// EndFrame clears the last two and leaves the first.
TEST(InputManager, KeyStateAcrossFrames)
{
    RegisterClassesForTest<InputManager>(200);
    InputManager* input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
    ASSERT_NE(input, nullptr);
    // The test fills the slot itself and relies on the destruction at the end to empty it, so no
    // stale pointer reaches a later test.
    SetManagerInContext(kInputManagerSlot, input);
    EXPECT_EQ(GetInputManagerPtr(), input) << "found in global manager slot 1";

    const int key = kMouseButton0Key;
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKey(key));
    EXPECT_TRUE(input->GetKeyDown(key)) << "pressed in this frame";
    input->SetMouseDelta(Vector3f(1, 2, 0));
    input->EndFrame();
    EXPECT_TRUE(input->GetKey(key)) << "still held";
    EXPECT_FALSE(input->GetKeyDown(key)) << "only in the frame it went down";
    EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0)) << "the delta is per frame";

    // A repeated down report for a held key changes nothing; only the change from up to down
    // counts as a press.
    input->SetKeyState(key, true);
    EXPECT_FALSE(input->GetKeyDown(key)) << "going down while held is no press";
    input->SetKeyState(key, false);
    EXPECT_FALSE(input->GetKey(key));
    EXPECT_TRUE(input->GetKeyUp(key));
    // Pressing again after the release does not erase the release, so one frame can report both
    // changes.
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKeyDown(key) && input->GetKeyUp(key)) << "down and up in one frame are both seen";
    // The key is up now, but its press in this frame still makes GetKey true. A tap shorter than a
    // frame is thus visible to code that only polls GetKey.
    input->SetKeyState(key, false);
    EXPECT_TRUE(input->GetKey(key)) << "a key pressed this frame counts as held until the frame ends";
    input->EndFrame();
    EXPECT_FALSE(input->GetKey(key));

    // Valid codes run from 0 to kKeyCodeCount - 1, so these two are the nearest values outside the
    // range.
    EXPECT_FALSE(input->GetKey(-1));
    EXPECT_FALSE(input->GetKey(kKeyCodeCount));
    input->SetKeyState(kKeyCodeCount, true); // out of range: ignored, no crash
    DestroySingleObject(input);
    EXPECT_EQ(GetInputManagerPtr(), nullptr) << "the slot is cleared with the manager";
}

namespace
{

// Produces a manager without putting it in the global slot. The tests pass the time step
// themselves, so they need no TimeManager.
class InputAxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<InputManager>(200);
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
    }
    void TearDown() override { DestroySingleObject(input); }

    // at() throws for a bad index instead of reading outside the list. The result is read-only;
    // tests that change an axis go through GetAxes().
    const InputAxis& Axis(size_t index) const { return input->GetAxes().at(index); }
    // One frame: the axes move, then the per-frame key state ends.
    void Frame(float dt)
    {
        // A held key survives EndFrame, so calling Frame() repeatedly simulates holding it down.
        input->ProcessAxes(dt);
        input->EndFrame();
    }

    InputManager* input = nullptr;
};

} // namespace

TEST(InputKeyNames, NamesMapToCodesBothWays)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // Mostly the ends of each run of codes, where a shifted table would show first. Buttons of a
    // numbered joystick start at 350 with 20 codes each: joystick 3 button 7 is 350 + 2 * 20 + 7 =
    // 397, and joystick 9 button 19 is 529, the last code.
    const Case cases[] = {
        {8, "backspace"},
        {13, "return"},
        {27, "escape"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {92, "\\"},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {270, "[+]"},
        {271, "enter"},
        {272, "equals"},
        {273, "up"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {306, "left ctrl"},
        {310, "left cmd"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {325, "mouse 2"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {397, "joystick 3 button 7"},
        {529, "joystick 9 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(InputManager::GetKeyName(c.code), c.name) << "code " << c.code;
        EXPECT_EQ(InputManager::GetKeyCodeByName(c.name), c.code) << "name '" << c.name << "'";
    }

    // The count covers codes that the cases above leave out, so a name added or lost anywhere in
    // the table is noticed.
    int named = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
        named += InputManager::GetKeyName(code).empty() ? 0 : 1;
    EXPECT_EQ(named, 438) << "438 of the 530 codes have names";
    for (int code : {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299})
        EXPECT_EQ(InputManager::GetKeyName(code), "") << "code " << code << " has no name";
    EXPECT_EQ(InputManager::GetKeyName(-1), "");
    EXPECT_EQ(InputManager::GetKeyName(kKeyCodeCount), "");
    // Lookup is exact, including case. The result 0 can mean "not found" because code 0 itself has
    // no name, which also makes an empty button name mean no key.
    for (const char* unknown : {"A", "", "Space", "mouse 7", "joystick 10 button 0", "%"})
        EXPECT_EQ(InputManager::GetKeyCodeByName(unknown), 0) << "'" << unknown << "' is not in the table";
}

TEST_F(InputAxesTest, DefaultAxesInOrder)
{
    // One expected axis, with buttons given by name. Type 0 follows keys, 1 the mouse, 2 a
    // joystick and 3 the window movement; the axis column selects the component, such as 2 for the
    // scroll wheel.
    struct Row
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int axis;
        float gravity;
        float sensitivity;
        float dead;
        bool snap;
        bool invert;
    };
    // The order matters beyond this test, since others use fixed indices: 0 is the key axis
    // "Horizontal", 11 and 12 are the joystick axes. Names repeat on purpose, and GetAxis chooses
    // among axes that share one.
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 0, 3, 3, 0.001f, true, false},
        {"Vertical", 0, "up", "down", "w", "s", 0, 3, 3, 0.001f, true, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 1000, 0.001f, false, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 1000, 0.001f, false, false},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000, 1000, 0.001f, false, false},
        {"Jump", 0, "space", "", "", "", 0, 1000, 1000, 0.001f, false, false},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, 0, false, false},
        {"Mouse Y", 1, "", "", "", "", 1, 0, 0.1f, 0, false, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0.1f, 0, false, false},
        {"Window Shake X", 3, "", "", "", "", 0, 0, 0.1f, 0, false, false},
        {"Window Shake Y", 3, "", "", "", "", 1, 0, 0.1f, 0, false, false},
        {"Horizontal", 2, "", "", "", "", 0, 0, 1, 0.19f, false, false},
        {"Vertical", 2, "", "", "", "", 1, 0, 1, 0.19f, false, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 1000, 0.001f, false, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 1000, 0.001f, false, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 1000, 0.001f, false, false},
        {"Jump", 0, "joystick button 3", "", "", "", 0, 1000, 1000, 0.001f, false, false},
    };
    // Stops the test on a wrong size, because the loop below relies on exactly this many axes.
    ASSERT_EQ(input->GetAxes().size(), 17u);
    for (size_t i = 0; i < 17; ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = Axis(i);
        // Names repeat, so a failure message needs the position too. It counts from 1, while
        // Axis() counts from 0.
        SCOPED_TRACE("axis " + std::to_string(i + 1) + " " + row.name);
        EXPECT_EQ(axis.m_Name, row.name);
        EXPECT_EQ(axis.type, row.type);
        // Compared by name, so an empty expected name matches any code without a name, not just 0.
        EXPECT_EQ(InputManager::GetKeyName(axis.positiveButton), row.positive);
        EXPECT_EQ(InputManager::GetKeyName(axis.negativeButton), row.negative);
        EXPECT_EQ(InputManager::GetKeyName(axis.altPositiveButton), row.altPositive);
        EXPECT_EQ(InputManager::GetKeyName(axis.altNegativeButton), row.altNegative);
        EXPECT_EQ(axis.axis, row.axis);
        EXPECT_FLOAT_EQ(axis.gravity, row.gravity);
        EXPECT_FLOAT_EQ(axis.sensitivity, row.sensitivity);
        EXPECT_FLOAT_EQ(axis.dead, row.dead);
        EXPECT_EQ(axis.snap, row.snap);
        EXPECT_EQ(axis.invert, row.invert);
        EXPECT_EQ(axis.joyNum, 0);
        EXPECT_TRUE(axis.descriptiveName.empty() && axis.descriptiveNegativeName.empty());
    }

    // Emptied first, so that the size after Reset proves a rebuild and not an untouched list.
    input->GetAxes().clear();
    input->SetCompositionString("kana");
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 17u) << "Reset rebuilds the default axes";
    EXPECT_EQ(input->GetCompositionString(), "") << "and empties the composition string";
}

TEST_F(InputAxesTest, KeyAxisFollowsGravityAndSensitivity)
{
    const int right = InputManager::GetKeyCodeByName("right");
    input->SetKeyState(right, true);
    // Each frame adds sensitivity times step, 3 * 0.05 = 0.15, so two frames give 0.3.
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.3f, 1e-5f) << "held 0.1 s at sensitivity 3";
    EXPECT_EQ(Axis(0).rawValue, 1.0f);

    input->SetKeyState(right, false);
    // With no key held, gravity takes off 3 * 0.05 = 0.15 a frame: 0.3, 0.15, 0, and then it stays
    // at 0 instead of swinging to the other side.
    Frame(0.05f);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.15f, 1e-5f) << "gravity 3 pulls it back";
    Frame(0.05f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f) << "back at 0 after another 0.1 s";
    Frame(0.05f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f) << "gravity stops at 0";
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    input->SetKeyState(InputManager::GetKeyCodeByName("d"), true);
    // Eight frames would add 8 * 0.15 = 1.2, so the limit of 1 is reached.
    for (int i = 0; i < 8; ++i)
        Frame(0.05f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f) << "the alternative key works and the value stops at 1";

    input->SetKeyState(InputManager::GetKeyCodeByName("left"), true);
    Frame(0.05f);
    // The raw value is 0 as it is with no key held, yet gravity does not act. The axis has to tell
    // "both held" from "none held" by the keys, not by the raw value.
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f) << "both directions held: the value stays";
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    input->SetKeyState(InputManager::GetKeyCodeByName("left"), false);
    input->SetKeyState(InputManager::GetKeyCodeByName("d"), false);
    Frame(0.0f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f) << "dt 0 (time scale 0): gravity moves nothing";
}

TEST_F(InputAxesTest, SnapJumpsToZeroBeforeReversing)
{
    // The reference stays valid only while the axis list is not resized, which nothing in this
    // test does.
    InputAxis& horizontal = input->GetAxes()[0];
    // Written directly to start on the positive side; the left key then pulls the opposite way.
    horizontal.value = 0.5f;
    input->SetKeyState(InputManager::GetKeyCodeByName("left"), true);
    Frame(0.05f);
    EXPECT_EQ(horizontal.value, 0.0f) << "snap: the opposite key sets 0 for that frame";
    EXPECT_EQ(horizontal.rawValue, -1.0f);
    Frame(0.05f);
    EXPECT_NEAR(horizontal.value, -0.15f, 1e-5f) << "then it moves from 0";

    // Without snap, a value on the other side gets gravity on top of sensitivity.
    horizontal.snap = false;
    horizontal.value = 0.5f;
    // The left key is still held. Sensitivity and gravity each take 3 * 0.05 = 0.15, so 0.5
    // becomes 0.2 in one frame.
    Frame(0.05f);
    EXPECT_NEAR(horizontal.value, 0.5f - 0.15f - 0.15f, 1e-5f);
    // One more step of 0.15 would reach -1.14, so the lower limit applies.
    horizontal.value = -0.99f;
    Frame(0.05f);
    EXPECT_EQ(horizontal.value, -1.0f) << "limited to -1";
}

TEST_F(InputAxesTest, JoystickDeadZoneSensitivityAndInvert)
{
    struct Case
    {
        float input;
        float horizontal;
    };
    // Beyond the dead zone the rest of the range is stretched to reach 1: (0.595 - 0.19) / (1 -
    // 0.19) = 0.405 / 0.81 = 0.5. Inputs below 0.19 in size give 0, and 2.0 is limited to 1.
    const Case cases[] = {{0.1f, 0.0f}, {-0.1f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {2.0f, 1.0f}, {-2.0f, -1.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickValue(0, 0, c.input);
        input->SetJoystickValue(0, 1, c.input);
        // Joystick axes take their value straight from the input without building it up over time,
        // so the cases do not affect one another.
        input->ProcessAxes(0.02f);
        EXPECT_NEAR(Axis(11).value, c.horizontal, 1e-5f) << "joystick x " << c.input << " with dead zone 0.19";
        EXPECT_NEAR(Axis(12).value, -c.horizontal, 1e-5f) << "the default vertical joystick axis is inverted";
        // The raw value skips the dead zone and the limit and keeps only the inversion: an input
        // of 2.0 gives -2.0, and 0.1 gives -0.1.
        EXPECT_NEAR(Axis(12).rawValue, -c.input, 1e-6f) << "inverted raw value too";
    }
    // Reading outside the range answers 0 instead of failing, whether the joystick, the axis or
    // both are wrong.
    EXPECT_EQ(input->GetJoystickValue(10, 0), 0.0f) << "joystick out of range";
    EXPECT_EQ(input->GetJoystickValue(0, 20), 0.0f) << "axis out of range";
    EXPECT_EQ(input->GetJoystickValue(-1, -1), 0.0f);
}

TEST_F(InputAxesTest, MouseAndWindowAxesScaleTheirInput)
{
    input->SetMouseDelta(Vector3f(4.0f, -2.0f, 1.0f));
    input->SetWindowMovement(3.0f, 5.0f);
    // These axes are input times sensitivity, 4 * 0.1 = 0.4 for the mouse x. The step of 0.02
    // plays no part, because a delta already covers the whole frame.
    input->ProcessAxes(0.02f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 0.4f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.1f);
    EXPECT_FLOAT_EQ(input->GetAxis("Window Shake X"), 0.3f);
    EXPECT_FLOAT_EQ(input->GetAxis("Window Shake Y"), 0.5f);
    // The raw value is the delta before sensitivity is applied.
    EXPECT_FLOAT_EQ(Axis(6).rawValue, 4.0f);

    input->EndFrame();
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f) << "the delta is per frame";
    EXPECT_EQ(input->GetAxis("Window Shake X"), 0.0f) << "and so is the window movement";
}

TEST_F(InputAxesTest, GetAxisAnswersTheLargestMagnitude)
{
    std::vector<InputAxis>& axes = input->GetAxes();
    // Indices 0 and 11 are the key axis and the joystick axis named "Horizontal". Their values are
    // set directly, as GetAxis only reads what is stored.
    axes[0].value = 0.5f;
    axes[11].value = -0.7f;
    // Sizes are compared without the sign, but the answer keeps it.
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), -0.7f);
    axes[11].value = -0.5f;
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f) << "the earlier axis wins a tie";
    EXPECT_EQ(input->GetAxis("horizontal"), 0.0f) << "names are case-sensitive";
    EXPECT_EQ(input->GetAxis("No Such Axis"), 0.0f);
}

TEST_F(InputAxesTest, MouseButtonAxisAndEndOfFrameState)
{
    input->SetKeyState(kMouseButton0Key, true);
    // One step would add 1000 * 0.02 = 20, which the limit cuts to 1. The high sensitivity makes a
    // key axis behave like a button that is fully on in its first frame.
    input->ProcessAxes(0.02f);
    EXPECT_EQ(input->GetAxis("Fire1"), 1.0f) << "mouse 0 drives Fire1 (sensitivity 1000)";

    input->SetInputString("ab");
    input->SetCompositionString("c");
    input->EndFrame();
    EXPECT_EQ(input->GetInputString(), "") << "the typed text is per frame";
    EXPECT_EQ(input->GetCompositionString(), "c") << "the composition stays until Reset";
    EXPECT_TRUE(input->GetKey(kMouseButton0Key));

    input->SetMousePosition(Vector2f(10.0f, 20.0f));
    input->SetJoystickValue(2, 3, 0.5f);
    input->SetMouseDelta(Vector3f(1.0f, 1.0f, 1.0f));
    // Goes further than EndFrame: held keys, axis values and joystick values are cleared as well,
    // as if nothing were pressed.
    input->ResetInputState();
    EXPECT_FALSE(input->GetKey(kMouseButton0Key));
    // Zero without another ProcessAxes call, so the reset clears the stored axis values and not
    // just the keys.
    EXPECT_EQ(input->GetAxis("Fire1"), 0.0f);
    EXPECT_EQ(input->GetJoystickValue(2, 3), 0.0f);
    EXPECT_EQ(input->GetMouseDelta(), Vector3f(0, 0, 0));
    EXPECT_EQ(input->GetMousePosition(), Vector2f(10.0f, 20.0f)) << "the mouse position stays";

    EXPECT_FALSE(input->ShouldQuit());
    input->SetShouldQuit(true);
    EXPECT_TRUE(input->ShouldQuit()) << "the quit request is kept for the player";
    input->SetShouldQuit(false);
    EXPECT_FALSE(input->ShouldQuit()) << "and can be cancelled";
}

TEST_F(InputAxesTest, AxesAreStoredWithKeyNames)
{
    TypeTree tree;
    BuildTypeTree(*input, tree);
    const TypeTree* axes = tree.FindByPath("m_Axes");
    ASSERT_NE(axes, nullptr) << tree.DebugString();
    // Only this bit is tested, so other flags on the list do not matter here.
    EXPECT_EQ(axes->m_MetaFlag & 2048u, 2048u);
    const TypeTree* element = tree.FindByPath("m_Axes.Array.data");
    ASSERT_NE(element, nullptr) << tree.DebugString();
    EXPECT_EQ(element->m_Type, "InputAxis");
    // Each entry is name, type and flags, in stored order. Buttons are strings because key names
    // are stored, not codes. The align flag on invert pads the two single-byte bools to a 4-byte
    // boundary before the next int.
    const std::vector<std::string> expected = {
        "m_Name:string:2048",
        "descriptiveName:string:2048",
        "descriptiveNegativeName:string:2048",
        "negativeButton:string:2048",
        "positiveButton:string:2048",
        "altNegativeButton:string:2048",
        "altPositiveButton:string:2048",
        "gravity:float:2048",
        "dead:float:2048",
        "sensitivity:float:2048",
        "snap:bool:2048",
        "invert:bool:" + std::to_string(2048 | kAlignBytesFlag),
        "type:int:2048",
        "axis:int:2048",
        "joyNum:int:2048",
    };
    EXPECT_EQ(TypeTreeFields(*element), expected) << tree.DebugString();

    std::vector<InputAxis>& source = input->GetAxes();
    source[0].descriptiveName = "Right";
    source[0].value = 0.75f;       // run-time state: not stored
    source[1].positiveButton = 37; // a code without a name is stored as ""
    const std::vector<unsigned char> bytes = WriteObjectBytes(*input);

    InputManager* copy = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
    // A produced manager already has default axes; removing them ensures that what is checked
    // below came from the bytes.
    copy->GetAxes().clear();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    ASSERT_EQ(copy->GetAxes().size(), 17u);
    const InputAxis& horizontal = copy->GetAxes()[0];
    EXPECT_EQ(horizontal.descriptiveName, "Right");
    // The stored name has to turn back into the same code through the key table.
    EXPECT_EQ(horizontal.positiveButton, InputManager::GetKeyCodeByName("right"));
    EXPECT_EQ(horizontal.altNegativeButton, InputManager::GetKeyCodeByName("a"));
    EXPECT_FLOAT_EQ(horizontal.gravity, 3.0f);
    EXPECT_TRUE(horizontal.snap);
    EXPECT_EQ(horizontal.value, 0.0f);
    EXPECT_EQ(copy->GetAxes()[1].positiveButton, 0) << "an unnamed code reads back as no key";
    EXPECT_TRUE(copy->GetAxes()[12].invert);
    EXPECT_EQ(copy->GetAxes()[12].type, InputAxis::kJoystickAxis);
    EXPECT_FLOAT_EQ(copy->GetAxes()[12].dead, 0.19f);
    // The lengths match even though the code 37 came back as 0, since both are written as an empty
    // name.
    EXPECT_EQ(WriteObjectBytes(*copy).size(), bytes.size());
    DestroySingleObject(copy);
}

// Pins the exact bytes of one axis, so a change in field order, width or padding fails here even
// if writing and reading still agree with each other.
TEST(InputAxisBytes, OneAxisGolden)
{
    // Only some fields are set. The dead zone is left at its initial value, which appears below as
    // 0.001.
    InputAxis axis("Jump");
    axis.positiveButton = 32;
    axis.gravity = 1000.0f;
    axis.sensitivity = 1000.0f;
    axis.snap = true;
    axis.type = 0;
    axis.axis = 1;
    axis.joyNum = 2;

    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    transfer.Transfer(axis, "data");
    // The write is finished before the bytes are copied out, so the copy covers the complete axis.
    writer.Finish();
    const std::vector<unsigned char> bytes = cache.CopyBytes();

    // Builds the bytes by shifting, lowest first, so the expected data does not depend on the
    // host's byte order: 5 becomes 5, 0, 0, 0.
    auto le32 = [](uint32_t v) {
        return std::vector<unsigned char>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto f32 = [&](float f)
    {
        uint32_t v;
        // Copies the bit pattern of the float; a cast would convert the number instead.
        std::memcpy(&v, &f, 4);
        return le32(v);
    };
    std::vector<unsigned char> expected;
    auto append = [&](const std::vector<unsigned char>& part)
    { expected.insert(expected.end(), part.begin(), part.end()); };
    // A string is its length and then its characters, filled with zeros to a multiple of 4. "Jump"
    // needs no padding, "space" needs three bytes, and an empty string is just a zero length.
    append(le32(4));
    append({'J', 'u', 'm', 'p'});
    append(le32(0)); // descriptiveName
    append(le32(0)); // descriptiveNegativeName
    append(le32(0)); // negativeButton ""
    append(le32(5));
    append({'s', 'p', 'a', 'c', 'e', 0, 0, 0}); // positiveButton, padded to 4
    append(le32(0));                            // altNegativeButton
    append(le32(0));                            // altPositiveButton
    append(f32(1000.0f));
    append(f32(0.001f));
    append(f32(1000.0f));
    // The two bools take one byte each, and two zero bytes complete the group of four.
    append({1, 0, 0, 0}); // snap, invert, alignment
    append(le32(0));      // type
    append(le32(1));      // axis
    append(le32(2));      // joyNum
    EXPECT_EQ(bytes, expected) << "the stored form of one axis";
}

TEST(InputAxesTime, AxesMoveByTheFramesScaledStep)
{
    // Replaces real time, so the steps are exact. Declared first, it outlives both managers, which
    // are destroyed at the end of the test.
    FakeClock clock(50.0);
    RegisterClassesForTest<InputManager, TimeManager>(200);
    InputManager* input = CreateManagerInSlot<InputManager>(kInputManagerSlot);
    TimeManager* time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);

    input->SetKeyState(InputManager::GetKeyCodeByName("right"), true);
    time->Update();
    time->Update(); // the second frame takes the default step, 0.02 s
    // Without an argument the step comes from the time manager, which is why both managers have to
    // be in their global slots here.
    input->ProcessAxes();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.06f, 1e-6f) << "0.02 s at sensitivity 3";

    // The key stays held, so any step other than 0 would show: an unscaled 0.1 s would add 0.3 to
    // the axis.
    time->SetTimeScale(0.0f);
    clock.Advance(0.1);
    time->Update();
    clock.Advance(0.1);
    time->Update();
    // Confirms the premise first; if the step were not 0, an unchanged axis would prove nothing.
    ASSERT_EQ(time->GetDeltaTime(), 0.0f);
    input->ProcessAxes();
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.06f, 1e-6f) << "with the time scale at 0 key axes do not move";

    DestroySingleObject(time);
    DestroySingleObject(input);
}
