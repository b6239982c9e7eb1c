/*
 * Builds the phone layer's state and plugs its functions into the player as callbacks.
 * InstallPhonePlatform runs first, PlayerInputStep once a frame, and CleanupPhonePlatform last,
 * since it destroys the state the others work on. Preferences serve twice: synced through the
 * platform record and read for the quality level.
 */
#include "PlatformDependent/iPhonePlayer/PhonePlatform.h"

#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformSeams.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Misc/QualitySettings.h"

namespace Mirel
{

LayerState<PhonePlatformState> gPhonePlatformState("phone platform");
PhonePlatformSeams gPhonePlatformSeams;

void InstallPhonePlatform()
{
    // The state comes first because installed services such as GetSystemLanguage read it.
    gPhonePlatformState.Install();
    InstallPhoneSystemServices();
    PlayerPlatform platform;
    platform.initScreenManager = &InitScreenManager;
    platform.syncPreferences = &PlayerPrefsSync;
    platform.dispatchQueuedMessages = [] { DispatchQueuedMessages(GetMessageQueue()); };
    platform.resetTouchInput = &ResetTouchInput;
    platform.shutdownTouchInput = &ShutdownTouchInput;
    InstallPlayerPlatform(platform);
    // The quality level comes from the preferences when QualitySettings awakes.
    SetQualityPreferenceReader([](const char* key, int defaultValue) { return PlayerPrefsGetInt(key, defaultValue); });
}

void CleanupPhonePlatform()
{
    gPhonePlatformState.Cleanup();
}

void PlayerInputStep()
{
    // Done before the pause check, so records from the finalizer thread are freed even while the
    // player is paused or absent.
    ReleasePendingKeyboardRecords();
    PlayerEntryPoints* player = GetPlayerEntryPoints();
    if (player == nullptr || player->GetPlayerPauseState() != kPlayerRunning)
        return;
    // No motion sensor stands in for the gyroscope on this platform: its
    // values stay zero with an identity attitude.
    UpdateTouches();
}

} // namespace Mirel
