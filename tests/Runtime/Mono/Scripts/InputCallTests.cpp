// The input and on-screen keyboard members as scripts reach them: keys by
// code and by name, the emulated mouse, named axes and the accelerometer,
// the keyboard objects over the platform's one keyboard, and the bad input
// they refuse. Spies in front of three internal calls show what the managed
// members pass them.

#include "ScriptTestSupport.h"

#include "Platform/os/OSTouch.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/MirelEngineInput.h"
#include "Runtime/ExportGenerated/MirelEngineiPhoneKeyboard.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "support/FixtureCall.h"

#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

namespace
{

// What the spied calls were given, in order.
std::vector<std::string> gSpied;

// Notes the arguments exactly as the managed Open call passed them and then hands them on, so the
// keyboard still opens and the test can check its state.
void SpyConstructorHelper(MonoObject* self, iPhoneKeyboardConstructorArguments arguments)
{
    // Quotes mark a real string, which keeps an empty one ('') apart from a null one.
    auto text = [](MonoString* s) { return s ? "'" + ConvertManagedString(s) + "'" : std::string("null"); };
    // The four flags are written as digits in the order autocorrection, multiline, secure, alert,
    // so "0110" means multiline and secure.
    gSpied.push_back("open " + text(arguments.text) + " placeholder " + text(arguments.placeholder) + " type " +
                     std::to_string(arguments.keyboardType) + " flags " + std::to_string(arguments.autocorrection) +
                     std::to_string(arguments.multiline) + std::to_string(arguments.secure) +
                     std::to_string(arguments.alert));
    iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper(self, arguments);
}

MonoBoolean SpyGetKeyUpInt(int key)
{
    // The note is made before the call goes on, so a key code that the engine refuses is recorded
    // as well.
    gSpied.push_back("GetKeyUpInt " + std::to_string(key));
    return Input_CUSTOM_GetKeyUpInt(key);
}

MonoBoolean SpyGetKeyUpString(MonoString* name)
{
    gSpied.push_back("GetKeyUpString " + ConvertManagedString(name));
    return Input_CUSTOM_GetKeyUpString(name);
}

// Stands in for the platform's keyboard view. It shows nothing and keeps the last request, so a
// test can see what reached the view after the engine handled the script's arguments.
class RecordingKeyboardView : public OSKeyboardView
{
public:
    bool Show(const OSKeyboardRequest& request) override
    {
        last = request;
        // Reports the keyboard as shown, so opening succeeds without a screen.
        return true;
    }
    void Hide() override {}
    OSKeyboardRequest last;
};

class InputCallTest : public ScriptTest
{
protected:
    // Scale and height are fixed so that expected mouse positions can be worked out by hand. The
    // functions are static because they are passed as plain function pointers.
    static float ContentScale() { return 1.0f; }
    static int ScreenHeight() { return 480; }

    // Input state, touches, the keyboard and the list of spied calls outlive a single test, so
    // each of them is put back to a known start here.
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID));
        m_Input->Reset();
        // The input calls reach the manager through the context, so it must be in its slot before
        // a script reads any input.
        SetManagerInContext(kInputManagerSlot, m_Input);
        SetTouchScreenQueries(&ContentScale, &ScreenHeight);
        ResetTouchInput();
        InitKeyboard(m_View);
        gSpied.clear();
    }
    void TearDown() override
    {
        // The script side is called first, while both the script runtime and the keyboard are
        // still up; the base teardown comes last for the same reason.
        CallFixture(ScriptMethod("Behaviours", "InputCalls", "Forget", 0), "InputCalls.Forget", {});
        ShutdownKeyboard();
        ResetTouchInput();
        // Takes back the pointers to this fixture's functions, so later tests do not read its
        // scale and height.
        SetTouchScreenQueries(nullptr, nullptr);
        ScriptTest::TearDown();
    }

    std::string Recorded(const char* method, std::vector<void*> arguments)
    {
        Drain();
        CallFixture(ScriptMethod("Behaviours", "InputCalls", method, int(arguments.size())),
                    std::string("InputCalls.") + method, arguments);
        const Events events = Drain();
        EXPECT_EQ(1u, events.size()) << "InputCalls." << method << " records one outcome";
        return events.empty() ? std::string() : events.back();
    }
    static MonoString* S(const char* text) { return CreateManagedString(text); }
    // Moves one touch and reports it as the changed one, with all touches of the moment beside it.
    // A touch that begins has no earlier place, so its previous position is its own.
    void Touch(OSTouch& touch, OSTouchPhase phase, float x, float y, std::vector<const OSTouch*> all)
    {
        touch.phase = phase;
        // The previous position is read from the touch before x and y are overwritten below; the
        // other order would lose the movement.
        touch.previousX = phase == kOSTouchBegan ? x : touch.x;
        touch.previousY = phase == kOSTouchBegan ? y : touch.y;
        touch.x = x;
        touch.y = y;
        ProcessTouches({&touch}, all);
    }
    // The old frame is closed before the touches are read, so a press they cause belongs to the
    // new frame. That is why "mouse 0" reads down right after a call to this.
    void NextFrame()
    {
        m_Input->EndFrame();
        UpdateTouches();
    }

    InputManager* m_Input = nullptr;
    // The keyboard works with this object from SetUp until ShutdownKeyboard in TearDown, so it has
    // to live as long as the fixture.
    RecordingKeyboardView m_View;
};

// Sets up one frame of input and reads it in many ways, then moves through two more frames with a
// second finger and with the fingers lifted.
TEST_F(InputCallTest, AxesKeysMouseAndAccelerometerAsScriptsReadThem)
{
    std::vector<InputAxis>& axes = m_Input->GetAxes();
    axes.clear();
    for (const char* name : {"Pair", "Pair", "Even", "Even"})
        axes.push_back(InputAxis(name));
    // Axes of the same name compete by size without regard to sign: -0.7 beats 0.3. The Even pair
    // is a tie, and the 0.5 entered first is read.
    axes[0].value = 0.3f;
    axes[1].value = -0.7f;
    axes[2].value = 0.5f;
    axes[3].value = -0.5f;
    StoreAccelerationSample(Vector3f(0.25f, -1.0f, 0.5f));
    // Pressed before the frame ends, so by the time of the checks "a" is held but no longer counts
    // as going down.
    m_Input->SetKeyState(97, true);
    OSTouch first, second;
    Touch(first, kOSTouchBegan, 10.0f, 20.0f, {&first});
    NextFrame();
    // "b" goes down and up within this frame; "a" is held since the last.
    m_Input->SetKeyState(98, true);
    // Released in the same frame, "b" still reads as held, down and up at once, so a quick tap is
    // not lost.
    m_Input->SetKeyState(98, false);

    struct Case
    {
        const char* method;
        std::vector<void*> arguments;
        const char* outcome;
    };
    // The arguments are passed by address, so these variables must stay alive until the loop below
    // has run.
    int zero = 0, one = 1, code530 = 530, minusOne = -1, codeB = 98, codeA = 97;
    // Adding 323 gives 2147483323, -77 and 529. The first two are no key codes, yet the mouse
    // calls answer False where the calls by code raise; 529 is one below the refused 530.
    int largeButton = 2147483000, negativeButton = -400, button206 = 206;
    const Case cases[] = {
        {"Axis", {S("Pair")}, "axis -0.7"},
        {"Axis", {S("Even")}, "axis 0.5"},
        {"Axis", {S("Nowhere")}, "axis 0"},
        {"KeyUpByCode", {&zero}, "up False"},
        {"KeyUpByCode", {&codeB}, "up True"},
        {"KeyUpByCode", {&codeA}, "up False"},
        {"KeyUpByCode", {&code530}, "MirelEngine.MirelException: Invalid KeyCode enum."},
        {"KeyUpByCode", {&minusOne}, "MirelEngine.MirelException: Invalid KeyCode enum."},
        {"KeyByName", {S("a")}, "held True down False up False"},
        {"KeyByName", {S("b")}, "held True down True up True"},
        {"KeyByName", {S("mouse 0")}, "held True down True up False"},
        {"KeyByName", {S("A")}, "MirelEngine.MirelException: Input Key named: A is unknown"},
        {"KeyByName", {S("")}, "MirelEngine.MirelException: Input Key named:  is unknown"},
        {"Mouse", {&zero}, "held True down True up False"},
        {"Mouse", {&one}, "held False down False up False"},
        // Buttons reach the key codes 323 + n: "joystick 9 button 19" here.
        {"Mouse", {&button206}, "held False down False up False"},
        {"Mouse", {&largeButton}, "held False down False up False"},
        {"Mouse", {&negativeButton}, "held False down False up False"},
        {"Position", {}, "mouse 10,460,0 tilt 0.25,-1,0.5"},
    };
    // No frame passes between the cases, so each of them sees the same down and up states.
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome, Recorded(c.method, c.arguments)) << c.method;

    // The touches at (10, 20) and (30, 40) have their mean at (20, 30). Touches count y from the
    // top and the mouse from the bottom, so the mouse is at 480 - 30 = 450.
    Touch(second, kOSTouchBegan, 30.0f, 40.0f, {&first, &second});
    NextFrame();
    EXPECT_EQ("mouse 20,450,0 tilt 0.25,-1,0.5", Recorded("Position", {})) << "the mean of the touches";
    EXPECT_EQ("held True down True up False", Recorded("Mouse", {&one})) << "two fingers hold button 1";
    // Both fingers lift within one frame, and the ended touches are still in the full list so that
    // their end can be seen.
    Touch(first, kOSTouchEnded, 10.0f, 20.0f, {&first, &second});
    Touch(second, kOSTouchEnded, 30.0f, 40.0f, {&first, &second});
    NextFrame();
    EXPECT_EQ("held False down False up True", Recorded("Mouse", {&zero})) << "released when the fingers lift";
}

// The results of the reads do not matter here. What counts is which native call each managed
// overload chose, as noted by the spies.
TEST_F(InputCallTest, KeyUpByCodeAndByNameReachDifferentCalls)
{
    int codeA = 97;
    Recorded("KeyUpByCode", {&codeA});
    Recorded("KeyByName", {S("left shift")});
    EXPECT_EQ((std::vector<std::string>{"GetKeyUpInt 97", "GetKeyUpString left shift"}), gSpied);
}

TEST_F(InputCallTest, TheKeyboardsOpenCallsPassTheirSettings)
{
    EXPECT_EQ("opened", Recorded("OpenFive", {S("five")}));
    EXPECT_EQ("opened", Recorded("OpenSeven", {S("seven"), S("hint")}));
    EXPECT_EQ("opened", Recorded("OpenSeven", {S("null hint"), nullptr}));
    // The null hint reaches the native call as null; it is turned into an empty text further on,
    // as the view's last request shows.
    EXPECT_EQ((std::vector<std::string>{"open 'five' placeholder '' type 3 flags 0110",
                                        "open 'seven' placeholder 'hint' type 7 flags 1001",
                                        "open 'null hint' placeholder null type 7 flags 1001"}),
              gSpied)
        << "the five-argument Open: alert off and an empty placeholder, not a null one";
    EXPECT_TRUE(m_View.last.alert);
    EXPECT_EQ("", m_View.last.placeholder) << "a null placeholder is the empty text";
}

// Two script objects share one platform keyboard, so text and done state follow the keyboard and
// not the object that opened it.
TEST_F(InputCallTest, KeyboardObjectsReadTheOneKeyboard)
{
    EXPECT_EQ("opened", Recorded("OpenSeven", {S("first"), S("")}));
    PlayerKeyboardTextInput(" typed");
    EXPECT_EQ("text first typed done False", Recorded("State", {})) << "the text reads while open";
    // Opening again replaces the text: "first typed" is gone, and the "!" below is added to
    // "second".
    EXPECT_EQ("opened", Recorded("OpenOther", {S("second")}));
    PlayerKeyboardTextInput("!");
    PlayerKeyboardAction(kOSKeyboardReturn);
    EXPECT_EQ("text second! done True other second! done True", Recorded("State", {}))
        << "both objects report the keyboard opened last";

    // Destroys the first object's record only. The keyboard stays done, and the other object goes
    // on reading it.
    EXPECT_EQ("destroyed", Recorded("Destroy", {}));
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_EQ("text  done False other second! done True", Recorded("State", {}))
        << "a destroyed record reads empty and not done, whatever the keyboard says";
    EXPECT_EQ("destroyed", Recorded("Destroy", {})) << "a second destroy does nothing";
}

TEST_F(InputCallTest, AutorotationSettersReachTheKeyboard)
{
    MonoBoolean yes = 1, no = 0;
    // The values alternate, so two neighbouring orientations swapped on the way would show up in
    // the checks.
    EXPECT_EQ("set", Recorded("Autorotate", {&no, &yes, &no, &yes}));
    EXPECT_FALSE(GetKeyboardAutorotation(1));
    EXPECT_TRUE(GetKeyboardAutorotation(2));
    EXPECT_FALSE(GetKeyboardAutorotation(3));
    EXPECT_TRUE(GetKeyboardAutorotation(4));
}

} // namespace

// Spies pass through to the engine's calls, so every other test of this
// executable still reaches the real ones.
void RegisterInputCallSpies()
{
    // Mono keeps one function for each name and a later registration replaces the earlier one, so
    // these must run after the engine registers its own calls and before a script first uses them.
    mono_add_internal_call("MirelEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper",
                           reinterpret_cast<const void*>(&SpyConstructorHelper));
    mono_add_internal_call("MirelEngine.Input::GetKeyUpInt", reinterpret_cast<const void*>(&SpyGetKeyUpInt));
    mono_add_internal_call("MirelEngine.Input::GetKeyUpString", reinterpret_cast<const void*>(&SpyGetKeyUpString));
}

} // namespace MirelTest
