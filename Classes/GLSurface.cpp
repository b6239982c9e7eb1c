/*
 * Builds, shows and tears down the framebuffers the game's picture is drawn into. A single-sample
 * framebuffer holds the colour renderbuffer whose storage comes from the view's context; where
 * multisampling is on, the engine draws into a second framebuffer that is resolved into the first
 * at the end of the frame. PresentRenderbuffer is the hub: it resolves, captures, discards, shows,
 * and rebuilds the buffers when the next frame needs another sample count. The surface, sample
 * settings and screenshot latch are shared through GetShellGLState. Code that borrows the
 * framebuffer binding for a moment puts the earlier one back.
 */
#include "Classes/GLSurface.h"
#include "Classes/Contacts/ContactsLib.h"
#include "Classes/Contacts/ContactsOverlay.h"
#include "Classes/EAGLView.h"
#include "Classes/PlatformGLView.h"
#include "Classes/SystemInfoModule.h"
#include "Classes/WebViewController.h"
#include "Platform/os/OSGLContext.h"
#include "Platform/os/OSPNG.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace Mirel
{

namespace
{

// Restores the context that was current before, when it was another one.
class ShellContextScope
{
public:
    // Switches contexts only when another one is current, which spares the common case a needless
    // change. Without a shell context both the constructor and the destructor do nothing.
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

// The name is taken by reference and set to zero, so a second call does nothing and a buffer that
// was never made can be passed too. The clean-up code depends on this to delete half-built
// surfaces.
void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
    {
        GLuint glName = name;
        GetGLESExtensionFunctions().glDeleteRenderbuffersOES(1, &glName);
    }
    name = 0;
}

// Works as DeleteRenderbuffer does: zero is skipped, and the name is zero afterwards.
void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
    {
        GLuint glName = name;
        GetGLESExtensionFunctions().glDeleteFramebuffersOES(1, &glName);
    }
    name = 0;
}

void ClearGLErrors()
{
    // Drains errors left by earlier calls. The bound of 16 keeps the loop from running forever if
    // the GL goes on reporting an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

// A renderbuffer with storage of the surface's size (multisampled when
// samples is 2 or more), attached to the bound framebuffer; false when the
// storage cannot be made.
bool CreateAttachedRenderbuffer(const GLSurface& surface, int samples, GLenum format, GLenum attachment, uint32_t& name)
{
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    GLuint renderbuffer = 0;
    gl.glGenRenderbuffersOES(1, &renderbuffer);
    // The name is handed out before the storage is tried, so that the caller can delete the
    // renderbuffer when this function fails.
    name = renderbuffer;
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    // Without this, an error left by an earlier call would be taken for a failure of the storage
    // call below.
    ClearGLErrors();
    if (samples >= 2)
        GetShellGLState().multisample.renderbufferStorageMultisample(GL_RENDERBUFFER_OES, samples, format,
                                                                     int(surface.width), int(surface.height));
    else
        gl.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, format, GLsizei(surface.width), GLsizei(surface.height));
    // The storage call returns no result, so an exhausted memory or a refused format shows up
    // here.
    if (glGetError() != GL_NO_ERROR)
        return false;
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES, renderbuffer);
    return true;
}

// The multisample framebuffer with its colour and (with a depth format)
// depth renderbuffers, bound; false when they cannot be made or do not make
// a complete framebuffer.
bool CreateMultisampleBuffers(GLSurface& surface)
{
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    // Checked before any GL object is made, so this exit leaves nothing to delete.
    if (GetShellGLState().multisample.renderbufferStorageMultisample == nullptr)
        return false;
    GLuint framebuffer = 0;
    gl.glGenFramebuffersOES(1, &framebuffer);
    // Each name goes into the surface as soon as it exists; on false the caller deletes whatever
    // was made so far.
    surface.msaaFramebuffer = framebuffer;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    if (!CreateAttachedRenderbuffer(surface, surface.sampleCount, surface.colorFormat, GL_COLOR_ATTACHMENT0_OES,
                                    surface.msaaColorRenderbuffer))
        return false;
    // The surface's depth format decides here just whether there is a depth buffer; the
    // multisampled one is made as kGLSurfaceDepthFormat16.
    if (surface.depthFormat != 0 && !CreateAttachedRenderbuffer(surface, surface.sampleCount, kGLSurfaceDepthFormat16,
                                                                GL_DEPTH_ATTACHMENT_OES, surface.msaaDepthRenderbuffer))
        return false;
    return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

// The depth and multisample buffers for the surface's size and sample count;
// the framebuffer the engine draws into is bound and recorded as its current
// one. False when the single-sample framebuffer is not complete.
bool CreateDepthAndMultisampleBuffers(GLSurface& surface)
{
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    // The single-sample framebuffer is recorded before the old multisample one is deleted, so the
    // engine's record does not name a deleted framebuffer. The colour renderbuffer and the
    // single-sample framebuffer survive a rebuild; the depth and multisample buffers are made
    // anew.
    SetCurrentFramebuffer(surface.framebuffer);
    DeleteRenderbuffer(surface.depthRenderbuffer);
    DeleteRenderbuffer(surface.msaaDepthRenderbuffer);
    DeleteRenderbuffer(surface.msaaColorRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);

    if (surface.sampleCount >= 2)
    {
        if (CreateMultisampleBuffers(surface))
        {
            // The engine now draws into the multisample framebuffer. The single-sample one gets no
            // depth buffer on this path, since it merely receives the resolved colour.
            SetCurrentFramebuffer(surface.msaaFramebuffer);
            return true;
        }
        // A GL that names the extension but cannot make the buffers would
        // fail the same way at every rebuild: draw without multisampling for
        // the rest of the run instead of leaving an incomplete framebuffer.
        PrintConsoleLevel0("Multisample buffers of %d samples could not be made: drawing without multisampling\n",
                           int(surface.sampleCount));
        // The attempt may have stopped at any step; names still zero are skipped.
        DeleteRenderbuffer(surface.msaaDepthRenderbuffer);
        DeleteRenderbuffer(surface.msaaColorRenderbuffer);
        DeleteFramebuffer(surface.msaaFramebuffer);
        surface.sampleCount = 0;
        // Clearing this flag is what ends the attempts: PresentRenderbuffer rebuilds for another
        // sample count only while it is set.
        GetShellGLState().multisampleSupported = false;
        // The failed attempt can leave its own framebuffer bound, and deleting a bound framebuffer
        // sets the binding back to 0. The depth buffer below must be attached to the surface's
        // framebuffer.
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    }

    if (surface.depthFormat != 0 && !CreateAttachedRenderbuffer(surface, 0, surface.depthFormat,
                                                                GL_DEPTH_ATTACHMENT_OES, surface.depthRenderbuffer))
        return false;
    return gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

bool IsMultisampled(const GLSurface& surface)
{
    // Both are needed: a sample count says what is wanted, while the name shows that the buffers
    // were made.
    return surface.sampleCount >= 2 && surface.msaaFramebuffer != 0;
}

// The log reader knows the capture's lines under the capture's own file.
constexpr const char* kCaptureScreenshotSource = "Runtime/Misc/CaptureScreenshot";

// Targets of the read and draw framebuffers of the multisample extension.
constexpr GLenum kReadFramebufferApple = 0x8CA8;

} // namespace

int WantedSampleCountForPlatform(int platformCode)
{
    // Platform codes not listed here, unknown ones included, draw without multisampling.
    switch (platformCode)
    {
    case 2: // third-generation iPod touch and later
    case 3:
    case 7: // iPhone 3GS and later
    case 8:
    case 9: // iPad
    case 10:
        return 4;
    default:
        return 0;
    }
}

bool SetupGLSurface(EAGLView& view, uint32_t colorFormat, uint32_t depthFormat, GLSurface& surface)
{
    // Starts from a default surface, so that no name or size of an earlier set-up carries over
    // into CreateGLSurface.
    surface = GLSurface();
    surface.colorFormat = colorFormat;
    surface.depthFormat = depthFormat;
    ShellGLState& state = GetShellGLState();
    state.wantedSampleCount = WantedSampleCountForPlatform(SystemInfoGetPlatform());
    // The wanted count stays in the shared state while the surface holds the count in use.
    // PresentRenderbuffer lowers the latter for a screenshot frame and finds its way back through
    // the former.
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
    // Target resolutions 0 and 2 use the screen's full scale: bounds of 320 by 480 at a scale of 2
    // give a surface of 640 by 960. For other values, or a view without content scale, the rounded
    // bounds are the size in pixels.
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

    // Remembered for the failure path below; after success the surface's colour renderbuffer stays
    // bound instead.
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer);
    GLuint color = 0;
    gl.glGenRenderbuffersOES(1, &color);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, color);
    // The colour storage comes from the view's context rather than from glRenderbufferStorageOES,
    // because this is the buffer the platform shows.
    if (!view.GetContext()->AllocateDrawableStorage(int(width), int(height)))
    {
        gl.glDeleteRenderbuffersOES(1, &color);
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, GLuint(previousRenderbuffer));
        PrintConsoleLevel0("FAILED allocating render buffer storage from gles context\n");
        // A surface without storage cannot be drawn into or shown: report the
        // failure so that start-up stops instead of running blind.
        return false;
    }
    // Stored only now that it has storage; the failure path above deletes it by its local name.
    surface.colorRenderbuffer = color;
    GLuint framebuffer = 0;
    gl.glGenFramebuffersOES(1, &framebuffer);
    surface.framebuffer = framebuffer;
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, color);

    // Must come before the buffers are made, which go by the surface's sample count.
    if (!state.multisampleSupported)
        surface.sampleCount = 0;

    if (!CreateDepthAndMultisampleBuffers(surface))
    {
        PrintConsoleLevel0("FAILED creating the GL surface's framebuffer\n");
        // Deletes whatever part of the surface was made and zeroes its names, so
        // PresentRenderbuffer sees framebuffer 0 and returns early.
        DestroyGLSurface(surface);
        return false;
    }
    // Making the depth and multisample buffers leaves one of their renderbuffers bound.
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    return true;
}

void DestroyGLSurface(GLSurface& surface)
{
    if (!HasGLESFramebufferObjects())
        return;
    // GL names have a meaning only within their context, so the shell's context must be current
    // while they are deleted.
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
    // A framebuffer of 0 means that no surface was built or that it has been destroyed.
    if (state.presentSuppressed || state.context == nullptr || surface.framebuffer == 0)
        return;
    ShellContextScope scope;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();

    // Finish the frame in the surface's own framebuffer.
    const bool multisampled = IsMultisampled(surface);
    // The resolve comes before everything else, as both the capture and the display read the
    // single-sample framebuffer. A latched frame was drawn there directly and needs none.
    if (multisampled && !state.screenshotLatch)
        state.multisample.resolveMultisampleFramebuffer(surface.msaaFramebuffer, surface.framebuffer);
    // A frame that was not rasterised leaves the capture to the next one,
    // which is drawn for it.
    GfxDevice* device = GetGfxDevicePtr();
    // CaptureScreenshotIfRequested reads the bound framebuffer, so the resolved one is bound
    // around it. This has to happen before the discard below.
    if (IsScreenshotRequested() && !(device && device->AreScreenDrawsSkipped()))
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
        CaptureScreenshotIfRequested();
        gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    }
    // Discarding tells the GL that these contents need not be kept, which spares a tile-based
    // graphics chip from writing them to memory. They are undefined afterwards, so nothing may
    // read them after this point.
    if (state.discardSupported && gl.glDiscardFramebufferEXT)
    {
        GLenum attachments[3];
        GLsizei count = 0;
        // The multisampled colour has been resolved and can go. Without multisampling the colour
        // is the picture about to be shown, so it is left off the list.
        if (multisampled)
            attachments[count++] = GL_COLOR_ATTACHMENT0_OES;
        if (surface.depthFormat != 0)
            attachments[count++] = GL_DEPTH_ATTACHMENT_OES;
        attachments[count++] = GL_STENCIL_ATTACHMENT_OES;
        // The multisampled case names the read target of the multisample extension; the plain case
        // binds the surface's own framebuffer first.
        if (multisampled)
            gl.glDiscardFramebufferEXT(kReadFramebufferApple, count, attachments);
        else
        {
            gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
            gl.glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, count, attachments);
        }
    }

    // The platform shows the colour of the bound framebuffer; a latched
    // screenshot is taken from it first (this frame was drawn into it
    // without multisampling).
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface.framebuffer);
    if (state.screenshotLatch)
    {
        SystemInfoGetScreenshot();
        SystemInfoClearScreenshotRequest();
    }
    // The context presents from the colour renderbuffer, and the buffer set-up or the engine may
    // have left another one bound.
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    if (!state.context->Present(int(surface.width), int(surface.height)))
        PrintConsoleLevel0("failed to present renderbuffer (%s:%i)\n", "Classes/AppController", 575);

    // A screenshot requested during this frame is taken from the next one,
    // which draws without multisampling.
    state.screenshotLatch = SystemInfoScreenshotRequested();
    // With 4 samples wanted, a new latch gives 0, which differs from 4, and the buffers are
    // rebuilt without multisampling. After the latched frame is shown and no further request is
    // waiting, wanted is 4 again, which differs from 0, and the multisample buffers return. Where
    // 0 is wanted anyway, no rebuild takes place.
    const int wanted = state.screenshotLatch ? 0 : state.wantedSampleCount;
    if (state.multisampleSupported && wanted != surface.sampleCount)
    {
        surface.sampleCount = wanted;
        if (!CreateDepthAndMultisampleBuffers(surface))
            PrintConsoleLevel0("FAILED creating the GL surface's framebuffer\n");
        // The rebuild can leave a depth or multisample renderbuffer bound.
        gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface.colorRenderbuffer);
    }
    // The next frame draws into the framebuffer the engine records as its own.
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GetCurrentFramebuffer());
}

// Resolves an off-screen multisampled framebuffer into the given textures or renderbuffers by
// attaching them to a temporary framebuffer. For colour and for depth alike a texture wins over a
// renderbuffer, and zero for both leaves that attachment out. False means that nothing was
// resolved.
bool ResolveMSAAFramebuffer(uint32_t sourceFramebuffer, uint32_t colorTexture, uint32_t colorRenderbuffer,
                            uint32_t depthTexture, uint32_t depthRenderbuffer)
{
    ShellGLState& state = GetShellGLState();
    const GLSurface& surface = state.surface;
    if (surface.sampleCount < 2 || !state.multisampleSupported ||
        state.multisample.resolveMultisampleFramebuffer == nullptr)
        return false;
    // The surface's own framebuffers are not handled here: PresentRenderbuffer resolves those.
    if (sourceFramebuffer == surface.framebuffer || sourceFramebuffer == surface.msaaFramebuffer)
        return false;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);

    GLuint targets = 0;
    gl.glGenFramebuffersOES(1, &targets);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, targets);
    if (colorTexture != 0)
        gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, colorTexture, 0);
    else if (colorRenderbuffer != 0)
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                        colorRenderbuffer);
    if (depthTexture != 0)
        gl.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D, depthTexture, 0);
    else if (depthRenderbuffer != 0)
        gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                        depthRenderbuffer);
    state.multisample.resolveMultisampleFramebuffer(sourceFramebuffer, targets);

    // The caller's binding is put back before the temporary framebuffer goes. Deleting that
    // framebuffer leaves the attached textures and renderbuffers, which now hold the result, in
    // place.
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    gl.glDeleteFramebuffersOES(1, &targets);
    return true;
}

// Reads the surface's single-sample framebuffer, so with multisampling on it returns what the last
// resolve put there. The width and height are set even when the result is false.
bool ReadSurfaceFrame(std::vector<unsigned char>& pixels, int& width, int& height)
{
    const ShellGLState& state = GetShellGLState();
    GfxDevice* device = GetGfxDevicePtr();
    width = int(state.surface.width);
    height = int(state.surface.height);
    if (device == nullptr || state.surface.framebuffer == 0 || width <= 0 || height <= 0)
        return false;
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, state.surface.framebuffer);
    // Four bytes a pixel: a frame of 640 by 960 takes 2,457,600 bytes.
    pixels.resize(size_t(width) * size_t(height) * 4);
    const bool read = device->ReadPixels(0, 0, width, height, pixels.data());

    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    return read;
}

// Reads from whichever framebuffer is bound, so the caller must bind the one that holds the
// finished picture, as PresentRenderbuffer does.
void CaptureScreenshotIfRequested()
{
    if (!IsScreenshotRequested())
        return;
    const std::string path = TakeScreenshotRequest();
    GfxDevice* device = GetGfxDevicePtr();
    const int width = GetSurfaceWidth();
    const int height = GetSurfaceHeight();
    // A width or height of zero or less gives an empty buffer, which is reported below as a failed
    // capture. Converting a negative size directly to size_t would ask for an enormous one.
    std::vector<unsigned char> pixels(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
    std::string error;
    // A script learns nothing of the outcome; a failure is logged.
    if (device == nullptr || pixels.empty() || !device->ReadPixels(0, 0, width, height, pixels.data()))
        ReportLogMessage("Failed to capture screen shot", 0, kCaptureScreenshotSource, 148, kLogModeError, 0, 0);
    else if (!WritePNGFromRGBABottomUp(path, pixels.data(), width, height, error))
        ReportLogMessage("Failed to store screen shot", 0, kCaptureScreenshotSource, 108, kLogModeError, 0, 0);
    else
    {
        std::printf("Screenshot written to %s\n", path.c_str());
        // Flushed so that whoever watches the output sees the line at once, even when it goes to a
        // pipe or a file.
        std::fflush(stdout);
    }
}

void DrawModuleScreens()
{
    ShellGLState& state = GetShellGLState();
    // A frame the system-information module is about to grab goes without
    // them: the picture is of the game.
    const bool contacts = IsContactsScreenShown();
    const bool webView = GetOpenWebView() != nullptr;
    if ((!contacts && !webView) || state.context == nullptr || state.screenshotLatch)
        return;
    ShellContextScope scope;
    GLint previous = 0;
    // Without framebuffer objects or a built surface, the screens are drawn into whatever is
    // bound, and there is no binding to put back.
    const bool framebuffers = HasGLESFramebufferObjects() && state.surface.framebuffer != 0;
    if (framebuffers)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
        // Drawing into the multisample framebuffer, where there is one, lets the resolve in
        // PresentRenderbuffer carry these screens along; drawn into the single-sample one, they
        // would be overwritten by it. This therefore has to run before the frame is presented.
        const GLuint target =
            state.surface.msaaFramebuffer != 0 ? state.surface.msaaFramebuffer : state.surface.framebuffer;
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, target);
    }
    // The web view is drawn first, so the contacts screen lies on top when both are open.
    if (webView)
        DrawOpenWebView(int(state.surface.width), int(state.surface.height));
    if (contacts)
        DrawContactsScreen(int(state.surface.width), int(state.surface.height));
    if (framebuffers)
        GetGLESExtensionFunctions().glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
}

} // namespace Mirel
