#pragma once

// The shell's window, GL view, context and surface, created for the engine
// when it makes its graphics device, and the presentation of every frame.

#include "Classes/EAGLView.h"
#include "Classes/GLSurface.h"
#include "Platform/os/OSGLContext.h"

#include <memory>

namespace Mirel
{

class GfxDevice;
struct GfxDeviceStats;

struct ShellGLState
{
    OSGLContextConfig config;
    std::unique_ptr<OSGLContext> context;
    EAGLView view;
    GLSurface surface;
    bool surfaceExists = false;
    bool presentSuppressed = false;
    int wantedSampleCount = 0;
    bool screenshotLatch = false;
    bool discardSupported = false;
    bool multisampleSupported = false;
    GLMultisampleFunctions multisample;
    float contentScale = 1.0f;
    // The player setting: 0 and 2 render at the screen's native scale.
    int targetResolution = 0;
    // Orientation (engine codes 1 to 4).
    int appliedOrientation = 1;
    int lastOfferedOrientation = 0;
    bool engineRotates = false;
    bool rotationRefreshPending = false;
    float viewTransform = 0.0f; // rotation of the view, radians
};

ShellGLState& GetShellGLState();

// How the platform context is made; tests substitute their own.
typedef std::unique_ptr<OSGLContext> (*OSGLContextFactory)(const OSGLContextConfig& config);
void SetOSGLContextFactory(OSGLContextFactory factory);

// Window, view, context and surface, then the OpenGL ES device; null on any
// failure. Registered as the engine's platform GL-view factory by
// RegisterPlatformGLView.
GfxDevice* CreatePlatformGLView();
void RegisterPlatformGLView(const OSGLContextConfig& config);
bool CreateWindowAndGLContext(int& width, int& height, int& api);
// The device's present hook.
void PlatformPresentFrame(const GfxDeviceStats& stats);
void ProbeGLESExtensions();
float GetContentScale();
// The surface in pixels.
int GetSurfaceWidth();
int GetSurfaceHeight();
// Destroys the surface and releases the context and the window.
void ReleasePlatformGLView();

} // namespace Mirel
