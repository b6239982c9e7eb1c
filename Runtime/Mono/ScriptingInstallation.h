#pragma once

namespace Mirel
{

// The scripting layer's state for the process (the player's base folder, the
// managed runtime's settings and what the engine looked up in its domain,
// the coroutines released off the main thread, the scripts' random numbers,
// the built-in GUI skin): made before the managed runtime starts, destroyed
// after it stopped. A second installation ends the process (status 1);
// tests start the state over with ResetLayerStateForTests("scripting").
void InstallScriptingState();
void CleanupScriptingState();

// Installs the scripting bridge into the layers beneath it, once the managed
// runtime runs: script components for the component rules (and a script
// component's script when one is added by name), the release of every
// script instance before the assemblies load again, the loading
// thread's attachment to the runtime, the managed side of collecting
// unused assets and the scripts' OnRenderObject after each camera. Uninstalling puts back the behaviour without
// scripts.
void InstallScripting();
void UninstallScripting();

// One full collection of the managed heap, a step of the refresh after a
// level load (the old level's objects are gone by then).
void CollectManagedGarbage();

} // namespace Mirel
