// Managed exceptions that reach native code become one log entry with a
// post-processed trace and the file and line of the project's frame.

#include "TestSupport.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <sstream>

namespace MirelTest
{

namespace
{

// Three of the tests let a fixture script throw, hand the exception object to LogManagedException
// and compare the log entry and the console text with what the fixture source says. The fourth
// hands over an object that is no exception. How the trace is post-processed depends on a project
// folder kept on the managed side, so the throwing tests set it first and TearDown puts the build
// folder back. The captures start after the throw, so they hold what the logging call writes.
const char kThrowerSource[] = "tests/fixtures/managed/scripts/ScriptFixtures.cs";

// Counts lines from 1, as stack traces do, and gives the first one holding the marker, or -1 when
// none does. Reading the number from the source lets the fixture script grow without edits to the
// expected traces.
int LineOf(const std::string& path, const std::string& marker)
{
    std::istringstream lines(ReadFile(path));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        if (line.find(marker) != std::string::npos)
            return number;
    }
    return -1;
}

class ExceptionLogTest : public ScriptingTest
{
protected:
    // The fixture scripts live under the source folder: make that the
    // project's folder, as the player's base folder is for its own scripts.
    void UseSourceFolderAsProject(const std::string& folder)
    {
        SetPlayerBaseFolder(SourceFolder());
        MonoMethod* set = m_Manager->GetEngineMethod("StackTraceUtility", "SetProjectFolder");
        // A managed string is a reference, so the array holds the object pointer itself. The
        // folder passed in ends with a slash, or is empty to provoke a failure.
        void* arguments[1] = {CreateManagedString(folder.c_str())};
        mono_runtime_invoke(set, nullptr, arguments, nullptr);
    }

    void TearDown() override
    {
        // Setting the folder goes through m_Manager, so it comes before the base class tears down.
        UseSourceFolderAsProject(BuildFolder() + "/");
        ScriptingTest::TearDown();
    }

    MonoObject* ThrowFrom(const char* method)
    {
        MonoObject* exception = nullptr;
        // The last argument receives the exception, which would otherwise count as unhandled. If
        // nothing was thrown, the check below records a failure but the null still goes back to
        // the caller.
        mono_runtime_invoke(ScriptMethod("Fixtures", "Thrower", method, 0), nullptr, nullptr, &exception);
        EXPECT_NE(nullptr, exception) << method << " throws";
        return exception;
    }
};

TEST_F(ExceptionLogTest, AnExceptionIsLoggedWithTheFileAndLineOfTheScriptFrame)
{
    UseSourceFolderAsProject(SourceFolder() + "/");
    MonoObject* exception = ThrowFrom("Throw");
    ScriptLogCapture log;
    ConsoleCapture console;
    LogManagedException(exception, 42);

    // A fatal check, because the next line indexes the first entry.
    ASSERT_EQ(1u, log.Entries().size());
    const ScriptLogCapture::Entry entry = log.Entries()[0];
    EXPECT_EQ("InvalidOperationException: thrown by a script", entry.message);
    EXPECT_EQ(kLogTypeException, entry.logType);
    const int throwLine = LineOf(SourceFolder() + "/" + kThrowerSource, "// THROW_LINE");
    const std::string frame = "Fixtures.Thrower.Inner (System.Int32 depth) (at " + std::string(kThrowerSource) + ":" +
                              std::to_string(throwLine) + ")\n";
    // Position 0 means the trace begins with the frame; a match further down would not do.
    EXPECT_EQ(0u, entry.stackTrace.find(frame)) << "the post-processed trace starts with the throwing frame:\n"
                                                << entry.stackTrace;
    // The calling frame is checked without its line number, as the marker gives only the line of
    // the throw.
    EXPECT_NE(std::string::npos, entry.stackTrace.find("Fixtures.Thrower.Throw () (at " + std::string(kThrowerSource)))
        << entry.stackTrace;
    const std::string location =
        "(Filename: " + std::string(kThrowerSource) + " Line: " + std::to_string(throwLine) + ")";
    EXPECT_NE(std::string::npos, console.Text().find(location)) << console.Text();
    // The raw trace has the full path after "in ", which tells it from the shortened "(at " form.
    EXPECT_NE(std::string::npos, console.Text().find("in " + SourceFolder() + "/" + kThrowerSource))
        << "the console keeps the raw trace too";
}

TEST_F(ExceptionLogTest, WrappedExceptionsGiveTheInnermostMessageAndAllTraces)
{
    UseSourceFolderAsProject(SourceFolder() + "/");
    MonoObject* exception = ThrowFrom("ThrowWrapped");
    ScriptLogCapture log;
    LogManagedException(exception, 0, "Prefix: ");
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("Prefix: InvalidOperationException: thrown by a script", log.Entries()[0].message);
    // The wrapper's own type and message show up only in this line of the trace, not in the logged
    // message.
    EXPECT_NE(std::string::npos, log.Entries()[0].stackTrace.find("Rethrow as ArgumentException: wrapped\n"))
        << log.Entries()[0].stackTrace;
}

TEST_F(ExceptionLogTest, AFailedPostprocessingKeepsTheRawTraceWithoutLocation)
{
    // With an empty project folder the post-processing fails, yet the exception must still be
    // logged once.
    UseSourceFolderAsProject("");
    MonoObject* exception = ThrowFrom("Throw");
    ScriptLogCapture log;
    ConsoleCapture console;
    LogManagedException(exception, 0);
    const std::string text = console.Text();
    EXPECT_NE(std::string::npos, text.find("Failed to postprocess stacktrace\n")) << text;
    EXPECT_NE(std::string::npos, text.find("(Filename:  Line: -1)")) << "no file and line: " << text;
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("", log.Entries()[0].stackTrace) << "the post-processed trace stays empty";
}

TEST_F(ExceptionLogTest, AnExceptionDuringExtractionIsReportedInstead)
{
    ScriptLogCapture log;
    // The string is a real managed object, so the managed side can receive it and reject its type;
    // the cast only satisfies the parameter. The result is logged as an error, not as an
    // exception.
    LogManagedException(reinterpret_cast<MonoObject*>(CreateManagedString("not an exception")), 0);
    ASSERT_EQ(1u, log.Entries().size()) << "only the extraction failure is logged";
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class 'ArgumentException' was "
              "thrown while processing the stack trace)",
              log.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, log.Entries()[0].logType);
}

} // namespace

} // namespace MirelTest
