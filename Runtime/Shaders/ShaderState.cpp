/*
 * Turns a pass's parsed render state into what the graphics device works with. Build comes first:
 * it keeps a pointer to the parsed state and has the device create the blend, depth and raster
 * states. ApplyFixedFunction then binds those three and sends the values that depend on the
 * property sheet, while IsBlendSupported compares the same parsed state with the device's
 * capabilities. Before Build, applying does nothing and the blend check answers false.
 */
#include "Runtime/Shaders/ShaderState.h"

#include "External/shaderlab/Library/ParsedState.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace Mirel
{
namespace ShaderLab
{

namespace
{

ColorRGBAf ToColor(const Vector4f& v)
{
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

} // namespace

void ShaderState::Build(const ParsedState& parsed)
{
    m_Parsed = &parsed;
    GfxDevice& device = GetGfxDevice();
    GfxBlendState blend;
    blend.srcBlend = parsed.srcBlend;
    blend.dstBlend = parsed.dstBlend;
    blend.srcBlendAlpha = parsed.srcBlendAlpha;
    blend.dstBlendAlpha = parsed.dstBlendAlpha;
    blend.renderTargetWriteMask = parsed.colorMask;
    blend.alphaTest = parsed.alphaTestFunc;
    blend.alphaToMask = parsed.alphaToMask != 0;
    m_Blend = device.CreateBlendState(blend);
    GfxDepthState depth;
    depth.depthWrite = parsed.depthWrite != 0;
    depth.depthFunc = parsed.depthFunc;
    m_Depth = device.CreateDepthState(depth);
    GfxRasterState raster;
    raster.cullMode = parsed.cullMode;
    // The cast cuts a fraction toward zero: offset units of -1.5 become a bias of -1.
    raster.depthBias = static_cast<int>(parsed.offsetUnits);
    raster.slopeScaledDepthBias = parsed.offsetFactor;
    m_Raster = device.CreateRasterState(raster);
}

bool ShaderState::IsBlendSupported() const
{
    if (!m_Parsed)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const ParsedState& p = *m_Parsed;
    const bool usesColorFactors = p.srcBlend == kBlendSrcColor || p.srcBlend == kBlendOneMinusSrcColor ||
                                  p.dstBlend == kBlendDstColor || p.dstBlend == kBlendOneMinusDstColor;
    if (usesColorFactors && !caps.hasBlendColorFactors)
        return false;
    // Without separate alpha blending the colour factors apply to alpha too, so the state passes
    // only if both alpha factors equal their colour counterparts.
    if (caps.hasSeparateAlphaBlend)
        return true;
    return p.srcBlendAlpha == p.srcBlend && p.dstBlendAlpha == p.dstBlend;
}

void ShaderState::ApplyFixedFunction(const PropertySheet* props) const
{
    if (!m_Parsed)
        return;
    const ParsedState& p = *m_Parsed;
    GfxDevice& device = GetGfxDevice();

    // Only -1 falls back to the global mode. A pass's own 0 turns fog off even while global fog is
    // on, and it is sent as an explicit DisableFog so that fog from an earlier pass does not stay
    // set.
    const int fogMode = p.fogMode == -1 ? GetGlobalFogMode() : p.fogMode;
    if (fogMode != 0)
    {
        GfxFogParams fog;
        fog.fogMode = fogMode;
        fog.color = ToColor(Resolve(props, p.fogColor));
        fog.start = Resolve(props, p.fogStart);
        fog.end = Resolve(props, p.fogEnd);
        fog.density = Resolve(props, p.fogDensity);
        device.SetFog(fog);
    }
    else
        device.DisableFog();

    device.SetLightingAndColorMaterial(p.lighting != 0, p.separateSpecular != 0, p.colorMaterial);
    // This device runs no vertex programs, so only lighting needs the
    // material colours.
    if (p.lighting)
        device.SetMaterial(ToColor(Resolve(props, p.ambient)), ToColor(Resolve(props, p.diffuse)),
                           ToColor(Resolve(props, p.specular)), ToColor(Resolve(props, p.emission)),
                           Resolve(props, p.shininess));
    device.SetColor(ToColor(Resolve(props, p.color)));
    // The alpha test's function is part of the interned blend state, but its reference value can
    // come from the sheet, so it is passed along at each bind.
    device.SetBlendState(m_Blend, Resolve(props, p.alphaRef));
    device.SetDepthState(m_Depth);
    device.SetRasterState(m_Raster);
}

} // namespace ShaderLab
} // namespace Mirel
