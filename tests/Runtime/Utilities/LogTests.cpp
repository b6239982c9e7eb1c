// The log entry: exact console bytes, log types, the re-entry guard, the
// script callback's thread rule and console output before the console opens.

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Mirel;

namespace
{

// Keeps copies of the callback's arguments, so a test can check them after the report has
// returned.
struct CallbackRecord
{
    std::string message;
    std::string stackTrace;
    int logType;
};
// Shared by the tests, so each one that counts records clears it first. There is no lock: tests
// join their worker threads before reading it.
std::vector<CallbackRecord> gCallbacks;
void RecordCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    gCallbacks.push_back({message, stackTrace, logType});
}

} // namespace

TEST(LogEntry, ConsoleFormats)
{
    struct Case
    {
        const char* what;
        std::function<void()> report;
        const char* expected;
    };
    // The expected texts are exact bytes. The two-line form has a space before its line feed and
    // ends with an empty line, and an error number of 0 is left out of the parentheses.
    const Case cases[] = {
        {"ReportLogMessage always takes the two-line form",
         [] { ReportLogMessage("Foo", 0, "Runtime/Dynamics/Rigidbody.cpp", 373, kLogModeError, 0, 0); },
         "Foo\n \n(Filename: Runtime/Dynamics/Rigidbody.cpp Line: 373)\n\n"},
        {"with an error number",
         [] { ReportLogMessage("Foo", 5, "Runtime/Dynamics/Rigidbody.cpp", 373, kLogModeError, 0, 0); },
         "Foo\n \n(Error: 5 Filename: Runtime/Dynamics/Rigidbody.cpp Line: 373)\n\n"},
        {"one-line form: no extra text, no line feed",
         [] { ReportLogMessageImpl("Bar", "", nullptr, 0, "a/b.cpp", 12, kLogModeWarning, 0, 0); },
         "Bar (Filename: a/b.cpp Line: 12)\n"},
        {"one-line form with an error number",
         [] { ReportLogMessageImpl("Bar", "", nullptr, 2, "a/b.cpp", 12, kLogModeWarning, 0, 0); },
         "Bar (Error: 2 Filename: a/b.cpp Line: 12)\n"},
        {"a line feed in the message selects the two-line form",
         [] { ReportLogMessageImpl("Two\nlines", "", nullptr, 0, "c.cpp", 1, kLogModeError, 0, 0); },
         "Two\nlines \n(Filename: c.cpp Line: 1)\n\n"},
        {"extra text follows the message after a line feed",
         [] { ReportLogMessageImpl("Msg", "", "more", 0, "d.cpp", 9, kLogModeError, 0, 0); },
         "Msg\nmore \n(Filename: d.cpp Line: 9)\n\n"},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case keeps the text of one report out of the next comparison.
        ConsoleCapture console(ConsoleCapture::kOpen);
        test.report();
        EXPECT_EQ(console.Text(), test.expected) << test.what;
    }
}

// Reports made while a data file's object is handled name the file and the
// object, innermost scope first, on that thread only; the script callback
// and the console get the same text.
TEST(LogEntry, ReportsInsideADataObjectScopeNameItsFileAndObject)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    gCallbacks.clear();
    // With false, the callback is called for main-thread reports only, which the record count
    // below relies on.
    SetLogCallback(RecordCallback, false);
    // These strings are named locals that outlive both scopes, so the names stay valid for as long
    // as a scope may need them.
    const std::string level = "level0";
    const std::string shared = "sharedassets1.assets";
    {
        const LogDataObjectScope outer(level, 12);
        ReportLogMessage("Outer", 0, "a/b.cpp", 3, kLogModeError, 0, 0);
        {
            const LogDataObjectScope inner(shared, -4);
            ReportLogMessage("Inner", 0, "a/b.cpp", 4, kLogModeError, 0, 0);
            {
                // A platform file read on first use is not the data object's fault.
                const LogDataObjectScope::Outside unrelated;
                ReportLogMessage("Unrelated", 0, "a/b.cpp", 9, kLogModeError, 0, 0);
            }
            // Leaving the Outside block must bring back the innermost scope, sharedassets1.assets,
            // and not level0.
            ReportLogMessage("Inner again", 0, "a/b.cpp", 10, kLogModeError, 0, 0);
        }
        // The new thread has opened no scope, so its line carries no suffix although the outer
        // scope is still active here. Joining at once fixes its place in the console text.
        std::thread other([] { ReportLogMessage("Other thread", 0, "a/b.cpp", 5, kLogModeError, 0, 0); });
        other.join();
        // The mode decides whether the suffix is added: with 0x4100 and kLogModeInfo the text
        // stays as given, even inside the outer scope.
        ReportLogMessage("A script's own line", 0, "a/b.cpp", 7, 0x4100, 0, 0);
        ReportLogMessage("Plain information", 0, "a/b.cpp", 8, kLogModeInfo, 0, 0);
    }
    ReportLogMessage("Outside", 0, "a/b.cpp", 6, kLogModeError, 0, 0);
    SetLogCallback(nullptr, false);
    EXPECT_EQ(console.Text(),
              "Outer (file \"level0\", object 12)\n \n(Filename: a/b.cpp Line: 3)\n\n"
              "Inner (file \"sharedassets1.assets\", object -4)\n \n(Filename: a/b.cpp Line: 4)\n\n"
              "Unrelated\n \n(Filename: a/b.cpp Line: 9)\n\n"
              "Inner again (file \"sharedassets1.assets\", object -4)\n \n(Filename: a/b.cpp Line: 10)\n\n"
              "Other thread\n \n(Filename: a/b.cpp Line: 5)\n\n"
              "A script's own line\n \n(Filename: a/b.cpp Line: 7)\n\n"
              "Plain information\n \n(Filename: a/b.cpp Line: 8)\n\n"
              "Outside\n \n(Filename: a/b.cpp Line: 6)\n\n");
    // Eight reports are made and one comes from the other thread, which leaves seven. Index 2 is
    // therefore "Unrelated" and index 6 the report after the scopes have closed.
    ASSERT_EQ(7u, gCallbacks.size()) << "the other thread's report does not reach the main-thread callback";
    EXPECT_EQ("Outer (file \"level0\", object 12)", gCallbacks[0].message);
    EXPECT_EQ("Unrelated", gCallbacks[2].message);
    EXPECT_EQ("Outside", gCallbacks[6].message);
}

TEST(LogEntry, ConsolePrinterWritesPlainText)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    // The result is the number of characters written: 10 for "Renderer: ", 8 for "llvmpipe" and 1
    // for the line feed.
    EXPECT_EQ(PrintConsoleLevel5("Renderer: %s\n", "llvmpipe"), 19);
    EXPECT_EQ(console.Text(), "Renderer: llvmpipe\n");
}

TEST(LogEntry, ModeBitsGiveLogTypeAndConsoleLevel)
{
    struct Case
    {
        int mode;
        LogType logType;
        int level;
    };
    // Type and level are worked out separately, so combined bits can take each from a different
    // bit. 0x1 alone gives error and level 0, 0x2 alone gives assertion and level 1, and 0x3 gives
    // error with level 1. Likewise 0x804 keeps level 3 from 0x4 but is an error, not a plain log.
    // The type doesn't fix the level either: 0x200 and 0x1000 are both warnings, with levels 2 and
    // 0.
    const Case cases[] = {
        {0x1, kLogTypeError, 0},     {0x2, kLogTypeAssertion, 1},     {0x4, kLogTypeLog, 3},
        {0x200, kLogTypeWarning, 2}, {0x804, kLogTypeError, 3},       {0x44, kLogTypeError, 3},
        {0x8011, kLogTypeError, 0},  {0x20104, kLogTypeException, 3}, {0, kLogTypeLog, 0},
        {0x400, kLogTypeLog, 3},     {0x80, kLogTypeWarning, 2},      {0x1000, kLogTypeWarning, 0},
        {0x10, kLogTypeError, 0},    {0x2000, kLogTypeError, 0},      {0x20000, kLogTypeException, 0},
        {0x3, kLogTypeError, 1},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(LogTypeFromMode(test.mode), test.logType) << "mode 0x" << std::hex << test.mode;
        EXPECT_EQ(ConsoleLevelFromMode(test.mode), test.level) << "mode 0x" << std::hex << test.mode;
    }
}

namespace
{
// Records first and reports afterwards, so the outer message is kept whatever happens to the
// nested one. Without the re-entry guard the nested report would call this function again, without
// end.
void ReportFromInsideCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    RecordCallback(message, stackTrace, logType);
    ReportLogMessage("nested", 0, "e.cpp", 2, kLogModeError, 0, 0);
}
} // namespace

TEST(LogEntry, ReportFromInsideTheCallbackIsDropped)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    gCallbacks.clear();
    SetLogCallback(&ReportFromInsideCallback, false);
    ReportLogMessage("outer", 0, "e.cpp", 1, kLogModeWarning, 0, 0);
    SetLogCallback(nullptr, false);

    ASSERT_EQ(gCallbacks.size(), 1u) << "the nested report reaches no callback";
    EXPECT_EQ(gCallbacks[0].message, "outer");
    EXPECT_EQ(gCallbacks[0].logType, kLogTypeWarning);
    EXPECT_EQ(console.Text(), "outer\n \n(Filename: e.cpp Line: 1)\n\n") << "and no console line";

    // The callback is already gone, so only the console can show that this report got through. The
    // capture still holds the outer line, hence a search and not a full comparison.
    ReportLogMessage("after", 0, "e.cpp", 3, kLogModeError, 0, 0);
    EXPECT_NE(console.Text().find("after"), std::string::npos) << "the guard is released after the report";
}

TEST(LogEntry, CallbackRunsOnTheMainThreadOnlyUnlessAskedForAll)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    gCallbacks.clear();
    SetLogCallback(&RecordCallback, false);
    // Joining before the check matters: an empty record list proves something only once the
    // worker's report has finished.
    std::thread([] { ReportLogMessage("worker", 0, "w.cpp", 4, kLogModeError, 0, 0); }).join();
    EXPECT_TRUE(gCallbacks.empty()) << "a worker's report does not call a main-thread callback";
    EXPECT_NE(console.Text().find("worker\n \n(Filename: w.cpp Line: 4)"), std::string::npos)
        << "but its console line is printed";

    ReportLogMessage("main", 0, "m.cpp", 5, kLogModeError, 0, 0);
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].message, "main");

    // With true the callback runs on the reporting thread itself. The join orders its write to
    // gCallbacks before the reads below.
    SetLogCallback(&RecordCallback, true);
    std::thread([] { ReportLogMessage("anywhere", 0, "w.cpp", 6, kLogModeError, 0, 0); }).join();
    ASSERT_EQ(gCallbacks.size(), 2u);
    EXPECT_EQ(gCallbacks[1].message, "anywhere");
    SetLogCallback(nullptr, false);
}

TEST(LogEntry, LinesBeforeTheConsoleOpensAreWrittenWhenItOpens)
{
    ConsoleCapture console(ConsoleCapture::kClosed);
    EXPECT_FALSE(IsConsoleOpen());
    // A result of 0 doesn't mean the line is lost: it is kept and appears in the text checked
    // after opening.
    EXPECT_EQ(PrintConsoleLevel5("early %d\n", 1), 0) << "nothing is written while the console is closed";
    ReportLogMessage("early error", 0, "f.cpp", 7, kLogModeError, 0, 0);
    EXPECT_EQ(console.Text(), "");

    console.Open();
    // The comparison comes after this print, so the test fixes the order of the lines but not
    // whether Open or the next print writes the kept ones.
    PrintConsoleLevel5("late\n");
    EXPECT_EQ(console.Text(), "early 1\nearly error\n \n(Filename: f.cpp Line: 7)\n\nlate\n")
        << "kept lines come first, in order";
}

TEST(LogEntry, LinesOfAConsoleThatNeverOpensAreWrittenAtExit)
{
    ConsoleCapture console(ConsoleCapture::kClosed);
    PrintConsoleLevel5("fatal start-up line\n");
    EXPECT_EQ(console.Text(), "");
    // Writes the kept lines although the console was never opened. The second call finds nothing
    // left, so calling it repeatedly doesn't duplicate output.
    FlushPendingConsoleOutput();
    EXPECT_EQ(console.Text(), "fatal start-up line\n");
    FlushPendingConsoleOutput();
    EXPECT_EQ(console.Text(), "fatal start-up line\n") << "written once";
}

namespace
{
// Changes the report through its reference parameters; the message itself is const. Setting
// extraText also adds a line, so "Foo" is followed by "context" before the file name.
void Rewrite(const std::string& message, std::string& stackTrace, std::string& extraText, int, std::string& file,
             int& line, int, int)
{
    file = "rewritten.cpp";
    line = 99;
    extraText = "context";
}
} // namespace

TEST(LogEntry, PreprocessCallbackMayReplaceFileAndLine)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    SetLogPreprocessCallback(&Rewrite);
    ReportLogMessage("Foo", 0, "orig.cpp", 1, kLogModeError, 0, 0);
    // The callback stays set beyond this test unless removed, and would then rewrite the file and
    // line of later reports.
    SetLogPreprocessCallback(nullptr);
    EXPECT_EQ(console.Text(), "Foo\ncontext \n(Filename: rewritten.cpp Line: 99)\n\n");
}

TEST(LogEntry, ReportsFromSeveralThreadsBeforeTheConsoleOpensAreAllKept)
{
    ConsoleCapture console(ConsoleCapture::kClosed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value because the loop changes t while earlier threads
        // may still be running.
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 50; ++i)
                    PrintConsoleLevel5("thread %d line %d\n", t, i);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    console.Open();
    PrintConsoleLevel5("opened\n");
    const std::string text = console.Text();
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    // Four threads with 50 lines each give 200, and "opened" makes 201. The order between threads
    // is left open; only the last line's place is checked.
    EXPECT_EQ(lines, 201) << "every kept line is written once the console opens";
    EXPECT_EQ(text.substr(text.size() - 7), "opened\n");
}

TEST(LogEntry, EveryReportNamesItsSourceFromTheTreeRootWithoutExtension)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    ErrorString("from a macro");
    // The line number is left out of the search, so edits above the macro don't break the test.
    EXPECT_NE(console.Text().find("(Filename: tests/Runtime/Utilities/LogTests Line: "), std::string::npos)
        << "whatever the build folder makes of __FILE__: " << console.Text();
    const std::string self = __FILE__;
    // Cutting this file's known path off __FILE__ leaves whatever the build put in front:
    // "/src/tests/Runtime/Utilities/LogTests.cpp" gives "/src/", and a path already relative to
    // the root gives an empty prefix. The literal must match this file's place in the tree, so
    // moving the file means changing it here and in the search above.
    const std::string prefix = self.substr(0, self.size() - std::string("tests/Runtime/Utilities/LogTests.cpp").size());
    // The first two rows lose prefix and extension. The other three are already in final form and
    // must come back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {prefix + "Runtime/Misc/Player.cpp", "Runtime/Misc/Player"},
        {prefix + "Runtime/Utilities/LogAssert.h", "Runtime/Utilities/LogAssert"},
        {"Runtime/Misc/Player", "Runtime/Misc/Player"},
        {"PlatformDependent/iPhonePlayer/iPhoneInputImpl", "PlatformDependent/iPhonePlayer/iPhoneInputImpl"},
        {"Runtime/ExportGenerated/iPhonePlayer-armv6/Math", "Runtime/ExportGenerated/iPhonePlayer-armv6/Math"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, SourceFileName(c.first.c_str())) << c.first;
    // A null path is valid input and gives an empty name.
    EXPECT_EQ("", SourceFileName(nullptr));
}
