#include "Classes/GLSurface.h"
#include "Classes/EAGLView.h"
#include "Classes/PlatformGLView.h"
#include "Platform/os/OSGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace Mirel
{

namespace
{

// Restores the context that was current before, when it was another one.
class ShellContextScope
{
public:
    ShellContextScope()
        : m_Context(GetShellGLState().context.get())
    {
        if (m_Context == nullptr)
            return;
        m_Previous = m_Context->GetCurrentToken();
        if (m_Previous != m_Context->GetToken())
            m_Context->MakeCurrent();
    }
    ~ShellContextScope()
    {
        if (m_Context && m_Previous != m_Context->GetToken())
            m_Context->RestoreCurrent(m_Previous);
    }

private:
    OSGLContext* m_Context;
    void* m_Previous = nullptr;
};

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
    {
        GLuint glName = name;
        GetGLESExtensionFunctions().glDeleteRenderbuffersOES(1, &glName);
    }
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
    {
        GLuint glName = name;
        GetGLESExtensionFunctions().glDeleteFramebuffersOES(1, &glName);
    }
    name = 0;
}

// The depth and multisample buffers for the surface's size and sample count.
bool CreateDepthAndMultisampleBuffers(GLSurface& surface)
{
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    SetCurrentFramebuffer(surface.framebuffer);
    DeleteRenderbuffer(surface.depthRenderbuffer);
    DeleteRenderbuffer(surface.msaaDepthRenderbuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);

    // Without multisample support the count is 0 (CreateGLSurface), so only
    // the single-sample buffers are ever made on this GL.
    if (surface.depthFormat != 0)
    {
        GLuint depth = 0;
        gl.glGenRenderbuffersOES(1, &depth);
        surface.depthRenderbuffer = depth;
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
        while (glGetError() != GL_NO_ERROR)
        {
        }
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, surface.depthFormat, GLsizei(surface.width),
                                    GLsizei(surface.height));
        if (glGetError() != GL_NO_ERROR)
            return false;
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
    }
    return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

} // namespace

bool SetupGLSurface(EAGLView& view, uint32_t colorFormat, uint32_t depthFormat, GLSurface& surface)
{
    surface = GLSurface();
    surface.colorFormat = colorFormat;
    surface.depthFormat = depthFormat;
    // The phone chose 4 samples on its newer models; a desktop GL without the
    // multisample extension renders with none.
    ShellGLState& state = GetShellGLState();
    state.wantedSampleCount = 0;
    surface.sampleCount = state.wantedSampleCount;
    return CreateGLSurface(view, surface);
}

bool CreateGLSurface(EAGLView& view, GLSurface& surface)
{
    if (!HasGLESFramebufferObjects() || view.GetContext() == nullptr)
        return false;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    ShellGLState& state = GetShellGLState();

    float width = std::round(view.GetBoundsWidth());
    float height = std::round(view.GetBoundsHeight());
    if ((state.targetResolution == 0 || state.targetResolution == 2) && view.SupportsContentScale())
    {
        const float scale = view.GetContext()->GetScreenScale();
        view.SetContentScaleFactor(scale);
        width = std::round(width * scale);
        height = std::round(height * scale);
        state.contentScale = scale;
    }
    surface.width = width;
    surface.height = height;

    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer);
    GLuint color = 0;
    gl.glGenRenderbuffersOES(1, &color);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, color);
    if (!view.GetContext()->AllocateDrawableStorage(int(width), int(height)))
    {
        gl.glDeleteRenderbuffersOES(1, &color);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer));
        PrintConsoleLevel0("FAILED allocating render buffer storage from gles context\n");
        // A surface without storage cannot be drawn into or shown: report the
        // failure so that start-up stops instead of running blind.
        return false;
    }
    surface.colorRenderbuffer = color;
    GLuint framebuffer = 0;
    gl.glGenFramebuffersOES(1, &framebuffer);
    surface.framebuffer = framebuffer;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, color);

    if (!state.multisampleSupported)
        surface.sampleCount = 0;

    if (!CreateDepthAndMultisampleBuffers(surface))
    {
        PrintConsoleLevel0("FAILED creating the GL surface's framebuffer\n");
        DestroyGLSurface(surface);
        return false;
    }
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    return true;
}

void DestroyGLSurface(GLSurface& surface)
{
    if (!HasGLESFramebufferObjects())
        return;
    ShellContextScope scope;
    DeleteRenderbuffer(surface.colorRenderbuffer);
    DeleteFramebuffer(surface.framebuffer);
    DeleteRenderbuffer(surface.depthRenderbuffer);
    DeleteRenderbuffer(surface.msaaDepthRenderbuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);
}

void PresentRenderbuffer(GLSurface& surface)
{
    ShellGLState& state = GetShellGLState();
    if (state.presentSuppressed || state.context == nullptr || surface.framebuffer == 0)
        return;
    ShellContextScope scope;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();

    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    if (state.discardSupported && gl.glDiscardFramebufferEXT)
    {
        GLenum attachments[2];
        GLsizei count = 0;
        if (surface.depthFormat != 0)
            attachments[count++] = GL_DEPTH_ATTACHMENT_OES;
        attachments[count++] = GL_STENCIL_ATTACHMENT_OES;
        gl.glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, count, attachments);
    }

    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    if (!state.context->Present(int(surface.width), int(surface.height)))
        PrintConsoleLevel0("failed to present renderbuffer (%s:%i)\n", "Classes/AppController", 575);
    state.screenshotLatch = false;
}

} // namespace Mirel
