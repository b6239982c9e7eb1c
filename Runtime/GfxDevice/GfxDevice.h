#pragma once

// The engine's one path to the GPU, reached through a global pointer. The
// OpenGL ES 1.1 device draws; the null device accepts every call and draws
// nothing, so that runs without a GL context (tests of the loop and the
// scene) need no special cases.

#include "Runtime/GfxDevice/GfxDeviceStats.h"

namespace Mirel
{

struct ColorRGBAf;

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum GfxDeviceRenderer
{
    kGfxRendererNull = 0,
    kGfxRendererOpenGLES = 7,
};

class GfxDevice
{
public:
    virtual ~GfxDevice() {}

    // Called first and last in each player frame.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // False makes the player loop skip rendering.
    virtual bool IsValidState() const { return true; }
    // Hands the frame to the platform layer, which shows it.
    void PresentFrame();
    void ResetFrameStats() { m_Stats.ResetFrame(); }
    // Returns when the GPU has finished all queued work.
    virtual void WaitForGPU() = 0;
    // Forgets every cached GL state and puts GL into the start state.
    virtual void InvalidateState() = 0;
    // flags: GfxClearFlags.
    virtual void Clear(int flags, const ColorRGBAf& color, float depth, int stencil) = 0;
    // Reads a rectangle of the bound framebuffer as 8-bit RGBA rows, bottom
    // row first; false when nothing could be read.
    virtual bool ReadPixels(int x, int y, int width, int height, void* rgbaDestination) = 0;

    int GetRenderer() const { return m_Renderer; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

protected:
    explicit GfxDevice(int renderer)
        : m_Renderer(renderer)
    {
    }

    GfxDeviceStats m_Stats;

private:
    int m_Renderer;
};

// The global device; null until the player created one.
GfxDevice* GetGfxDevicePtr();
GfxDevice& GetGfxDevice();
void SetGfxDevice(GfxDevice* device);

// How the platform layer shows a finished frame; set by the application shell.
typedef void (*PlatformPresentFrameFunc)(const GfxDeviceStats& stats);
void SetPlatformPresentFrame(PlatformPresentFrameFunc present);

// The GL framebuffer the device renders into, kept by the GL surface code
// whenever it binds the surface's framebuffer or its multisample framebuffer.
unsigned GetCurrentFramebuffer();
void SetCurrentFramebuffer(unsigned framebuffer);

// How the platform layer makes its window, GL view and context and the device
// for them (null when it cannot); set by the application shell.
typedef GfxDevice* (*PlatformGLViewFactory)();
void SetPlatformGLViewFactory(PlatformGLViewFactory factory);
// Asks the platform layer for the device and keeps it as the global device;
// false when there is none.
bool InitializeGfxDevice();

// Fills the graphics capabilities from the current OpenGL ES context and
// creates the device; the context must be current.
GfxDevice* CreateGfxDeviceGLES();
GfxDevice* CreateGfxDeviceNull();

} // namespace Mirel
