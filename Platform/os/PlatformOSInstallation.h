#pragma once

namespace Mirel
{

// The OS platform's state for the process (the HTTP transfers under way,
// the certificate authorities, the alert on screen): made before the
// settings are read at start-up, destroyed after the player has stopped. A
// second installation ends the process (status 1); tests start the state
// over with ResetLayerStateForTests("platform OS").
void InstallPlatformOS();
void CleanupPlatformOS();

} // namespace Mirel
