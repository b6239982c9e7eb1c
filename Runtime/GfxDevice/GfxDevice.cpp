#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsDeviceInstallation.h"
#include "Runtime/GfxDevice/GraphicsDeviceState.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

LayerState<GraphicsDeviceState> gGraphicsDeviceState("graphics device");

void InstallGraphicsDevice()
{
    gGraphicsDeviceState.Install();
}

void CleanupGraphicsDevice()
{
    gGraphicsDeviceState.Cleanup();
}

namespace
{
PlatformPresentFrameFunc gPlatformPresent = nullptr;
PlatformGLViewFactory gGLViewFactory = nullptr;
} // namespace

std::atomic<uint64_t> GfxDevice::s_NextSerial{0};

void GfxDevice::PresentFrame()
{
    if (gPlatformPresent)
        gPlatformPresent(m_Stats);
}

GfxDevice* GetGfxDevicePtr()
{
    return gGraphicsDeviceState->device;
}

int CreateTextureIDForTexture()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        return device->CreateTextureID();
    static std::atomic<int> counter{0x40000000};
    return ++counter;
}

GfxDevice& GetGfxDevice()
{
    return *gGraphicsDeviceState->device;
}

void SetGfxDevice(GfxDevice* device)
{
    gGraphicsDeviceState->device = device;
}

void SetPlatformPresentFrame(PlatformPresentFrameFunc present)
{
    gPlatformPresent = present;
    SeamRegistry::Note("SetPlatformPresentFrame", present);
}

void SetPlatformGLViewFactory(PlatformGLViewFactory factory)
{
    gGLViewFactory = factory;
    SeamRegistry::Note("SetPlatformGLViewFactory", factory);
}

bool InitializeGfxDevice()
{
    // The player's device lives as long as the process, like the GL context
    // it draws into: nothing destroys it, and it stays reachable here when
    // the record that names it is cleaned up (a start-up that failed returns
    // through every clean-up).
    [[maybe_unused]] static GfxDevice* volatile playerDevice = nullptr;
    GfxDevice*& device = gGraphicsDeviceState->device;
    device = gGLViewFactory ? gGLViewFactory() : nullptr;
    playerDevice = device;
    return device != nullptr;
}

unsigned GetCurrentFramebuffer()
{
    return gGraphicsDeviceState->currentFramebuffer;
}

void SetCurrentFramebuffer(unsigned framebuffer)
{
    gGraphicsDeviceState->currentFramebuffer = framebuffer;
}

} // namespace Mirel
