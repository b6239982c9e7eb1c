#pragma once

// The engine's OpenGL ES device on a headless framebuffer, set up as the
// player draws: the device installed with its texture conversions, the
// shader passes' device support and the built-in textures, the texture
// settings at their defaults. Script render tests and the GUI benchmarks
// draw through it; Stop puts the graphics globals back (the objects a test
// made go first, see DestroyObjectsOfClassesForTest).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/HeadlessGLTarget.h"

#include <memory>

namespace Mirel
{

class HeadlessDrawingDevice
{
public:
    // False when no headless context with a framebuffer can be made. The
    // texture classes must be registered.
    bool Start(int width, int height)
    {
        if (!m_Target.Create(width, height))
            return false;
        m_Device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
        m_Device->SetViewport(0, 0, width, height);
        SetGfxDevice(m_Device.get());
        InstallTextureConversions();
        ResetLayerStateForTests("textures");
        ShaderLab::InstallShaderDeviceSupport();
        InitializeBuiltinTextures();
        return true;
    }

    void Stop()
    {
        if (!m_Device)
            return;
        ResetLayerStateForTests("textures");
        SetGfxDevice(nullptr);
        m_Device.reset();
        ResetLayerStateForTests("graphics device");
    }

    GfxDeviceGLES& Device() { return *m_Device; }
    const HeadlessGLTarget& Target() const { return m_Target; }

private:
    HeadlessGLTarget m_Target;
    std::unique_ptr<GfxDeviceGLES> m_Device;
};

} // namespace Mirel
