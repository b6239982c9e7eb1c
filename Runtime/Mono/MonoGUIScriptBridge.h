#pragma once

// The GUI manager's way into the scripts: script components' OnGUI, the
// managed GUI pass brackets, the in-game windows and the tab search.

namespace Mirel
{

void InstallGUIScriptBridge();
void UninstallGUIScriptBridge();

} // namespace Mirel
