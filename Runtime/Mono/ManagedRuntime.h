#pragma once

// Start and stop of the managed runtime inside the player.

#include <string>
#include <vector>

namespace Mirel
{

// Starts the runtime: its search path (the folders, joined), the root domain
// "Mirel Root Domain" on the calling thread, and the engine's internal calls.
// Returns 1, or 0 when the root domain could not be created (also when one
// already exists: the runtime starts once per process).
int InitializeManagedRuntime(const std::vector<std::string>& searchFolders, const std::string& configFolder);
// The process environment the runtime reads when it starts (its thread
// suspension, crash reports and debugger). InitializeManagedRuntime writes it
// too; a process that starts threads before the runtime writes it first,
// since another thread reading the environment while it is written may
// crash. Once written, a second call writes nothing.
void PrepareManagedRuntimeEnvironment();
void ShutdownManagedRuntime();
bool IsManagedRuntimeRunning();
// For measurements: from the first call on (before the runtime starts or
// after), the runtime counts the methods it compiles to machine code. The
// count is -1 until the runtime runs or when nothing asked for it.
// MIREL_COMPILED_METHODS=FILE in the environment lists each method there
// with the frame that compiled it (the last number given to
// SetCompiledManagedMethodsFrame) and its code's size.
void CountCompiledManagedMethods();
long long GetCompiledManagedMethodCount();
void SetCompiledManagedMethodsFrame(int frame);

// Run before every assembly load: the platform-assembly test, the security
// and verifier modes off, socket security off.
void ConfigureRuntimeSecurity();

// Whether an assembly path lies directly in one of the runtime's search
// folders (backslashes count as "/"); prints which on the console.
bool IsPlatformAssemblyCallback(const char* assemblyPath);
bool IsPlatformAssemblyPath(const std::string& folder);

// The runtime's socket-security flag, false once the player configured it.
bool GetSocketSecurityEnabled();

} // namespace Mirel
