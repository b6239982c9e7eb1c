/*
 * Serializes the player-wide settings, brings the rendering path into range and gives other code
 * access to the loaded instance. The instance is looked up in the manager context under
 * kPlayerSettingsSlot on each call, so nothing is cached here. GetPlayerSettings and the two small
 * getters built on it dereference that pointer unchecked and therefore need the manager to be
 * loaded; GetPlayerSettingsIfExists hands out the pointer itself for callers that must test it.
 */
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

PlayerSettings::PlayerSettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
{
}

// Out-of-range values go to the nearest end: 5 becomes 2, and -1 becomes 0.
void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
}

// The index follows the first four values of defaultScreenOrientation. Its fifth value, 4 for
// automatic rotation, is no single orientation and ends in the error branch.
bool PlayerSettings::GetAutorotationAllowed(int index) const
{
    switch (index)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

// The order of the calls is the serialized layout and differs from the order of the members in the
// class, so moving a line changes the format. Each run of bools is followed by Align, which keeps
// the next field on an aligned position.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetPlatform, "targetPlatform");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");

    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");

    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Align();

    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(useAlphaInDashboard, "useAlphaInDashboard");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // The serialized name differs from the member's name and has to stay as it is to match stored
    // data.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(xboxSkinOnGPU, "xboxSkinOnGPU");
    transfer.Align();

    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
}
MIREL_IMPLEMENT_TRANSFER(PlayerSettings)

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsIfExists();
}

PlayerSettings* GetPlayerSettingsIfExists()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(kPlayerSettingsSlot));
}

bool UseOSAutorotation()
{
    return GetPlayerSettings().useOSAutorotation;
}

int GetTargetResolutionSetting()
{
    return GetPlayerSettings().targetResolution;
}

} // namespace Mirel
