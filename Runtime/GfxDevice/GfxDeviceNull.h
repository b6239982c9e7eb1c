#pragma once

// A device without a GPU: every call is accepted and draws nothing.

#include "Runtime/GfxDevice/GfxDevice.h"

namespace Mirel
{

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull()
        : GfxDevice(kGfxRendererNull)
    {
    }

    void WaitForGPU() override {}
    void InvalidateState() override {}
    void Clear(int, const ColorRGBAf&, float, int) override {}
    // There are no pixels to read.
    bool ReadPixels(int, int, int, int, void*) override { return false; }
};

} // namespace Mirel
