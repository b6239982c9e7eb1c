// The fixture assembly's managed tests, each reported as a test of its own.

#include "TestSupport.h"

#include "Runtime/Mono/MonoUtility.h"

namespace MirelTest
{

namespace
{

class ManagedTest : public ScriptingTest
{
public:
    explicit ManagedTest(std::string name)
        : m_Name(std::move(name))
    {
    }

    void TestBody() override
    {
        MonoClass* runner = ScriptClass("MirelTests", "ManagedTestRunner");
        ASSERT_NE(nullptr, runner) << "the fixture assembly has the test runner";
        // Managed tests that change the project folder put this back.
        MonoClass* state = ScriptClass("MirelTests", "NativeState");
        MonoClassField* folder = mono_class_get_field_from_name(state, "ProjectFolder");
        mono_field_static_set_value(mono_class_vtable(GetManagedDomain(), state), folder,
                                    CreateManagedString((GetPlayerBaseFolder() + "/").c_str()));

        MonoMethod* run = mono_class_get_method_from_name(runner, "Run", 1);
        void* arguments[1] = {CreateManagedString(m_Name.c_str())};
        MonoObject* exception = nullptr;
        MonoObject* failure = mono_runtime_invoke(run, nullptr, arguments, &exception);
        ASSERT_EQ(nullptr, exception) << "the runner itself failed";
        EXPECT_EQ(nullptr, failure) << ToStd(failure);
    }

private:
    std::string m_Name;
};

std::vector<std::string> ListManagedTests()
{
    SetPlayerBaseFolder(BuildFolder());
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames(StandardAssemblyNames());
    manager->ReloadAssemblies(manager->GetAvailableAssemblyMask());
    std::vector<std::string> names;
    MonoImage* image = manager->GetAssemblyImage(MonoManager::kFirstScriptAssembly);
    MonoClass* runner = image ? mono_class_from_name(image, "MirelTests", "ManagedTestRunner") : nullptr;
    if (runner)
    {
        MonoObject* exception = nullptr;
        MonoArray* list = reinterpret_cast<MonoArray*>(
            mono_runtime_invoke(mono_class_get_method_from_name(runner, "List", 0), nullptr, nullptr, &exception));
        for (int i = 0; list && i < GetManagedArrayLength(list); ++i)
            names.push_back(ConvertManagedString(mono_array_get(list, MonoString*, i)));
    }
    DestroySingleObject(manager);
    return names;
}

} // namespace

void RegisterManagedTests()
{
    for (const std::string& name : ListManagedTests())
    {
        const size_t dot = name.rfind('.');
        std::string suite = "Managed_" + name.substr(0, dot);
        for (char& c : suite)
            c = c == '.' ? '_' : c;
        const std::string test = name.substr(dot + 1);
        testing::RegisterTest(suite.c_str(), test.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [name]() -> ScriptingTest* { return new ManagedTest(name); });
    }
}

} // namespace MirelTest
