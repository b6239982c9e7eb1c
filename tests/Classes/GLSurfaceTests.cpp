#include "Classes/PlatformGLView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Mirel;

namespace
{

class GLSurfaceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete GetGfxDevicePtr();
        SetGfxDevice(nullptr);
        ReleasePlatformGLView();
        SetOSGLContextFactory(nullptr);
        SetPlatformGLViewFactory(nullptr);
        GetShellGLState().targetResolution = 0;
    }

    static OSGLContextConfig Headless(int width, int height, float scale = 1.0f)
    {
        OSGLContextConfig config;
        config.headless = true;
        config.width = width;
        config.height = height;
        config.scale = scale;
        return config;
    }
};

std::unique_ptr<OSGLContext> NoContext(const OSGLContextConfig&)
{
    return nullptr;
}

} // namespace

TEST_F(GLSurfaceTest, HeadlessSurfaceOfTheConfiguredSizeShowsAClearedFrame)
{
    ConsoleCapture console;
    RegisterPlatformGLView(Headless(320, 480));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0) << console.Text();
    EXPECT_EQ(GetSurfaceWidth(), 320);
    EXPECT_EQ(GetSurfaceHeight(), 480);
    EXPECT_TRUE(GetShellGLState().surfaceExists);
    const GLSurface& surface = GetShellGLState().surface;
    EXPECT_NE(surface.framebuffer, 0u);
    EXPECT_NE(surface.depthRenderbuffer, 0u) << "a 16-bit depth buffer";
    EXPECT_EQ(surface.sampleCount, 0) << "Mesa has no multisample framebuffers";
    EXPECT_EQ(GetCurrentFramebuffer(), surface.framebuffer) << "the engine renders into the surface";

    const std::string text = console.Text();
    EXPECT_NE(text.find("Renderer: "), std::string::npos) << text;
    EXPECT_NE(text.find("Creating OpenGLES1.x graphics device\n"), std::string::npos) << text;

    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    device.PresentFrame();
    std::vector<unsigned char> pixels(320 * 480 * 4);
    ASSERT_TRUE(device.ReadPixels(0, 0, 320, 480, pixels.data()));
    const int expected[4] = {51, 102, 153, 255};
    for (size_t i : {size_t(0), pixels.size() / 2, pixels.size() - 4})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[i + c], expected[c], 2) << "pixel byte " << i + c;
    EXPECT_EQ(console.Text().find("failed to present renderbuffer"), std::string::npos);
}

TEST_F(GLSurfaceTest, ContentScaleFollowsTheTargetResolutionSetting)
{
    RegisterPlatformGLView(Headless(320, 480, 2.0f));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EXPECT_EQ(GetSurfaceWidth(), 640);
    EXPECT_EQ(GetSurfaceHeight(), 960);
    EXPECT_FLOAT_EQ(GetContentScale(), 2.0f);
    TearDown();

    GetShellGLState().targetResolution = 1;
    GetShellGLState().contentScale = 1.0f;
    RegisterPlatformGLView(Headless(320, 480, 2.0f));
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    EXPECT_EQ(GetSurfaceWidth(), 320) << "targetResolution 1 keeps the point size";
    EXPECT_EQ(GetSurfaceHeight(), 480);
}

TEST_F(GLSurfaceTest, ContextThatCannotBeCreatedFailsStartUpWithStatus1)
{
    ConsoleCapture console;
    SetOSGLContextFactory(NoContext);
    RegisterPlatformGLView(Headless(320, 480));
    EXPECT_EQ(PlayerStartupGfxDevice(), 1);
    EXPECT_EQ(GetGfxDevicePtr(), nullptr);
    EXPECT_EQ(console.Text(), "   gfx device intialization failed\n");
}

TEST_F(GLSurfaceTest, SurfaceWithoutStorageFailsStartUpInsteadOfReportingSuccess)
{
    ConsoleCapture console;
    RegisterPlatformGLView(Headless(100000, 100000));
    EXPECT_EQ(PlayerStartupGfxDevice(), 1);
    EXPECT_FALSE(GetShellGLState().surfaceExists);
    EXPECT_EQ(GetShellGLState().surface.framebuffer, 0u) << "nothing half-made is left";
    const std::string text = console.Text();
    EXPECT_NE(text.find("FAILED allocating render buffer storage from gles context\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   gfx device intialization failed\n"), std::string::npos) << text;
}
