// The fixture assembly's managed tests, each reported as a test of its own.

#include "TestSupport.h"

#include "Runtime/Mono/MonoUtility.h"

namespace MirelTest
{

namespace
{

// Turns each test that the managed runner lists into a GoogleTest test of its own.
// RegisterManagedTests must run before the tests are started: it loads the assemblies with a
// temporary manager, copies the names and registers one factory per name. When such a test runs,
// it passes its name back to the managed runner, which returns null or a failure text. If the
// listing fails, a single failing test is registered in place of the managed ones.
class ManagedTest : public ScriptingTest
{
public:
    explicit ManagedTest(std::string name)
        : m_Name(std::move(name))
    {
    }

    void TestBody() override
    {
        // Looked up anew in each test, since the manager used for the listing is destroyed before
        // any test runs.
        MonoClass* runner = ScriptClass("MirelTests", "ManagedTestRunner");
        ASSERT_NE(nullptr, runner) << "the fixture assembly has the test runner";
        // Managed tests that change the project folder put this back.
        MonoClass* state = ScriptClass("MirelTests", "NativeState");
        MonoClassField* folder = mono_class_get_field_from_name(state, "ProjectFolder");
        // Static fields belong to a class's vtable in one domain, hence the vtable lookup. The
        // string is passed as the object pointer itself.
        mono_field_static_set_value(mono_class_vtable(GetManagedDomain(), state), folder,
                                    CreateManagedString((GetPlayerBaseFolder() + "/").c_str()));

        MonoMethod* run = mono_class_get_method_from_name(runner, "Run", 1);
        void* arguments[1] = {CreateManagedString(m_Name.c_str())};
        MonoObject* exception = nullptr;
        MonoObject* failure = mono_runtime_invoke(run, nullptr, arguments, &exception);
        // An exception out of Run means the runner broke; a failing managed test comes back as the
        // returned text instead.
        ASSERT_EQ(nullptr, exception) << "the runner itself failed";
        EXPECT_EQ(nullptr, failure) << ToStd(failure);
    }

private:
    std::string m_Name;
};

// Stands for the managed tests when they could not be listed.
class ListingFailed : public testing::Test
{
public:
    explicit ListingFailed(std::string error)
        : m_Error(std::move(error))
    {
    }
    void TestBody() override { FAIL() << "the managed tests could not be listed: " << m_Error; }

private:
    std::string m_Error;
};

// The managed tests the runner lists. A fixture assembly that is missing,
// has no runner or lists nothing is an error: an executable that silently
// registered no managed tests would pass whatever the managed side does.
std::vector<std::string> ListManagedTests(std::string& error)
{
    // No fixture has set anything up at this point, so the folder, the manager and the assembly
    // names are prepared here, ahead of the reload.
    SetPlayerBaseFolder(BuildFolder());
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames(StandardAssemblyNames());
    manager->ReloadAssemblies(manager->GetAvailableAssemblyMask());
    std::vector<std::string> names;
    const std::string assembly = StandardAssemblyNames()[MonoManager::kFirstScriptAssembly];
    MonoImage* image = manager->GetAssemblyImage(MonoManager::kFirstScriptAssembly);
    // Each lookup depends on the one before, so the first null decides which error is reported
    // below.
    MonoClass* runner = image ? mono_class_from_name(image, "MirelTests", "ManagedTestRunner") : nullptr;
    MonoMethod* list = runner ? mono_class_get_method_from_name(runner, "List", 0) : nullptr;
    if (!image)
        error = "the fixture assembly " + assembly + " did not load";
    else if (!runner)
        error = "the fixture assembly " + assembly + " has no class MirelTests.ManagedTestRunner";
    else if (!list)
        error = "MirelTests.ManagedTestRunner has no method List()";
    else
    {
        MonoObject* exception = nullptr;
        MonoArray* listed = reinterpret_cast<MonoArray*>(mono_runtime_invoke(list, nullptr, nullptr, &exception));
        // An exception or a null result ends the loop before the array is touched; a null result
        // then counts as no tests listed.
        for (int i = 0; !exception && listed && i < GetManagedArrayLength(listed); ++i)
            names.push_back(ConvertManagedString(mono_array_get(listed, MonoString*, i)));
        if (exception)
            error = "MirelTests.ManagedTestRunner.List() threw";
        else if (names.empty())
            error = "MirelTests.ManagedTestRunner.List() listed no tests";
    }
    // The names are already copied into native strings, so they outlive the manager.
    DestroySingleObject(manager);
    return names;
}

} // namespace

void RegisterManagedTests()
{
    std::string error;
    const std::vector<std::string> names = ListManagedTests(error);
    if (!error.empty())
    {
        // The factory runs after this function has returned, so it keeps its own copy of the
        // error.
        testing::RegisterTest("ManagedTests", "Listed", nullptr, nullptr, __FILE__, __LINE__,
                              [error]() -> testing::Test* { return new ListingFailed(error); });
        return;
    }
    for (const std::string& name : names)
    {
        // "Fixtures.Math.Adds" becomes suite "Managed_Fixtures_Math" and test "Adds". Without a
        // dot, rfind gives npos, and npos + 1 wraps to 0, so the whole name serves for both parts.
        const size_t dot = name.rfind('.');
        std::string suite = "Managed_" + name.substr(0, dot);
        // GoogleTest puts a dot between suite and test, so the suite itself should have none.
        for (char& c : suite)
            c = c == '.' ? '_' : c;
        const std::string test = name.substr(dot + 1);
        // The factory's return type tells GoogleTest the fixture class, which must be the same
        // throughout a suite. The full dotted name is captured by value for the runner.
        testing::RegisterTest(suite.c_str(), test.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [name]() -> ScriptingTest* { return new ManagedTest(name); });
    }
}

} // namespace MirelTest
