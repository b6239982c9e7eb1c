#pragma once

namespace Mirel
{

// Run once by the process entry before the application's main loop: the
// start-up flags, the managed assemblies in load order and the native entry
// points that the native modules provide.
void RegisterMonoModules();

} // namespace Mirel
