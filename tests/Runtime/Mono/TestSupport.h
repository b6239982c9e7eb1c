#pragma once

// What the bridge's tests share: the test classes, a script manager loaded
// per test, and captures of the log and the console.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "support/ConsoleCapture.h"
#include "support/ScriptLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// A class registered under a name of the engine's own, for the mapping to
// managed classes.
#define MIREL_TEST_OBJECT(CppName, RegisteredName, Base, ID)                                                           \
public:                                                                                                                \
    typedef CppName ThisType;                                                                                          \
    typedef Base Super;                                                                                                \
    static constexpr int kClassID = ID;                                                                                \
    static constexpr bool kIsAbstract = false;                                                                         \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return RegisteredName;                                                                                         \
    }                                                                                                                  \
    static void RegisterClassInfo()                                                                                    \
    {                                                                                                                  \
        ::Mirel::RegisterClassInfoFor<CppName>();                                                                      \
    }                                                                                                                  \
    int GetClassIDVirtual() const override                                                                             \
    {                                                                                                                  \
        return ID;                                                                                                     \
    }                                                                                                                  \
    CppName(BaseAllocator* allocator, ObjectCreationMode mode)                                                         \
        : Base(allocator, mode)                                                                                        \
    {                                                                                                                  \
    }

// A named asset with no managed class of its own.
class TestNamedThing : public NamedObject
{
    MIREL_TEST_OBJECT(TestNamedThing, "TestNamedThing", NamedObject, 201)
};

class TestComponent : public EditorExtension
{
    MIREL_TEST_OBJECT(TestComponent, "Component", EditorExtension, 2)
};

class TestBehaviour : public TestComponent
{
    MIREL_TEST_OBJECT(TestBehaviour, "Behaviour", TestComponent, 8)
};

class TestCamera : public TestBehaviour
{
    MIREL_TEST_OBJECT(TestCamera, "Camera", TestBehaviour, 20)
};

class TestScriptComponent : public TestBehaviour
{
    MIREL_TEST_OBJECT(TestScriptComponent, "MonoBehaviour", TestBehaviour, 114)
};

class TestUnmappedBehaviour : public TestBehaviour
{
    MIREL_TEST_OBJECT(TestUnmappedBehaviour, "TestUnmappedBehaviour", TestBehaviour, 202)
};

void RegisterTestClasses();

// The build's folder (the player's base folder in these tests) and its
// "Managed" folder; the source folder, where the fixture scripts live.
const std::string& BuildFolder();
const std::string& ManagedFolder();
const std::string& SourceFolder();

// The assemblies the tests load: engine, (editor), scripts, script language.
std::vector<std::string> StandardAssemblyNames();

// A script manager created and loaded for the test, destroyed after it.
class ScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    MonoManager* CreateManager(const std::vector<std::string>& names);
    void DestroyManager();

    MonoClass* ScriptClass(const char* namespaceName, const char* name);
    MonoMethod* ScriptMethod(const char* namespaceName, const char* className, const char* method, int params);
    // Invokes a static method of the scripts; a managed exception fails the test.
    MonoObject* CallScript(const char* className, const char* method, std::vector<void*> arguments);

    MonoManager* m_Manager = nullptr;
};

// Standard output (file descriptor 1) while it lives.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string Text();

private:
    FILE* m_File;
    int m_Saved;
};

// Runs tests of this executable in a child process, in the working folder,
// with one more environment variable (NAME=value, or empty), disabled tests
// included; its standard output and error go to "output" in the working
// folder. Returns the wait status.
int RunThisExecutable(const std::string& workingFolder, const std::string& gtestFilter, const std::string& environment);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ToStd(MonoObject* managedString);

} // namespace MirelTest
