// The internal-call table and the conventions of the calls: what scripts see
// when they pass bad input.

#include "TestSupport.h"

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <set>

namespace MirelTest
{

namespace
{

// The tests call fixture scripts that call back into native code, and compare what the script
// reports. For raised exceptions the path is: a test invokes the managed Outcome method, that
// calls the extern bound to RaiseProbe, the probe raises, and the script returns the exception as
// "type|message", or "none". This flag is shared by the probe and its test and has to be cleared
// before a call, or an earlier call's result would count. Other tests compare the registration
// table with the engine assembly and check names, log lines and console output.
bool gDestructorRan = false;

// Shows whether a native frame was unwound: the flag is set only if the destructor really runs.
struct RunsItsDestructor
{
    ~RunsItsDestructor() { gDestructorRan = true; }
};

// The kinds are the numbers used in RaisedExceptionsReachTheScriptAfterNativeCleanUp, so both must
// change together. A kind without a case, such as 8, raises nothing and gives the outcome "none".
void RaiseProbe(int kind)
{
    // Declared ahead of the switch so that it is alive whenever a raise leaves the function.
    RunsItsDestructor local;
    switch (kind)
    {
    case 0:
        RaiseNullException();
        return;
    case 1:
        RaiseNullExceptionFormatted("gone %d", 3);
        return;
    case 2:
        RaiseOutOfRangeException("index %d", 9);
        return;
    case 3:
        RaiseSecurityException("No valid crossdomain policy available to allow access");
        return;
    case 4:
        RaiseSystemException("ArgumentException", "arg %s", "x");
        return;
    case 5:
        RaiseMirelException("bad %s", "tag");
        return;
    case 6:
        // Longer than the message buffer, to show the cut. The text goes in as an argument to
        // "%s", not as the format itself.
        RaiseMirelException("%s", std::string(6000, 'm').c_str());
        return;
    case 7:
        // No such class exists; the script is expected to see a plain System.Exception with the
        // message kept.
        RaiseSystemException("NoSuchException", "unknown");
        return;
    default:
        return;
    }
}

} // namespace

// Stands outside the unnamed namespaces so that other sources can call it. It has to run before a
// script first calls the extern.
void RegisterTestInternalCalls()
{
    // The name carries no signature, so Mono does not compare parameters here: the managed
    // declaration has to take one int, as RaiseProbe does.
    mono_add_internal_call("Fixtures.RaiseProbe::Raise", reinterpret_cast<const void*>(&RaiseProbe));
}

namespace
{

class InternalCallTest : public ScriptingTest
{
protected:
    // Arguments follow Mono's invoke convention: the address of a value such as an int, but the
    // object pointer itself for a reference.
    std::string Outcome(const char* method, std::vector<void*> arguments)
    {
        return ToStd(CallScript("RaiseProbe", method, arguments));
    }
};

TEST_F(InternalCallTest, TheTableMatchesTheEngineAssemblysInternalCalls)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    std::set<std::string> registered;
    for (size_t i = 0; i < count; ++i)
    {
        // The insertion reports false for a name already in the set, which exposes a double
        // registration.
        EXPECT_TRUE(registered.insert(table[i].name).second) << table[i].name << " is registered once";
        EXPECT_NE(nullptr, table[i].function) << table[i].name;
    }

    MonoArray* names = reinterpret_cast<MonoArray*>(CallScript("InternalCallNames", "List", {}));
    ASSERT_NE(nullptr, names);
    std::set<std::string> declared;
    for (int i = 0; i < GetManagedArrayLength(names); ++i)
        declared.insert(ConvertManagedString(mono_array_get(names, MonoString*, i)));

    // Checked in both directions: a declared call without a function fails only once a script uses
    // it, and a registered one without a declaration is out of scripts' reach.
    for (const std::string& name : declared)
        EXPECT_TRUE(registered.count(name)) << name << " is declared in the engine assembly but not registered";
    for (const std::string& name : registered)
        EXPECT_TRUE(declared.count(name)) << name << " is registered but the engine assembly declares no such call";
}

struct RaiseCase
{
    int kind;
    const char* outcome;
};

TEST_F(InternalCallTest, RaisedExceptionsReachTheScriptAfterNativeCleanUp)
{
    // Kind 6 is left out because its expected text depends on the buffer size; it is checked after
    // the loop.
    const RaiseCase cases[] = {
        {0, "System.NullReferenceException|"},
        {1, "System.NullReferenceException|gone 3"},
        {2, "System.IndexOutOfRangeException|index 9"},
        {3, "System.Security.SecurityException|No valid crossdomain policy available to allow access"},
        {4, "System.ArgumentException|arg x"},
        {5, "MirelEngine.MirelException|bad tag"},
        {7, "System.Exception|unknown"},
        {8, "none"},
    };
    for (const RaiseCase& c : cases)
    {
        gDestructorRan = false;
        // The invoke takes a pointer to non-const data, so the constant case's number is copied.
        int kind = c.kind;
        EXPECT_EQ(c.outcome, Outcome("Outcome", {&kind})) << "raise kind " << c.kind;
        EXPECT_TRUE(gDestructorRan) << "the native call's locals are destroyed before the script sees the exception";
    }
    int longKind = 6;
    const std::string outcome = Outcome("Outcome", {&longKind});
    // One place of the buffer goes to the terminating zero, so one character less than its size
    // arrives.
    EXPECT_EQ("MirelEngine.MirelException|" + std::string(kManagedExceptionMessageSize - 1, 'm'), outcome)
        << "messages are cut to the buffer";
}

TEST_F(InternalCallTest, BadObjectsRaiseInsteadOfCrashing)
{
    TestNamedThing* thing = static_cast<TestNamedThing*>(Object::Produce(TestNamedThing::kClassID));
    thing->SetName("Block");
    MonoObject* live = GetManagedWrapper(thing);
    TestNamedThing* doomed = static_cast<TestNamedThing*>(Object::Produce(TestNamedThing::kClassID));
    // The wrapper is fetched while the native object still exists. Destroying the object then
    // leaves a managed wrapper with nothing behind it.
    MonoObject* dead = GetManagedWrapper(doomed);
    DestroySingleObject(doomed);

    struct Case
    {
        const char* method;
        MonoObject* object;
        const char* outcome;
    };
    // A dead wrapper and a true null raise the same type but differ in message: empty for the
    // first, the runtime's own text for the second. Asking a dead wrapper for its text raises
    // nothing and yields "null".
    const Case cases[] = {
        {"NameOutcome", live, "none"},
        {"NameOutcome", dead, "System.NullReferenceException|"},
        {"NameOutcome", nullptr, "System.NullReferenceException|Object reference not set to an instance of an object"},
        {"RenameOutcome", dead, "System.NullReferenceException|"},
        {"TextOutcome", live, "text|Block (MirelEngine.TestNamedThing)"},
        {"TextOutcome", dead, "text|null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome, Outcome(c.method, {c.object}))
            << c.method << (c.object == dead ? " on a dead wrapper" : "");
    DestroySingleObject(thing);
}

TEST_F(InternalCallTest, NamesAndTextsOfObjects)
{
    TestNamedThing* thing = static_cast<TestNamedThing*>(Object::Produce(TestNamedThing::kClassID));
    thing->SetName("before");
    MonoObject* wrapper = GetManagedWrapper(thing);
    EXPECT_EQ("before", ToStd(CallScript("EngineObjects", "NameOf", {wrapper})));
    // The name mixes two-byte and four-byte UTF-8 sequences. The four-byte one is a surrogate pair
    // in a managed string, so a conversion that treats each UTF-16 unit alone would break it.
    CallScript("EngineObjects", "Rename", {wrapper, CreateManagedString("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80")});
    EXPECT_STREQ("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80", thing->GetName()) << "the name crosses as UTF-8";
    CallScript("EngineObjects", "Rename", {wrapper, nullptr});
    EXPECT_STREQ("", thing->GetName()) << "a null name is the empty name";

    TestScriptComponent* component = static_cast<TestScriptComponent*>(Object::Produce(TestScriptComponent::kClassID));
    MonoObject* instance = CreateManagedObject(ScriptClass("Fixtures", "MyBehaviour"));
    BindManagedWrapper(instance, component);
    // The component was given no name, so the text starts with the space that would follow it; a
    // named object reads "Block (MirelEngine.TestNamedThing)".
    EXPECT_EQ(" (Fixtures.MyBehaviour)", ToStd(CallScript("EngineObjects", "TextOf", {instance})))
        << "a script component reads as its script's class";
    DestroySingleObject(component);
    DestroySingleObject(thing);
}

TEST_F(InternalCallTest, ScriptLogLinesReachTheLogEntry)
{
    TestNamedThing* thing = static_cast<TestNamedThing*>(Object::Produce(TestNamedThing::kClassID));
    ScriptLogCapture log;
    ConsoleCapture console;
    int levels[] = {0, 1, 2};
    // Taken by reference because the call needs the address of an int that is not const.
    for (int& level : levels)
        CallScript("EngineObjects", "Log", {&level, CreateManagedString("line"), GetManagedWrapper(thing)});
    ASSERT_EQ(3u, log.Entries().size());
    EXPECT_EQ(kLogTypeLog, log.Entries()[0].logType) << "level 0 is a plain log line";
    EXPECT_EQ(kLogTypeWarning, log.Entries()[1].logType) << "level 1 is a warning";
    EXPECT_EQ(kLogTypeError, log.Entries()[2].logType) << "level 2 is an error";
    EXPECT_NE(std::string::npos,
              console.Text().find("(Filename: Runtime/ExportGenerated/iPhonePlayer-armv6/MirelEngineDebug Line: 34)"))
        << console.Text();
    DestroySingleObject(thing);
}

TEST_F(InternalCallTest, TheConsoleWriterWritesToStandardOutput)
{
    // Has to exist before the script writes, or the text would miss the capture.
    StdoutCapture out;
    CallScript("EngineObjects", "WriteToConsole", {CreateManagedString("to the console \xC3\xA9\n")});
    EXPECT_EQ("to the console \xC3\xA9\n", out.Text());
}

} // namespace

} // namespace MirelTest
