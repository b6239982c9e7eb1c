// How the process ends with the managed runtime in it, seen from outside: a
// child run of this executable arms the managed side and exits (or crashes),
// and the parent checks what it left behind.

#include "TestSupport.h"

#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Mono/MonoUtility.h"
#include "support/ScratchFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace MirelTest
{
namespace
{

const char* const kProbeFolderVariable = "MIREL_SHUTDOWN_PROBE_FOLDER";

// The child runs: they start with DISABLED_ so that only a parent below runs
// them, each in a process of its own.
class ShutdownChild : public ScriptingTest
{
};

TEST_F(ShutdownChild, DISABLED_ArmShutdownProbe)
{
    const char* folder = getenv(kProbeFolderVariable);
    ASSERT_NE(nullptr, folder);
    CallScript("ShutdownProbe", "Arm", {CreateManagedString(folder)});
}

TEST_F(ShutdownChild, DISABLED_CrashInNativeCode)
{
    std::abort();
}

// Runs one child test with the scratch folder as its working folder and
// probe folder.
int RunChild(const ScratchFolder& folder, const char* test)
{
    return RunThisExecutable(folder.Path(), test, std::string(kProbeFolderVariable) + "='" + folder.Path() + "'");
}

TEST(RuntimeShutdown, ExitRunsProcessExitFinalizersAndForegroundThreadsWithoutWaiting)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const int status = RunChild(folder, "ShutdownChild.DISABLED_ArmShutdownProbe");
    const std::string output = ReadFile(folder.File("output"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    EXPECT_EQ("process exit", ReadFile(folder.File("process-exit"))) << "AppDomain.ProcessExit ran";
    EXPECT_EQ("finalized", ReadFile(folder.File("finalized"))) << "a live object's finalizer ran";
    EXPECT_EQ("kept", ReadFile(folder.File("unflushed"))) << "an unflushed FileStream was written";
    EXPECT_EQ("done", ReadFile(folder.File("foreground-thread"))) << "a foreground thread was waited for";
    EXPECT_EQ(std::string::npos, output.find("Waiting on threads to park")) << output;
}

TEST(RuntimeShutdown, ANativeCrashWritesNoReportIntoTheWorkingFolder)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const int status = RunChild(folder, "ShutdownChild.DISABLED_CrashInNativeCode");
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the crash ends the child";
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(0u, entry.path().filename().string().rfind("mono_crash", 0)) << entry.path();
}

// A crashing player must end by itself: the runtime may not attach the
// system debugger, whatever runtime options the user set.
TEST(RuntimeShutdown, TheRuntimeNeverAttachesTheDebuggerOnACrash)
{
    const char* saved = getenv("MONO_DEBUG");
    const std::string before = saved ? saved : "";
    struct Case
    {
        const char* given;
        const char* wanted;
    };
    for (const Case& c :
         {Case{nullptr, "no-gdb-backtrace"}, Case{"", "no-gdb-backtrace"}, Case{"casts", "casts,no-gdb-backtrace"},
          Case{"no-gdb-backtrace,casts", "no-gdb-backtrace,casts"}})
    {
        if (c.given)
            setenv("MONO_DEBUG", c.given, 1);
        else
            unsetenv("MONO_DEBUG");
        MonoCompat::PrepareProcessEnvironment();
        MonoCompat::PrepareProcessEnvironment();
        EXPECT_STREQ(c.wanted, getenv("MONO_DEBUG")) << (c.given ? c.given : "(unset)");
    }
    if (saved)
        setenv("MONO_DEBUG", before.c_str(), 1);
    else
        unsetenv("MONO_DEBUG");
}

} // namespace
} // namespace MirelTest
