#pragma once

// Render tests draw headless: a Mesa EGL context (llvmpipe) with an RGBA8
// colour and a 16-bit depth renderbuffer attached to a framebuffer object,
// read back with glReadPixels. GLDeviceTest gives each test a fresh context
// and OpenGL ES device (the capabilities are reset after it), so no GL state
// leaks from one test to the next.

#include "Platform/os/OSGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace Mirel
{

class HeadlessGLTarget
{
public:
    HeadlessGLTarget() = default;
    HeadlessGLTarget(const HeadlessGLTarget&) = delete;
    HeadlessGLTarget& operator=(const HeadlessGLTarget&) = delete;
    ~HeadlessGLTarget()
    {
        if (!m_Context || !HasGLESFramebufferObjects())
            return;
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        gl.glDeleteFramebuffersOES(1, &m_Framebuffer);
        gl.glDeleteRenderbuffersOES(1, &m_Color);
        gl.glDeleteRenderbuffersOES(1, &m_Depth);
    }

    // False when no headless context or complete framebuffer can be made.
    bool Create(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        m_Context = CreateHeadlessGLContext(OSGLContextConfig());
        if (!m_Context || !HasGLESFramebufferObjects())
            return false;
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        gl.glGenRenderbuffersOES(1, &m_Color);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Color);
        if (!m_Context->AllocateDrawableStorage(width, height))
            return false;
        gl.glGenRenderbuffersOES(1, &m_Depth);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Depth);
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
        gl.glGenFramebuffersOES(1, &m_Framebuffer);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_Color);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_Depth);
        glViewport(0, 0, width, height);
        return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // The whole framebuffer, RGBA rows bottom first.
    std::vector<unsigned char> ReadBack() const
    {
        std::vector<unsigned char> pixels(size_t(m_Width) * size_t(m_Height) * 4);
        glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // One pixel; y counts from the bottom row.
    ColorRGBA32 Pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

private:
    std::unique_ptr<OSGLContext> m_Context;
    GLuint m_Color = 0, m_Depth = 0, m_Framebuffer = 0;
    int m_Width = 0, m_Height = 0;
};

// Every channel within the tolerance.
inline ::testing::AssertionResult ColorNear(const ColorRGBA32& actual, const ColorRGBA32& expected, int tolerance)
{
    const int a[4] = {actual.r, actual.g, actual.b, actual.a};
    const int e[4] = {expected.r, expected.g, expected.b, expected.a};
    for (int c = 0; c < 4; ++c)
    {
        if (std::abs(a[c] - e[c]) > tolerance)
        {
            std::ostringstream text;
            text << "pixel (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") is not within " << tolerance
                 << " of (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3] << ")";
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

class GLDeviceTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

    void SetUp() override
    {
        ASSERT_TRUE(m_Target.Create(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        m_Device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
        m_Device->SetViewport(0, 0, kWidth, kHeight);
    }

    void TearDown() override
    {
        m_Device.reset();
        ResetGraphicsCapsForTests();
    }

    GfxDeviceGLES& Device() { return *m_Device; }
    const HeadlessGLTarget& Target() const { return m_Target; }

private:
    HeadlessGLTarget m_Target;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

} // namespace Mirel
