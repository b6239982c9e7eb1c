#include "Classes/PlatformGLView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES/gl.h>

#include <cmath>

namespace Mirel
{

namespace
{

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

} // namespace

ShellGLState& GetShellGLState()
{
    static ShellGLState state;
    return state;
}

void SetOSGLContextFactory(OSGLContextFactory factory)
{
    gContextFactory = factory ? factory : CreateOSGLContext;
}

bool CreateWindowAndGLContext(int& width, int& height, int& api)
{
    ShellGLState& state = GetShellGLState();
    if (state.context == nullptr)
        state.context = gContextFactory(state.config);
    if (state.context == nullptr)
        return false;
    if (!state.context->MakeCurrent())
    {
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
    state.multisampleSupported = QueryGLExtension("GL_APPLE_framebuffer_multisample");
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
    if (state.context)
        DestroyGLSurface(state.surface);
    state.surface = GLSurface();
    state.surfaceExists = false;
    state.view = EAGLView();
    state.context.reset();
    state.appliedOrientation = 1;
    state.lastOfferedOrientation = 0;
    state.rotationRefreshPending = false;
    SetPlatformPresentFrame(nullptr);
    SetTouchScreenQueries(nullptr, nullptr);
    SetScreenWindowRectFunction(nullptr);
}

} // namespace Mirel
