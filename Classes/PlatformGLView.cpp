/*
 * Makes the platform's context, view and surface, gives the engine a graphics device that draws on
 * them, presents finished frames and takes it all down again. RegisterPlatformGLView comes first:
 * it stores the configuration and the factory CreatePlatformGLView, which goes through
 * CreateWindowAndGLContext and then sets the screen size and the hooks the engine calls back
 * through. All of it shares one ShellGLState, reached through gShellState. ReleasePlatformGLView
 * clears those hooks and resets the context, the surface and what depends on them.
 */
#include "Classes/PlatformGLView.h"

#include "Classes/ShellState.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/ScreenManager.h"

#include "Runtime/GfxDevice/opengles/GLESExtensionFunctions.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <cmath>

namespace Mirel
{

namespace
{

// SetOSGLContextFactory turns null into CreateOSGLContext, so this is never null and is called
// without a check.
OSGLContextFactory gContextFactory = CreateOSGLContext;

float ContentScaleForTouches()
{
    return GetContentScale();
}

int SurfaceHeightForTouches()
{
    return GetSurfaceHeight();
}

// The cameras' window: the surface at start-up, then every resolution the
// screen manager applies.
void SetRenderWindowRect(const Rectf& rect)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(rect);
}

// The extension's own entry points, looked up once it is offered.
typedef void (*RenderbufferStorageMultisampleApple)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*ResolveMultisampleFramebufferApple)();
// Both are null until ProbeGLESExtensions finds them. The wrappers below call them unchecked,
// which holds because the wrappers go into state.multisample only after both lookups have
// succeeded.
RenderbufferStorageMultisampleApple gStorageMultisampleApple = nullptr;
ResolveMultisampleFramebufferApple gResolveApple = nullptr;

constexpr GLenum kReadFramebufferBinding = 0x8CA8;
constexpr GLenum kDrawFramebufferApple = 0x8CA9;

void StorageMultisampleApple(unsigned target, int samples, unsigned format, int width, int height)
{
    gStorageMultisampleApple(target, samples, format, width, height);
}

// The extension's resolve takes no arguments and works on the two bound framebuffers, so both are
// bound first. The bindings stay changed on return.
void ResolveApple(uint32_t readFramebuffer, uint32_t drawFramebuffer)
{
    const GLESExtensionFunctions& gl = GetGLESExtensionFunctions();
    gl.glBindFramebufferOES(kReadFramebufferBinding, readFramebuffer);
    gl.glBindFramebufferOES(kDrawFramebufferApple, drawFramebuffer);
    gResolveApple();
}

} // namespace

ShellGLState& GetShellGLState()
{
    return gShellState->gl;
}

void SetOSGLContextFactory(OSGLContextFactory factory)
{
    gContextFactory = factory ? factory : CreateOSGLContext;
}

// The three results are written only on success. An existing context is kept and made current
// again, so a new factory or configuration takes effect only once the old context has been
// released.
bool CreateWindowAndGLContext(int& width, int& height, int& api)
{
    ShellGLState& state = GetShellGLState();
    if (state.context == nullptr)
        state.context = gContextFactory(state.config);
    if (state.context == nullptr)
        return false;
    if (!state.context->MakeCurrent())
    {
        // Dropped so that the next call asks the factory again instead of reusing a context that
        // cannot be made current.
        state.context.reset();
        return false;
    }
    state.view =
        EAGLView(state.context.get(), float(state.context->GetScreenWidth()), float(state.context->GetScreenHeight()));
    if (!SetupGLSurface(state.view, kGLSurfaceColorFormatRGBA8, kGLSurfaceDepthFormat16, state.surface))
        return false;
    glViewport(0, 0, GLsizei(state.surface.width), GLsizei(state.surface.height));
    width = int(state.surface.width);
    height = int(state.surface.height);
    api = state.context->GetAPI();
    state.surfaceExists = true;
    return true;
}

GfxDevice* CreatePlatformGLView()
{
    int width = 0, height = 0, api = 0;
    if (!CreateWindowAndGLContext(width, height, api))
        return nullptr;
    // The screen manager takes the surface size from GetSurfaceWidth and
    // GetSurfaceHeight when it exists.
    SetTouchScreenQueries(ContentScaleForTouches, SurfaceHeightForTouches);
    SetScreenWindowRectFunction(SetRenderWindowRect);
    SetRenderWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    // Screen.width and height, and the GUI's clip projection, read the
    // screen manager's size.
    SetScreenSize(width, height);
    // Only a context that reports API 1 gets a device, and the present hook is set on that path
    // alone.
    if (api != 1)
        return nullptr;
    SetPlatformPresentFrame(PlatformPresentFrame);
    return CreateGfxDeviceGLES();
}

void RegisterPlatformGLView(const OSGLContextConfig& config)
{
    GetShellGLState().config = config;
    SetPlatformGLViewFactory(CreatePlatformGLView);
}

void PlatformPresentFrame(const GfxDeviceStats&)
{
    PresentRenderbuffer(GetShellGLState().surface);
}

void ProbeGLESExtensions()
{
    ShellGLState& state = GetShellGLState();
    state.discardSupported = QueryGLExtension("GL_EXT_discard_framebuffer");
    // Mesa's OpenGL ES 1.1 names no multisample framebuffer extension,
    // headless or in a window: the surface then draws with 0 samples.
    state.multisampleSupported = QueryGLExtension("GL_APPLE_framebuffer_multisample");
    // Emptied first, so that a second probe that fails leaves no functions from an earlier one.
    state.multisample = GLMultisampleFunctions();
    if (!state.multisampleSupported)
        return;
    // eglGetProcAddress may return an address for a function the context does not support, so the
    // extension string is asked first.
    gStorageMultisampleApple = reinterpret_cast<RenderbufferStorageMultisampleApple>(
        eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    gResolveApple =
        reinterpret_cast<ResolveMultisampleFramebufferApple>(eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
    if (gStorageMultisampleApple == nullptr || gResolveApple == nullptr)
    {
        state.multisampleSupported = false;
        return;
    }
    state.multisample.renderbufferStorageMultisample = StorageMultisampleApple;
    state.multisample.resolveMultisampleFramebuffer = ResolveApple;
}

float GetContentScale()
{
    return GetShellGLState().contentScale;
}

int GetSurfaceWidth()
{
    return int(GetShellGLState().surface.width);
}

int GetSurfaceHeight()
{
    return int(GetShellGLState().surface.height);
}

void ReleasePlatformGLView()
{
    ShellGLState& state = GetShellGLState();
    // Destroying the surface needs the context its GL objects belong to, so this comes before
    // state.context.reset().
    if (state.context)
        DestroyGLSurface(state.surface);
    state.surface = GLSurface();
    state.surfaceExists = false;
    state.view = EAGLView();
    state.context.reset();
    state.appliedOrientation = 1;
    state.lastOfferedOrientation = 0;
    state.rotationRefreshPending = false;
    state.screenshotLatch = false;
    state.wantedSampleCount = 0;
    state.multisampleSupported = false;
    state.multisample = GLMultisampleFunctions();
    SetCurrentFramebuffer(0);
    // These hooks lead to functions that read the state just reset, so they are cleared with it.
    SetPlatformPresentFrame(nullptr);
    SetTouchScreenQueries(nullptr, nullptr);
    SetScreenWindowRectFunction(nullptr);
}

} // namespace Mirel
