#pragma once

// The project's player-level settings: start-up orientation and the
// orientations the device may rotate to, the GL surface's resolution mode,
// the default rendering path, the audio session choice, running in the
// background, and settings of other platforms that the player stores only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <string>

namespace Mirel
{

// Aspect ratios offered by desktop players; stored only.
struct AspectRatios
{
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(PlayerSettings, GlobalGameManager, kPlayerSettingsClassID)
    MIREL_DECLARE_TRANSFER()

    PlayerSettings(BaseAllocator* allocator, ObjectCreationMode mode);

    // Keeps the rendering path in 0..2.
    void CheckConsistency() override;

    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape
    // left; any other index is reported and answers false.
    bool GetAutorotationAllowed(int index) const;

    std::string companyName;
    std::string productName;
    bool AndroidProfiler = false;
    // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape
    // left, 4 automatic rotation.
    int defaultScreenOrientation = 0;
    int targetDevice = 2;
    int targetPlatform = 1;
    // The GL surface is created at the layer size times the screen scale
    // for 0 and 2.
    int targetResolution = 0;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 600;
    int defaultScreenHeightWeb = 450;
    int displayResolutionDialog = 1;
    AspectRatios m_SupportedAspectRatios;
    // The rendering path of cameras whose own is -1.
    int m_RenderingPath = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = false;
    bool defaultIsFullScreen = false;
    bool useAlphaInDashboard = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    // The audio session: true takes the mode that does not mix with other audio.
    bool overrideIPodMusic = false;
    bool usePlayerLog = true;
    bool xboxSkinOnGPU = true;
    // Run time only, never serialized: the URL the player was started from
    // and its source value; both empty in this player.
    std::string absoluteURL;
    std::string srcValue;
};

// The manager of slot 0; callers run after the global managers are loaded.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsIfExists();

bool UseOSAutorotation();
int GetTargetResolutionSetting();

} // namespace Mirel
