/*
 * Brings log reports and console prints to a callback and an output stream. A report may gain the
 * name of the data object being handled and passes the preprocess callback; ReportLogMessageImpl
 * then hands it to the log callback and prints it at a level derived from its mode bits. Prints
 * are kept in memory until OpenConsole writes them out, and later ones go straight to the stream.
 * One lock orders the kept text against opening and flushing, while a per-thread guard stops
 * reports made within a report.
 */
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"

#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace Mirel
{

namespace
{

LogCallback gLogCallback = nullptr;
bool gLogCallbackOnAnyThread = false;
LogPreprocessCallback gPreprocessCallback = nullptr;

// 1 while the thread is inside ReportLogMessageImpl. The key is created by
// static initialisation, before anything can report.
ThreadSpecificValue& ReentryGuard()
{
    static ThreadSpecificValue guard;
    return guard;
}
ThreadSpecificValue& gReentryGuardInit = ReentryGuard();

// The console: closed until the player opens it (OpenConsole), then it
// writes to its output stream. Any thread may print; the lock orders the kept
// text and the opening.
std::atomic<bool> gConsoleOpen{false};
std::mutex gConsoleLock;
std::atomic<FILE*> gConsoleOutput{nullptr}; // null = standard output

// Text printed before the console opened.
struct PendingConsole
{
    std::string text;
    // Text kept by a process that never opens the console is written here, at exit.
    ~PendingConsole() { FlushPendingConsoleOutput(); }
};
PendingConsole& Pending()
{
    static PendingConsole pending;
    return pending;
}
PendingConsole& gPendingInit = Pending();

FILE* ConsoleOutput()
{
    FILE* output = gConsoleOutput.load(std::memory_order_acquire);
    return output ? output : stdout;
}

// The caller must hold gConsoleLock. The text is cleared so that a second flush does not write it
// again.
void WritePendingTo(FILE* stream)
{
    std::string& text = Pending().text;
    if (text.empty())
        return;
    fwrite(text.data(), 1, text.size(), stream);
    fflush(stream);
    text.clear();
    text.shrink_to_fit();
}

int PrintConsoleVaList(int level, const char* format, va_list args)
{
    return PrintConsoleV(level, format, args);
}

} // namespace

// The first match wins: 0x81 has a bit in both the error and the warning mask and is an error.
LogType LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x2951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssertion;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Uses masks of its own, so level and type can part: mode 0x1 is an error at level 0, and 0x200 a
// warning at level 2.
int ConsoleLevelFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

void SetLogCallback(LogCallback callback, bool onAnyThread)
{
    gLogCallback = callback;
    gLogCallbackOnAnyThread = onAnyThread;
}

std::string SourceFileName(const char* file)
{
    if (!file)
        return std::string();
    // Every source file of one build sees the same prefix in __FILE__ (none,
    // "../" or an absolute folder): learn it from this file's own path.
    static const std::string prefix = []
    {
        const std::string self = __FILE__;
        const std::string tail = "Runtime/Utilities/LogAssert.cpp";
        const size_t at = self.size() >= tail.size() ? self.size() - tail.size() : 0;
        // With __FILE__ as "../Runtime/Utilities/LogAssert.cpp" the prefix is "../", and
        // "../Runtime/A.cpp" becomes "Runtime/A". A path that does not end in the tail leaves the
        // prefix empty.
        return self.compare(at, std::string::npos, tail) == 0 ? self.substr(0, at) : std::string();
    }();
    std::string name = file;
    if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0)
        name.erase(0, prefix.size());
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // Only a dot after the last slash starts an extension; "a.b/c" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name;
}

void SetLogPreprocessCallback(LogPreprocessCallback callback)
{
    gPreprocessCallback = callback;
    SeamRegistry::Note("SetLogPreprocessCallback", callback);
}

void ReportLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                      int identifier)
{
    // A problem the engine reports while a data file's object is handled
    // names it. What scripts write themselves (mode bit 0x4000) and their
    // exceptions are theirs, and plain log lines are no problem: they stay
    // as they are.
    const LogType type = LogTypeFromMode(mode);
    const bool problem = type == kLogTypeError || type == kLogTypeAssertion || type == kLogTypeWarning;
    const std::string suffix = problem && !(mode & 0x4000) ? LogDataObjectScope::CurrentSuffix() : std::string();
    // Declared outside the block because message points into it until the report is done.
    std::string named;
    if (!suffix.empty())
    {
        named = std::string(message ? message : "") + suffix;
        message = named.c_str();
    }
    std::string stackTrace;
    std::string extraText;
    std::string fileCopy;
    const char* filePath = file;
    if (gPreprocessCallback)
    {
        fileCopy = file ? file : "";
        gPreprocessCallback(std::string(message ? message : ""), stackTrace, extraText, errorNumber, fileCopy, line,
                            mode, instanceID);
        // Read after the call, since a change to the string can move its buffer.
        filePath = fileCopy.c_str();
    }
    ReportLogMessageImpl(message, stackTrace.c_str(), extraText.c_str(), errorNumber, filePath, line, mode, instanceID,
                         identifier);
}

void ReportLogMessageString(const std::string& message, int errorNumber, const char* file, int line, int mode,
                            int instanceID, int identifier)
{
    ReportLogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}

void ReportLogMessageImpl(const char* message, const char* stackTrace, const char* extraText, int errorNumber,
                          const char* file, int line, int mode, int instanceID, int identifier)
{
    // A report made by the log callback on this thread is dropped here instead of recursing
    // without end.
    ThreadSpecificValue& guard = ReentryGuard();
    if (guard.GetValue() != nullptr)
        return;

    if (!message)
        message = "";
    if (!file)
        file = "";
    const LogType logType = LogTypeFromMode(mode);
    // The value only has to be non-null. A return added below must clear it again, or this
    // thread's later reports are all dropped.
    guard.SetValue(reinterpret_cast<void*>(1));

    LogCallback callback = gLogCallback;
    // Without the any-thread flag, reports from other threads skip the callback but are still
    // printed.
    if (callback && (gLogCallbackOnAnyThread || CurrentThreadIsMainThread()))
        callback(std::string(message), std::string(stackTrace ? stackTrace : ""), logType);

    std::string text(message);
    if (extraText)
    {
        text += '\n';
        text += extraText;
    }

    typedef int (*Printer)(const char*, ...);
    // Indexed by ConsoleLevelFromMode, which returns 0 to 3; a new level there needs an entry
    // here.
    static const Printer kPrinters[] = {PrintConsoleLevel0, PrintConsoleLevel1, PrintConsoleLevel2, PrintConsoleLevel3};
    Printer print = kPrinters[ConsoleLevelFromMode(mode)];
    const bool multiLine = text.find('\n') != std::string::npos;
    if (errorNumber != 0)
    {
        // The text is an argument, not the format, so percent signs in it print as they are; the
        // casts match %li.
        if (multiLine)
            print("%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), long(errorNumber), file, long(line));
        else
            print("%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), long(errorNumber), file, long(line));
    }
    else
    {
        if (multiLine)
            print("%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, long(line));
        else
            print("%s (Filename: %s Line: %li)\n", text.c_str(), file, long(line));
    }

    guard.SetValue(nullptr);
}

int PrintConsoleV(int level, const char* format, va_list args)
{
    // Once open, prints skip the lock. The acquire pairs with the release in OpenConsole, so a
    // thread that sees the console open writes after the kept text.
    if (!gConsoleOpen.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(gConsoleLock);
        // Checked again under the lock: an opening in between has written
        // the kept text already.
        if (!gConsoleOpen.load(std::memory_order_relaxed))
        {
            std::string& pending = Pending().text;
            if (pending.size() < kMaxPendingConsoleBytes)
            {
                std::string text = VFormat(format, args);
                // Only what fits is kept: with 10 bytes left, a text of 25 loses its last 15, and
                // later ones are dropped whole.
                pending.append(text, 0, kMaxPendingConsoleBytes - pending.size());
            }
            return 0;
        }
    }
    FILE* stream = ConsoleOutput();
    int written = vfprintf(stream, format, args);
    fflush(stream);
    return written;
}

#define MIREL_DEFINE_CONSOLE_PRINTER(level)                                                                            \
    int PrintConsoleLevel##level(const char* format, ...)                                                              \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        int result = PrintConsoleVaList(level, format, args);                                                          \
        va_end(args);                                                                                                  \
        return result;                                                                                                 \
    }
MIREL_DEFINE_CONSOLE_PRINTER(0)
MIREL_DEFINE_CONSOLE_PRINTER(1)
MIREL_DEFINE_CONSOLE_PRINTER(2)
MIREL_DEFINE_CONSOLE_PRINTER(3)
MIREL_DEFINE_CONSOLE_PRINTER(5)
#undef MIREL_DEFINE_CONSOLE_PRINTER

void OpenConsole()
{
    std::lock_guard<std::mutex> lock(gConsoleLock);
    if (gConsoleOpen.load(std::memory_order_relaxed))
        return;
    // Written before the flag is set: the other way round, another thread could print newer text
    // ahead of the kept text.
    WritePendingTo(ConsoleOutput());
    gConsoleOpen.store(true, std::memory_order_release);
}

bool IsConsoleOpen()
{
    return gConsoleOpen.load(std::memory_order_acquire);
}

void FlushPendingConsoleOutput()
{
    std::lock_guard<std::mutex> lock(gConsoleLock);
    if (gConsoleOpen.load(std::memory_order_acquire))
        return;
    // The console stays closed, so later prints are kept again until another flush or the opening.
    WritePendingTo(ConsoleOutput());
}

// Null means standard output. A stream that should receive the kept text must be set before
// OpenConsole, and must stay open while prints can reach it.
void SetConsoleOutputStream(FILE* stream)
{
    std::lock_guard<std::mutex> lock(gConsoleLock);
    gConsoleOutput.store(stream, std::memory_order_release);
}

void ResetConsoleForTests()
{
    std::lock_guard<std::mutex> lock(gConsoleLock);
    gConsoleOpen.store(false, std::memory_order_release);
    gConsoleOutput.store(nullptr, std::memory_order_release);
    // Kept text is thrown away unwritten, so one test's prints do not show up in the next.
    Pending().text.clear();
}

} // namespace Mirel
