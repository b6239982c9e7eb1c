// A front-end picture's upload on the headless Mesa device: a 560 x 80 RGBA32
// picture with mip maps (the popup's frame, a side not a power of two) sent
// once at its own size, as a device that samples any size takes it, beside
// the same picture sent as a device without that support needs it: stretched
// and padded to 1024 x 128, twice. Each iteration also waits for the driver.
// The counters give both times and their ratio (once / copies).

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/ScopedNpotSupport.h"

#include <cstring>
#include <memory>

using namespace Mirel;

namespace
{

Texture2D* MakePicture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID));
    texture->Reset();
    texture->InitTexture(560, 80, kTexFormatRGBA32, 1, 1);
    // Kept readable: each iteration uploads the same pixels again.
    texture->SetIsReadable(true);
    uint8_t* pixels = texture->GetRawImageData();
    for (int i = 0; i < 560 * 80; ++i)
    {
        const uint8_t texel[4] = {uint8_t(i), uint8_t(i >> 3), uint8_t(i >> 6), 255};
        std::memcpy(pixels + 4 * i, texel, 4);
    }
    texture->RebuildMipMaps();
    return texture;
}

void BM_NonPowerOfTwoUploadOnceBesideCopies(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(64, 64))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
    SetGfxDevice(device.get());
    RegisterClassesForTest<Texture2D>(200);
    InstallTextureConversions();
    if (GetGraphicsCaps().npotSupport < 2)
        state.SkipWithError("the driver has no full non-power-of-two support");
    {
        Texture2D* once = MakePicture();
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            once->UploadTexture(true);
            device->WaitForGPU();
        }
        const ScopedNpotSupport none(0);
        Texture2D* copies = MakePicture();
        ratio.Report(state,
                     [&]
                     {
                         copies->UploadTexture(true);
                         device->WaitForGPU();
                     });
    }
    DestroyAllObjectsForTest();
    SetGfxDevice(nullptr);
    device.reset();
    ResetLayerStateForTests("textures");
}
BENCHMARK(BM_NonPowerOfTwoUploadOnceBesideCopies)->Unit(benchmark::kMicrosecond);

} // namespace
