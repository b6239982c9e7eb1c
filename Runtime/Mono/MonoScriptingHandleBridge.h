#pragma once

namespace Mirel
{

// Lets engine objects hold their wrappers through the managed runtime's
// collector handles. Installed when the runtime starts.
void InstallScriptingHandleBridge();

} // namespace Mirel
