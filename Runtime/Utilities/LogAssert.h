#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Mirel
{

// Mode bits of a log report. The caller chooses them; the log type handed to
// scripts follows from them (LogTypeFromMode).
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssertion = 0x2,
    kLogModeInfo = 0x4,
    kLogModeWarning = 0x200,
    kLogModeAssemblyLoadError = 0x44,
    kLogModeScriptClassError = 0x804,
    kLogModeFatal = 0x8011,
    kLogModeManagedException = 0x20104,
};

// What scripts know as MirelEngine.LogType.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssertion = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

LogType LogTypeFromMode(int mode);
// The console printer level a report with these mode bits uses (0 to 3).
int ConsoleLevelFromMode(int mode);

// The one entry of every error, warning and log line. Never stops the
// program, whatever the mode says.
void ReportLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                      int identifier);
void ReportLogMessageString(const std::string& message, int errorNumber, const char* file, int line, int mode,
                            int instanceID, int identifier);
// The worker; extraText null selects the one-line console forms.
void ReportLogMessageImpl(const char* message, const char* stackTrace, const char* extraText, int errorNumber,
                          const char* file, int line, int mode, int instanceID, int identifier);

typedef void (*LogCallback)(const std::string& message, const std::string& stackTrace, int logType);
typedef void (*LogPreprocessCallback)(const std::string& message, std::string& stackTrace, std::string& extraText,
                                      int errorNumber, std::string& file, int& line, int mode, int instanceID);

// Installs (or removes, with null) the script log callback; without
// onAnyThread it is called on the main thread only.
void SetLogCallback(LogCallback callback, bool onAnyThread);
void SetLogPreprocessCallback(LogPreprocessCallback callback);

// Plain console text, printf-formatted, without file and line.
int PrintConsoleLevel0(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleLevel1(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleLevel2(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleLevel3(const char* format, ...) __attribute__((format(printf, 1, 2)));
int PrintConsoleLevel5(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns 0 while the console is not open yet; the text is then kept and
// written when it opens.
int PrintConsoleV(int level, const char* format, va_list args);

// The console is closed until OpenConsole, which the player calls once the
// player settings manager exists. Text printed before that is kept (up to
// kMaxPendingConsoleBytes) and written first when the console opens, or by
// FlushPendingConsoleOutput at exit if it never does, so that fatal start-up
// lines are always seen.
constexpr size_t kMaxPendingConsoleBytes = 1 << 20;
void OpenConsole();
bool IsConsoleOpen();
void FlushPendingConsoleOutput();
// The stream the console writes to (standard output by default); tests point
// it elsewhere. Passing null restores standard output.
void SetConsoleOutputStream(FILE* stream);
// Closes the console, drops the kept text and restores standard output, as
// at start-up.
void ResetConsoleForTests();

} // namespace Mirel

namespace Mirel
{
// The name under which a report names its source file: the file's path from
// the source tree's root without its extension ("Runtime/Misc/Player"), the
// same whatever build folder or compiler cache made __FILE__ relative or
// absolute. A name already in that form is returned unchanged.
std::string SourceFileName(const char* file);
} // namespace Mirel

// The calling source file as every report names it. A file that reports
// under another name redefines MIREL_SOURCE_FILE and puts this default back
// at its end (sources are compiled together in batches).
#define MIREL_SOURCE_FILE_DEFAULT (::Mirel::SourceFileName(__FILE__).c_str())
#define MIREL_SOURCE_FILE MIREL_SOURCE_FILE_DEFAULT

// Reports with the caller's source file and line.
#define MIREL_LOG_REPORT(message, mode, instanceID)                                                                    \
    ::Mirel::ReportLogMessageString((message), 0, MIREL_SOURCE_FILE, __LINE__, (mode), (instanceID), 0)

#define ErrorString(message) MIREL_LOG_REPORT(message, ::Mirel::kLogModeError, 0)
#define ErrorStringObject(message, object)                                                                             \
    MIREL_LOG_REPORT(message, ::Mirel::kLogModeError, (object) ? (object)->GetInstanceID() : 0)
#define WarningString(message) MIREL_LOG_REPORT(message, ::Mirel::kLogModeWarning, 0)
#define WarningStringObject(message, object)                                                                           \
    MIREL_LOG_REPORT(message, ::Mirel::kLogModeWarning, (object) ? (object)->GetInstanceID() : 0)
#define LogString(message) MIREL_LOG_REPORT(message, ::Mirel::kLogModeInfo, 0)
#define FatalErrorString(message) MIREL_LOG_REPORT(message, ::Mirel::kLogModeFatal, 0)
// A failed internal check: reported, never fatal.
#define AssertMsg(condition, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            MIREL_LOG_REPORT(message, ::Mirel::kLogModeFatal, 0);                                                      \
    } while (0)
