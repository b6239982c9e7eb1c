// What the graphics layer's installation gives the layers beneath it: a
// quality level applied by the quality settings reaches the textures'
// upload mip skip and anisotropic mode, and the screen is asked for its
// resolution again when the anti-aliasing or vertical sync changes.

#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "support/ClassRegistration.h"

#include <gtest/gtest.h>

namespace
{

using namespace Mirel;

class RecordingScreen : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        applied.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full" : ""));
        return true;
    }
    std::vector<std::string> applied;
};

TEST(GraphicsInstallation, AQualityLevelReachesTheTexturesAndTheScreen)
{
    RegisterClassesForTest<QualitySettings>();
    InstallGraphics();
    // The screen manager's slot owns the screen.
    RecordingScreen* recording = new RecordingScreen();
    RecordingScreen& screen = *recording;
    screen.SetSize(320, 480);
    SetScreenManager(recording);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID));
    ASSERT_NE(nullptr, quality);

    const int previousSkip = Texture::GetUploadMipSkip();
    const int previousMode = Texture::GetAnisotropicMode();
    quality->SetCurrentIndex(0); // "Fastest": one mip level skipped, no anisotropy, no vertical sync
    quality->ApplySettings(3, true);
    EXPECT_EQ(1, Texture::GetUploadMipSkip());
    EXPECT_EQ(0, Texture::GetAnisotropicMode());
    screen.ApplyPendingRequests();
    EXPECT_EQ(std::vector<std::string>{"320x480"}, screen.applied)
        << "a level with another vertical sync asks for the screen's resolution again";

    screen.applied.clear();
    quality->SetCurrentIndex(1); // "Fast": like "Fastest" but for the textures
    quality->ApplySettings(0, true);
    screen.ApplyPendingRequests();
    EXPECT_EQ(0, Texture::GetUploadMipSkip());
    EXPECT_TRUE(screen.applied.empty()) << "the same anti-aliasing and vertical sync leave the screen alone";

    Texture::SetUploadMipSkip(previousSkip, false);
    Texture::SetAnisotropicMode(previousMode);
    DestroySingleObject(quality);
    CleanupScreenManager();
}

} // namespace
