#pragma once

// Where the runtime this engine embeds (Mono 6.8) differs from the one the
// engine was designed for. Every such difference lives in this unit, each with
// the reason; the rest of the bridge calls these and stays unaware of them.

#include "Runtime/Mono/MonoIncludes.h"

#include <string>
#include <vector>

namespace Mirel
{
namespace MonoCompat
{

// The runtime version the root domain runs.
extern const char* const kRootDomainVersion;

// What the runtime reads from the process environment when it starts:
// preemptive thread suspension, and no crash-report files in the current
// folder. Called before the runtime starts, by everything that starts it.
void PrepareProcessEnvironment();

// Gives the runtime its assembly search path and its configuration.
void SetAssemblyAndConfigFolders(const std::vector<std::string>& searchFolders, const std::string& configFolder);

// The default code-generation options and verbosity 0.
void SetCodeGenerationDefaults();

// Creates the root domain (null on failure), with debug information enabled
// so that stack traces carry files and lines.
MonoDomain* CreateRootDomain(const char* name);

// While a subject is set (the relative path of an assembly being loaded), a
// fatal error of the runtime, which it reports for metadata it cannot read,
// ends the process with status 1 and one line naming the subject, in place
// of the runtime's crash report. Empty clears it.
void SetFatalErrorSubject(const std::string& subject);

// An unhandled exception on a managed thread must not end the process.
void SetLegacyUnhandledExceptionPolicy();

// The security and verifier modes of the runtime, both off.
void SetSecurityAndVerifierModesOff();

// Gives the runtime the engine's test of whether an assembly path is a
// platform assembly.
void InstallPlatformAssemblyCallback(bool (*isPlatformAssembly)(const char* assemblyPath));

// Stops the runtime: waits for the foreground managed threads, marks it as
// shutting down (AppDomain.ProcessExit runs), stops its other threads and
// runs the root domain's finalizers. The process is expected to end after it.
void ShutdownRuntime(MonoDomain* rootDomain);

// An assembly the runtime has already loaded, found by its display name
// ("Name, Version=..., Culture=..., PublicKeyToken=..."); null when the name
// does not parse or no such assembly is loaded.
MonoAssembly* FindLoadedAssemblyByDisplayName(const char* displayName);

// The address of a method's precompiled code, to be called as
// result = code(instance, &exception); null when there is none.
void* GetPrecompiledCodeAddress(MonoMethod* method);

// Whether the runtime's root domain exists: nothing managed can be loaded or
// collected before it does.
bool IsRuntimeRunning();

// A full collection of the managed heap.
void CollectGarbage();

// From the first call on, the runtime counts the methods it compiles (a
// profiler whose only callback adds one to a counter for code it has not
// made before). Safe to call again. With MIREL_COMPILED_METHODS naming a
// file in the environment of the first call, each compiled method is also
// listed there, after the frame number last given to SetCompiledMethodsFrame
// (0 before any) and followed by its code's size.
void CountCompiledMethods();
// The methods compiled since counting started; -1 when it has not.
long long GetCompiledMethodCount();
void SetCompiledMethodsFrame(int frame);

// Opens the debug information that the compiler wrote beside an assembly
// ("<assembly>.mdb") for an image that was loaded from memory; nothing when
// there is none.
void OpenDebugInformation(MonoImage* image, const std::string& assemblyFilePath);

// Stack overflows of managed code on the main thread. The runtime keeps a
// few pages at the far end of the stack inaccessible; a managed method that
// runs into them gets a StackOverflowException, which Mono 6.8 starts to
// throw right there, on the few pages of stack that are left: it allocates
// the exception's stack trace (megabytes for an unbounded recursion), and
// when that allocation starts a collection, the collector runs past the end
// of the stack and the runtime ends the process ("Stack overflow", status 1).
// With the usual heap that happened at about the eighth overflow.
// WatchMainThreadStackGuard (main thread, once the root domain exists) finds
// the guard and notes each fault in it, then hands the fault on to the
// runtime. TakeStackOverflow answers whether an overflow was noted since it
// last answered and, when so, collects the heap while the stack has room, so
// that the next overflow's allocation finds the heap collected. Call it once
// the overflowing call has returned. On another thread, or without a guard
// to watch, it answers false.
void WatchMainThreadStackGuard();
bool TakeStackOverflow();

} // namespace MonoCompat
} // namespace Mirel
