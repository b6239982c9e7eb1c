#pragma once

// The builder's script support: the managed runtime with the assemblies of
// a "Managed" folder, so that script components' fields are checked against
// their scripts' classes.

#include <string>

namespace Mirel
{

// Starts the runtime over the folder and installs the builder's script
// hooks; false (with the reason) when the runtime does not start.
bool StartDataBuilderScripts(const std::string& managedFolder, std::string& error);
void StopDataBuilderScripts();

} // namespace Mirel
