#pragma once

// What the player asks of the platform layer it runs on: the device's screen
// manager, the preferences store, the script messages that other threads
// queue, and touch input. The platform layer lies above the player and
// installs all of it with one call before the player starts; until then each
// is absent (no screen manager is made, there is nothing to synchronise or
// deliver, no touches).

namespace Mirel
{

struct PlayerPlatform
{
    // Creates and installs the platform's screen manager.
    void (*initScreenManager)() = nullptr;
    // Writes the player preferences to their store.
    void (*syncPreferences)() = nullptr;
    // Delivers the script messages queued since the last frame.
    void (*dispatchQueuedMessages)() = nullptr;
    void (*resetTouchInput)() = nullptr;
    void (*shutdownTouchInput)() = nullptr;
};

void InstallPlayerPlatform(const PlayerPlatform& platform);
const PlayerPlatform& GetPlayerPlatform();

} // namespace Mirel
