#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
GfxDevice* gDevice = nullptr;
PlatformPresentFrameFunc gPlatformPresent = nullptr;
unsigned gCurrentFramebuffer = 0;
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
    return gDevice;
}

GfxDevice& GetGfxDevice()
{
    return *gDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    gDevice = device;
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
    gDevice = gGLViewFactory ? gGLViewFactory() : nullptr;
    return gDevice != nullptr;
}

unsigned GetCurrentFramebuffer()
{
    return gCurrentFramebuffer;
}

void SetCurrentFramebuffer(unsigned framebuffer)
{
    gCurrentFramebuffer = framebuffer;
}

} // namespace Mirel
