#pragma once

// A headless OpenGL ES 1.1 context with an RGBA8 framebuffer object of the
// given size bound and the viewport covering it, for tests that draw and
// read pixels back.

#include "Platform/os/OSGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <memory>

namespace Mirel
{

class HeadlessFramebuffer
{
public:
    // False when no headless context or no framebuffer objects exist here.
    bool Create(int width, int height)
    {
        m_Context = CreateHeadlessGLContext(OSGLContextConfig());
        if (!m_Context || !HasGLESFramebufferObjects())
            return false;
        const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
        gl.glGenRenderbuffersOES(1, &m_Color);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Color);
        if (!m_Context->AllocateDrawableStorage(width, height))
            return false;
        gl.glGenFramebuffersOES(1, &m_Framebuffer);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_Color);
        glViewport(0, 0, width, height);
        return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }

private:
    std::unique_ptr<OSGLContext> m_Context;
    GLuint m_Color = 0, m_Framebuffer = 0;
};

} // namespace Mirel
