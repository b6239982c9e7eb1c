#pragma once

namespace Mirel
{

// The graphics-device step of player start-up: creates the window, GL view,
// context and device. Returns the process exit status start-up must end with
// when it failed (1, after printing the failure line), else 0.
int PlayerStartupGfxDevice();

} // namespace Mirel
