// Render states of the OpenGL ES device: interning, blend, depth, raster,
// normalisation and winding.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

namespace
{

// A value that is no blend factor. 0 would not do as the marker, because GL_ZERO is 0.
constexpr GLenum kUnsupported = 0xFFFFFFFF;

// Blend-factor code -> GL factor as source; SrcColor and OneMinusSrcColor
// cannot be sources on this device.
GLenum SourceFactor(int code)
{
    switch (code)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendDstColor:
        return GL_DST_COLOR;
    case kBlendOneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendDstAlpha:
        return GL_DST_ALPHA;
    case kBlendOneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendSrcAlphaSaturate:
        return GL_SRC_ALPHA_SATURATE;
    case kBlendOneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    default: // SrcColor, OneMinusSrcColor and codes out of range
        return kUnsupported;
    }
}

// Blend-factor code -> GL factor as destination; DstColor, OneMinusDstColor
// and SrcAlphaSaturate cannot be destinations.
GLenum DestinationFactor(int code)
{
    switch (code)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendOneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendDstAlpha:
        return GL_DST_ALPHA;
    case kBlendOneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendOneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    default: // DstColor, OneMinusDstColor, SrcAlphaSaturate and codes out of range
        return kUnsupported;
    }
}

// Compare-function code -> GL function; disabled maps to GL_ALWAYS but is
// never sent.
GLenum CompareFunctionGL(int code)
{
    // GL numbers its eight compare functions consecutively from GL_NEVER to GL_ALWAYS. The
    // engine's codes must keep the same order (never, less, equal, less or equal, greater, not
    // equal, greater or equal, always) for the offset to be right.
    return code >= kFuncNever && code <= kFuncAlways ? GLenum(GL_NEVER + code - kFuncNever) : GLenum(GL_ALWAYS);
}

} // namespace

// The GL function is filled in only when Intern reports a new object; one that already existed has
// it from its own creation. The Set methods compare these objects by address.
const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    bool created;
    DeviceBlendState* object = m_State->states.Intern(state, created);
    if (created)
        object->alphaFunc = CompareFunctionGL(state.alphaTest);
    return object;
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    bool created;
    DeviceDepthState* object = m_State->states.Intern(state, created);
    if (created)
        object->depthFunc = CompareFunctionGL(state.depthFunc);
    return object;
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    bool created;
    // Raster states have no derived GL value to fill in, so the created flag goes unused.
    return m_State->states.Intern(state, created);
}

// Applies the write mask, blending and alpha test in turn, sending GL only what differs from the
// shadow. The alpha reference is separate from the state object, so the same state with a new
// reference still has to go through.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    GfxDeviceState& s = *m_State;
    if (state == m_CurrBlendState && alphaRef == s.alphaValue)
        return;
    m_CurrBlendState = state;
    // Null only clears the current pointer. GL and the shadow stay as they are, so the next real
    // state is compared with what GL still has.
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;

    // The mask is compared as a whole, since glColorMask sets all four channels at once.
    const int mask = desc.renderTargetWriteMask;
    if (mask != s.colorWriteMask)
    {
        gGL.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                        (mask & kColorWriteA) != 0);
        s.colorWriteMask = mask;
    }

    const GLenum src = SourceFactor(desc.srcBlend);
    const GLenum dst = DestinationFactor(desc.dstBlend);
    const GLenum srcAlpha = SourceFactor(desc.srcBlendAlpha);
    const GLenum dstAlpha = DestinationFactor(desc.dstBlendAlpha);
    bool blendOff = false;
    // The destination is tested first, so when both factors are unsupported only that message
    // appears. Either way the state draws without blending.
    if (dst == kUnsupported)
    {
        ReportLogMessage("Blend mode not supported by OpenGLES! Check destination factor", 0, kGfxDeviceGLESSource, 727,
                         kLogModeError, 0, 0);
        blendOff = true;
    }
    else if (src == kUnsupported)
    {
        ReportLogMessage("Blend mode not supported by OpenGLES! Check source factor", 0, kGfxDeviceGLESSource, 731,
                         kLogModeError, 0, 0);
        blendOff = true;
    }
    // One and Zero give source * 1 + destination * 0, which is the source itself, so blending can
    // be switched off without changing the picture. The alpha pair has to say the same.
    if (!blendOff && desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
        desc.dstBlendAlpha == kBlendZero)
        blendOff = true;

    // The factors in the shadow are left alone here, as GL keeps them while blending is off. A
    // later state with the same factors then needs only the enable.
    if (blendOff)
    {
        if (s.blendEnabled != 0)
        {
            gGL.glDisable(GL_BLEND);
            s.blendEnabled = 0;
        }
    }
    else
    {
        if (int(src) != s.srcBlend || int(dst) != s.dstBlend || int(srcAlpha) != s.srcBlendAlpha ||
            int(dstAlpha) != s.dstBlendAlpha)
        {
            // OpenGL ES 1.1 applies this one pair to colour and alpha alike. The alpha factors
            // take part in the comparison above but are not sent.
            gGL.glBlendFunc(src, dst);
            s.srcBlend = int(src);
            s.dstBlend = int(dst);
            s.srcBlendAlpha = int(srcAlpha);
            s.dstBlendAlpha = int(dstAlpha);
        }
        if (s.blendEnabled != 1)
        {
            gGL.glEnable(GL_BLEND);
            s.blendEnabled = 1;
        }
    }

    // A local copy, because the shadow must record the test in effect, not the one the state asked
    // for. On PowerVR, "greater than 0.005" becomes disabled, while "greater than 0.5" stays.
    int alphaTest = desc.alphaTest;
    // PowerVR drivers treat a "greater than about zero" alpha test as a
    // costly no-op; it is left off there.
    if (GetGraphicsCaps().isPowerVR && alphaTest == kFuncGreater && alphaRef <= 0.01f)
        alphaTest = kFuncDisabled;
    if (alphaTest != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaTest != kFuncDisabled)
        {
            gGL.glAlphaFunc(CompareFunctionGL(alphaTest), alphaRef);
            gGL.glEnable(GL_ALPHA_TEST);
        }
        else
            gGL.glDisable(GL_ALPHA_TEST);
        s.alphaFunc = alphaTest;
        // Stored even when the test is off, because the early return at the top compares against
        // it. Otherwise a repeated call with the same state and reference would run through
        // everything again.
        s.alphaValue = alphaRef;
    }
}

// Equal pointers mean an unchanged state, so the call ends early. Null clears the pointer without
// touching GL.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrDepthState)
        return;
    m_CurrDepthState = state;
    if (state == nullptr)
        return;
    GfxDeviceState& s = *m_State;
    const GfxDepthState& desc = state->sourceState;
    // The shadow holds the engine's code, which can tell "disabled" from "always"; the GL function
    // cannot, as both map to GL_ALWAYS.
    if (desc.depthFunc != s.depthFunc)
    {
        if (desc.depthFunc != kFuncDisabled)
        {
            gGL.glDepthFunc(state->depthFunc);
            gGL.glEnable(GL_DEPTH_TEST);
        }
        else
            gGL.glDisable(GL_DEPTH_TEST);
        s.depthFunc = desc.depthFunc;
    }
    // Compared as 0 or 1, so that a shadow of -1 differs from both. With the depth test disabled
    // GL writes no depth, whatever this mask says.
    const int write = desc.depthWrite ? 1 : 0;
    if (write != s.depthWrite)
    {
        gGL.glDepthMask(write ? GL_TRUE : GL_FALSE);
        s.depthWrite = write;
    }
}

// There is no early return for an unchanged pointer. The comparisons with the shadow below keep a
// repeated state from sending anything.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    m_CurrRasterState = state;
    if (state == nullptr)
        return;
    GfxDeviceState& s = *m_State;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != s.culling)
    {
        switch (desc.cullMode)
        {
        case kCullFront:
            // glCullFace only chooses the side; nothing is culled until GL_CULL_FACE is enabled,
            // so both calls are needed when coming from kCullOff.
            gGL.glCullFace(GL_FRONT);
            gGL.glEnable(GL_CULL_FACE);
            break;
        case kCullBack:
            gGL.glCullFace(GL_BACK);
            gGL.glEnable(GL_CULL_FACE);
            break;
        case kCullOff:
            gGL.glDisable(GL_CULL_FACE);
            break;
        default:
            break;
        }
        s.culling = desc.cullMode;
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    if (factor != s.offsetFactor || units != s.offsetUnits)
    {
        gGL.glPolygonOffset(factor, units);
        // Either value alone needs the offset enabled: factor 0 with units -1 still shifts depth.
        // Only when both are 0 is it turned off.
        if (factor != 0.0f || units != 0.0f)
            gGL.glEnable(GL_POLYGON_OFFSET_FILL);
        else
            gGL.glDisable(GL_POLYGON_OFFSET_FILL);
        s.offsetFactor = factor;
        s.offsetUnits = units;
    }
}

void GfxDeviceGLES::SetNormalizationBackface(int mode, bool invertWinding)
{
    GfxDeviceState& s = *m_State;
    // At most one of the two GL switches is on after any of the three modes. GL_NORMALIZE brings
    // each normal to unit length; GL_RESCALE_NORMAL only undoes a uniform scale, so it suits
    // normals that were unit length before the transform.
    if (mode != s.normalization)
    {
        switch (mode)
        {
        case kNormalizationDisabled:
            gGL.glDisable(GL_NORMALIZE);
            gGL.glDisable(GL_RESCALE_NORMAL);
            break;
        case kNormalizationFull:
            gGL.glEnable(GL_NORMALIZE);
            gGL.glDisable(GL_RESCALE_NORMAL);
            break;
        case kNormalizationScale:
            gGL.glDisable(GL_NORMALIZE);
            gGL.glEnable(GL_RESCALE_NORMAL);
            break;
        default:
            break;
        }
        s.normalization = mode;
    }
    if (invertWinding != s.invertWinding)
    {
        // Front faces are clockwise here unless inverted, the opposite of GL's own default.
        // Culling depends on it, since this decides which side GL_FRONT and GL_BACK mean in
        // SetRasterState.
        gGL.glFrontFace(invertWinding ? GL_CCW : GL_CW);
        s.invertWinding = invertWinding;
    }
}

} // namespace Mirel
