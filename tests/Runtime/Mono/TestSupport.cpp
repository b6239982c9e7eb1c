/*
 * Gives the bridge's tests their folders, a script manager per test, calls into the fixture
 * scripts, and ways to capture output or run a child process. SetUp points the player at the build
 * folder, creates a manager and loads the standard assemblies; the lookup helpers then read
 * classes and methods through m_Manager, so they need a live manager. TearDown destroys it and
 * restores the base folder.
 */
#include "TestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "support/FixtureCall.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace MirelTest
{

namespace
{
std::string ReadStream(FILE* file)
{
    fflush(file);
    std::string text;
    // Standard output shares this file's offset during a capture. Reading through to the end
    // leaves the offset there, so later output is appended.
    rewind(file);
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, read);
    return text;
}
} // namespace

// Must run before Object::InitializeAllClasses, as main does it.
void RegisterTestClasses()
{
    RegisterClassStartup<MonoManager>();
    RegisterClassStartup<TestNamedThing>();
    RegisterClassStartup<TestComponent>();
    RegisterClassStartup<TestBehaviour>();
    RegisterClassStartup<TestCamera>();
    RegisterClassStartup<TestScriptComponent>();
    RegisterClassStartup<TestUnmappedBehaviour>();
}

const std::string& BuildFolder()
{
    static std::string folder = []
    {
        // Drops the last path component, so "/b/Managed" gives "/b". A path without a slash comes
        // back whole.
        std::string managed = ManagedFolder();
        return managed.substr(0, managed.rfind('/'));
    }();
    return folder;
}

const std::string& ManagedFolder()
{
    static std::string folder = []
    {
        // Read once and kept; an unset variable gives an empty path.
        const char* value = getenv("MIREL_TEST_MANAGED_DIR");
        return std::string(value ? value : "");
    }();
    return folder;
}

const std::string& SourceFolder()
{
    static std::string folder = MIREL_TEST_SOURCE_DIR;
    return folder;
}

std::vector<std::string> StandardAssemblyNames()
{
    // The order counts, because ScriptClass picks the script assembly by index.
    return {"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll", "MirelScript.Lang.dll"};
}

void ScriptingTest::SetUp()
{
    SetPlayerBaseFolder(BuildFolder());
    CreateManager(StandardAssemblyNames());
    // A failed load ends SetUp, and the test body is then skipped.
    ASSERT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
        << "the engine, script and script-language assemblies load";
}

void ScriptingTest::TearDown()
{
    DestroyManager();
    SetPlayerBaseFolder(BuildFolder());
}

// Replaces the current manager, and the fixture keeps ownership of the new one. Nothing is loaded
// yet: the caller still has to call ReloadAssemblies.
MonoManager* ScriptingTest::CreateManager(const std::vector<std::string>& names)
{
    DestroyManager();
    m_Manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    m_Manager->SetAssemblyNames(names);
    return m_Manager;
}

void ScriptingTest::DestroyManager()
{
    if (m_Manager)
        DestroySingleObject(m_Manager);
    // Clearing the pointer makes a second call harmless, so a test may destroy the manager before
    // TearDown does.
    m_Manager = nullptr;
}

MonoClass* ScriptingTest::ScriptClass(const char* namespaceName, const char* name)
{
    MonoImage* image = m_Manager->GetAssemblyImage(MonoManager::kFirstScriptAssembly);
    return image ? mono_class_from_name(image, namespaceName, name) : nullptr;
}

MonoMethod* ScriptingTest::ScriptMethod(const char* namespaceName, const char* className, const char* method,
                                        int params)
{
    MonoClass* klass = ScriptClass(namespaceName, className);
    // A missing class or method gives null.
    return klass ? mono_class_get_method_from_name(klass, method, params) : nullptr;
}

MonoObject* ScriptingTest::CallScript(const char* className, const char* method, std::vector<void*> arguments)
{
    return CallFixture(ScriptMethod("Fixtures", className, method, int(arguments.size())),
                       std::string(className) + "." + method, arguments);
}

StdoutCapture::StdoutCapture()
    : m_File(tmpfile())
{
    // Text buffered earlier must reach the real output before the descriptor is switched.
    fflush(stdout);
    m_Saved = dup(1);
    dup2(fileno(m_File), 1);
}

StdoutCapture::~StdoutCapture()
{
    // Flushed before the descriptor is restored, or captured text would leak to the real output.
    fflush(stdout);
    dup2(m_Saved, 1);
    close(m_Saved);
    fclose(m_File);
}

std::string StdoutCapture::Text()
{
    fflush(stdout);
    return ReadStream(m_File);
}

int RunThisExecutable(const std::string& workingFolder, const std::string& gtestFilter, const std::string& environment)
{
    char path[PATH_MAX] = {};
    // readlink adds no terminator, so the returned length bounds the path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return -1;
    const std::string command = "cd '" + workingFolder + "' && " + (environment.empty() ? "" : environment + " ") +
                                "'" + std::string(path, size_t(length)) +
                                "' --gtest_also_run_disabled_tests --gtest_filter=" + gtestFilter + " >output 2>&1";
    return std::system(command.c_str());
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

std::string ToStd(MonoObject* managedString)
{
    return ConvertManagedString(reinterpret_cast<MonoString*>(managedString));
}

} // namespace MirelTest
