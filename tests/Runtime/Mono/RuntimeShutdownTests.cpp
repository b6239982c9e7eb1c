// How the process ends with the managed runtime in it, seen from outside: a
// child run of this executable arms the managed side and exits (or crashes),
// and the parent checks what it left behind.

#include "TestSupport.h"

#include "Runtime/Mono/MonoUtility.h"
#include "support/ScratchFolder.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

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

std::string ThisExecutable()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// Runs one child test with the scratch folder as its working folder and
// probe folder; its standard output and error go to "output" there. Returns
// the wait status.
int RunChild(const ScratchFolder& folder, const char* test)
{
    const std::string command = "cd '" + folder.Path() + "' && " + kProbeFolderVariable + "='" + folder.Path() + "' '" +
                                ThisExecutable() + "' --gtest_also_run_disabled_tests --gtest_filter=" + test +
                                " >output 2>&1";
    return std::system(command.c_str());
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

} // namespace
} // namespace MirelTest
