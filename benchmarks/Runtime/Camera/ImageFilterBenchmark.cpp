// A camera frame of the game's tower at 640x960 on the headless Mesa context
// through a chain of two image filters (each a full-screen copy through the
// built-in blit material: the camera renders into a texture, the first
// filter copies it into a second one, the second copies that to the
// screen), beside the same camera frame without filters. The counters give
// both times and their ratio: what the chain costs over the plain frame.

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/BuiltinShadersForTest.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/RenderLoopScene.h"

#include <memory>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kFilterWidth = 640;
constexpr int kFilterHeight = 960;

void CopyFilter(void*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::BlitCopy(source, destination);
}

int FirstKey(void*)
{
    return 0;
}

int SecondKey(void*)
{
    return 1;
}

void BM_TwoFilterChain(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(kFilterWidth, kFilterHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
    SetGfxDevice(device.get());
    {
        RenderLoopScene scene;
        RegisterClassesForTest<Texture2D, RenderTexture>(200);
        InstallTextureConversions();
        InitializeRenderBufferManager();
        EnsureBuiltinShadersForTest();
        TowerRenderScene tower = BuildTowerRenderScene(scene, kFilterWidth, kFilterHeight);
        ImageFilters& filters = tower.camera->GetImageFilters();
        const ImageFilter first{nullptr, &CopyFilter, &FirstKey};
        const ImageFilter second{nullptr, &CopyFilter, &SecondKey};
        filters.AddImageFilter(first);
        filters.AddImageFilter(second);
        scene.RenderFrame(); // uploads the meshes, makes the two textures
        device->WaitForGPU();
        if (!ImageFilters::GetBlitCopyMaterial())
            state.SkipWithError("no built-in blit shader");

        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            scene.RenderFrame();
            device->WaitForGPU();
        }
        filters.RemoveImageFilter(first);
        filters.RemoveImageFilter(second);
        ratio.Report(state,
                     [&]
                     {
                         scene.RenderFrame();
                         device->WaitForGPU();
                     });
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        CleanupRenderBufferManager();
        ResetBuiltinShadersForTest();
        device->InvalidateState();
    }
    SetGfxDevice(nullptr);
    device.reset();
    ResetLayerStateForTests("graphics device");
}
BENCHMARK(BM_TwoFilterChain)->Unit(benchmark::kMicrosecond);

} // namespace
