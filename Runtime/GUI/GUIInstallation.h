#pragma once

namespace Mirel
{

// The GUI's state for the process (the clip stack, the drawing state and
// resources, the text layouts): made once before the first GUI call,
// destroyed after the player has stopped. A second installation ends the
// process (status 1); tests start the state over with
// ResetLayerStateForTests("GUI").
void InstallGUI();
void CleanupGUI();

} // namespace Mirel
