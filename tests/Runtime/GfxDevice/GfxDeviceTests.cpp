#include "Platform/os/OSGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

// A headless context with a 64 x 32 RGBA8 framebuffer object bound.
class HeadlessTarget
{
public:
    bool Create()
    {
        m_Context = CreateHeadlessGLContext(OSGLContextConfig());
        if (!m_Context || !HasGLESFramebufferObjects())
            return false;
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        gl.glGenRenderbuffersOES(1, &m_Color);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Color);
        if (!m_Context->AllocateDrawableStorage(kWidth, kHeight))
            return false;
        gl.glGenFramebuffersOES(1, &m_Framebuffer);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_Color);
        glViewport(0, 0, kWidth, kHeight);
        return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

private:
    std::unique_ptr<OSGLContext> m_Context;
    GLuint m_Color = 0, m_Framebuffer = 0;
};

void ExpectAllPixels(const std::vector<unsigned char>& pixels, const unsigned char (&rgba)[4], const char* what)
{
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            wrong += std::abs(int(pixels[i + c]) - int(rgba[c])) > 2 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << what << ": first pixel " << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2])
                        << "," << int(pixels[3]);
}

int gPresents = 0;
int gPresentedDrawCalls = -1;
void CountPresent(const GfxDeviceStats& stats)
{
    ++gPresents;
    gPresentedDrawCalls = stats.drawCalls;
}

// A device fills the global capabilities; later tests find the defaults again.
class GfxDeviceGLESTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetGraphicsCapsForTests(); }
};

} // namespace

TEST_F(GfxDeviceGLESTest, ClearReadsBackTheColourEvenAfterSomeoneMaskedIt)
{
    HeadlessTarget target;
    ASSERT_TRUE(target.Create()) << "headless framebuffer";
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    ASSERT_EQ(device->GetRenderer(), kGfxRendererOpenGLES);
    EXPECT_TRUE(device->IsValidState());

    std::vector<unsigned char> pixels(HeadlessTarget::kWidth * HeadlessTarget::kHeight * 4);
    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
    device->EndFrame();
    ASSERT_TRUE(device->ReadPixels(0, 0, HeadlessTarget::kWidth, HeadlessTarget::kHeight, pixels.data()));
    ExpectAllPixels(pixels, {255, 128, 64, 255}, "cleared to orange");

    // GL state changed behind the device's back is forgotten by
    // InvalidateState, so the next clear must write every channel again.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    device->InvalidateState();
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device->WaitForGPU();
    ASSERT_TRUE(device->ReadPixels(0, 0, HeadlessTarget::kWidth, HeadlessTarget::kHeight, pixels.data()));
    ExpectAllPixels(pixels, {0, 255, 0, 255}, "cleared to green through a reset colour mask");

    EXPECT_FALSE(device->ReadPixels(0, 0, 0, 4, pixels.data())) << "an empty rectangle reads nothing";
    EXPECT_FALSE(device->ReadPixels(0, 0, 4, 4, nullptr)) << "no destination";
}

TEST(GfxDevice, PresentFrameHandsTheStatisticsToThePlatform)
{
    GfxDeviceNull device;
    gPresents = 0;
    device.PresentFrame();
    EXPECT_EQ(gPresents, 0) << "no platform hook, nothing happens";
    SetPlatformPresentFrame(CountPresent);
    device.GetFrameStats().drawCalls = 7;
    device.PresentFrame();
    EXPECT_EQ(gPresents, 1);
    EXPECT_EQ(gPresentedDrawCalls, 7);
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
    SetPlatformPresentFrame(nullptr);
}

TEST(GfxDevice, NullDeviceAcceptsEverythingAndReadsNothing)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    device.InvalidateState();
    device.WaitForGPU();
    device.EndFrame();
    unsigned char pixel[4] = {9, 9, 9, 9};
    EXPECT_FALSE(device.ReadPixels(0, 0, 1, 1, pixel)) << "there are no pixels";
    EXPECT_EQ(pixel[0], 9) << "the destination is left alone";
}

TEST(GfxDevice, InitializeGfxDeviceKeepsWhatThePlatformMade)
{
    SetPlatformGLViewFactory(nullptr);
    EXPECT_FALSE(InitializeGfxDevice()) << "no platform: no device";
    EXPECT_EQ(GetGfxDevicePtr(), nullptr);
    SetPlatformGLViewFactory(CreateGfxDeviceNull);
    EXPECT_TRUE(InitializeGfxDevice());
    ASSERT_NE(GetGfxDevicePtr(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
    delete GetGfxDevicePtr();
    SetGfxDevice(nullptr);
    SetPlatformGLViewFactory(nullptr);
}
