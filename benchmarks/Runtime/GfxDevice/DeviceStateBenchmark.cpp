// What the device's shadow state saves: one pass's worth of state (blend,
// depth, raster, two textures, lighting, material, fog) applied again
// through the device, where every request is redundant, beside the same
// state sent straight to GL each time, on the headless Mesa context.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/LayerState.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/HeadlessGLTarget.h"

#include <memory>

using namespace Mirel;

namespace
{

// Two routes to the same fixed-function state are timed against each other. MakePass builds the
// state objects on a device, ApplyThroughDevice requests them there, and ApplyStraightToGL spells
// them out as GL calls. The two apply functions have to stay in step, since a setting added to one
// alone would skew the ratio. Nothing is drawn, so only the cost of setting state is compared.
struct PassStates
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    GfxFogParams fog;
};

PassStates MakePass(GfxDevice& device)
{
    GfxBlendState blend;
    // Colour and alpha share one factor pair because the plain glBlendFunc on the GL side sets
    // both together.
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    // Only the comparison is fixed here; the 0.5 reference goes in with SetBlendState.
    blend.alphaTest = kFuncGreater;
    GfxDepthState depth;
    depth.depthFunc = kFuncLEqual;
    GfxRasterState raster;
    raster.cullMode = kCullBack;
    PassStates pass{device.CreateBlendState(blend), device.CreateDepthState(depth), device.CreateRasterState(raster),
                    GfxFogParams()};
    pass.fog.fogMode = kFogLinear;
    pass.fog.start = 1.0f;
    pass.fog.end = 50.0f;
    return pass;
}

void ApplyThroughDevice(GfxDevice& device, const PassStates& pass)
{
    const ColorRGBAf white(1, 1, 1, 1);
    device.SetBlendState(pass.blend, 0.5f);
    device.SetDepthState(pass.depth);
    device.SetRasterState(pass.raster);
    device.SetTexture(0, 1, kTexDim2D);
    device.SetTexture(1, 2, kTexDim2D);
    device.SetLightingAndColorMaterial(true, false, kColorMatAmbientAndDiffuse);
    device.SetMaterial(white, white, white, white, 0.5f);
    device.SetFog(pass.fog);
}

void ApplyStraightToGL(const GfxFogParams& fog)
{
    const float white[4] = {1, 1, 1, 1};
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    // Enable and bind act on the active unit, so each unit is selected first. Unit 1 stays active
    // at the end, and the next round has to select unit 0 again.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 1);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 2);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, white);
    // GL's shininess runs from 0 to 128, so 64 is half the range, as 0.5 is of 0 to 1.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
    // Enum values go through the fixed-point call unscaled.
    glFogx(GL_FOG_MODE, GL_LINEAR);
    glEnable(GL_FOG);
    glFogf(GL_FOG_START, fog.start);
    glFogf(GL_FOG_END, fog.end);
    glFogfv(GL_FOG_COLOR, fog.color.GetPtr());
}

void BM_RepeatedPassStatesThroughTheDevice(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(64, 64))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    // Declared after the target, so the device is destroyed while the target still exists.
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    const PassStates pass = MakePass(*device);
    // Applied once untimed, so that even the first timed round repeats state already set.
    ApplyThroughDevice(*device, pass);
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        ApplyThroughDevice(*device, pass);
    // Runs after the loop because these calls go behind the device's back.
    ratio.Report(state, [&] { ApplyStraightToGL(pass.fog); });
    glFinish();
    ResetLayerStateForTests("graphics device");
}
BENCHMARK(BM_RepeatedPassStatesThroughTheDevice);

} // namespace
