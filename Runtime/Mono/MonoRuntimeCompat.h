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

// Opens the debug information that the compiler wrote beside an assembly
// ("<assembly>.mdb") for an image that was loaded from memory; nothing when
// there is none.
void OpenDebugInformation(MonoImage* image, const std::string& assemblyFilePath);

} // namespace MonoCompat
} // namespace Mirel
