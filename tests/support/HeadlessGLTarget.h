#pragma once

// A headless OpenGL ES 1.1 context (Mesa EGL, llvmpipe) with an RGBA8 colour
// and a 16-bit depth renderbuffer attached to a framebuffer object that stays
// bound, read back with glReadPixels. Render tests (through GLDeviceTest) and
// benchmarks draw into it. The window benchmarks make the same target in a
// window (the player's window context) and present it there.

#include "Platform/os/OSGLContext.h"
#include "Platform/os/OSProcessSetup.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <memory>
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
    bool Create(int width, int height) { return Create(width, height, false); }
    // The same in a window of the frame's size where there is a display.
    bool CreateInWindow(int width, int height) { return Create(width, height, true); }

    // Shows the frame in the window the way the player does.
    bool Present() { return m_Context && m_Context->Present(m_Width, m_Height); }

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
    bool Create(int width, int height, bool window)
    {
        m_Width = width;
        m_Height = height;
        // The player's heap limits: frames are timed as the player draws them.
        KeepFreedHeapMemory();
        OSGLContextConfig config;
        config.headless = !window;
        config.width = width;
        config.height = height;
        m_Context = window ? CreateWindowGLContext(config) : CreateHeadlessGLContext(OSGLContextConfig());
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

    std::unique_ptr<OSGLContext> m_Context;
    GLuint m_Color = 0, m_Depth = 0, m_Framebuffer = 0;
    int m_Width = 0, m_Height = 0;
};

} // namespace Mirel
