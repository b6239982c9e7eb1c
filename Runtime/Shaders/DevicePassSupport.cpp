/*
 * Lets shader passes be checked against and drawn with the current graphics device. Each pass
 * carries a record, made on first use, of its interned render states, texture combiners and
 * channel assignment. Both the support check and ApplyPass fetch it through GetData, which drops
 * states and combiners when the device has changed, and both fill in what is still missing, so
 * either may come first. Small functions that read texture bindings are handed over as a table of
 * function pointers. InstallShaderDeviceSupport registers all of this and has to run before
 * shaders are made.
 */
#include "Runtime/Shaders/DevicePassSupport.h"

#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState.h"

namespace Mirel
{
namespace ShaderLab
{

namespace
{

// What the device keeps of one pass.
struct PassDeviceData
{
    ShaderState state;
    TextureCombinersGLES* combiners = nullptr;
    Mirel::ChannelAssigns channels;
    bool hasChannels = false;
    // The device the states were interned by (0: none): another device
    // (tests make a new one each time) interns them again. Known by its
    // serial, not its address: a new device is often made where the deleted
    // one lay, and would find the deleted one's states and combiners.
    uint64_t deviceSerial = 0;
};

// Returns the pass's record, ready for the current device. A new record has serial 0, so the first
// call with a device of serial 5 finds 0 != 5 and builds the states; later calls with that device
// change nothing. Without a device the serial is 0 and the states stay at their defaults. The
// combiners are only cleared here; the callers create them, because that needs a property sheet.
PassDeviceData& GetData(Pass& pass)
{
    PassDeviceData* data = static_cast<PassDeviceData*>(pass.GetDeviceData());
    if (!data)
    {
        data = new PassDeviceData();
        pass.SetDeviceData(data);
    }
    GfxDevice* device = GetGfxDevicePtr();
    const uint64_t serial = device ? device->GetSerial() : 0;
    if (data->deviceSerial != serial)
    {
        // The old device's objects went with it.
        delete data->combiners;
        data->combiners = nullptr;
        data->state = ShaderState();
        data->deviceSerial = serial;
        // Only normal passes have states to build; the record of another kind keeps the default
        // ones.
        if (pass.GetKind() == kPassNormal && device)
            data->state.Build(pass.GetState());
    }
    return *data;
}

// Rebuilds the assignment target by target, binding only targets whose bit is set in the computed
// map: a map of 0b101 binds targets 0 and 2. The result is kept for the life of the record, also
// across devices, so the sheet of the first call decides it.
void ComputeDeviceChannels(Pass& pass, PassDeviceData& data, const PropertySheet* props)
{
    Mirel::ChannelAssigns computed;
    pass.ComputeChannels(computed, props);
    data.channels.Reset();
    for (int target = 0; target < kVertexTargetCount; ++target)
    {
        if (computed.GetTargetMap() & (1u << target))
            data.channels.Bind(computed.GetSourceForTarget(target), target);
    }
    data.hasChannels = true;
}

class DeviceSupport : public PassSupport
{
public:
    // The capability checks come first because they need no record. With a device, the answer then
    // depends on the blend mode and on whether the device can create combiners for the pass's
    // textures. A created set stays in the record for ApplyPass; a null result is not remembered,
    // so the next call tries again.
    bool IsPassSupported(Pass& pass, const PropertySheet* props) override
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (pass.GetKind() == kPassGrab)
            return caps.hasRenderToTexture && caps.npotSupport >= 1;
        if (pass.GetKind() != kPassNormal)
            return false;
        // Without fixed function hardware nothing can stand in for a missing stage, so the pass
        // must bring both programs.
        if (!caps.hasFixedFunction && !(pass.HasVertexProgram() && pass.HasFragmentProgram()))
            return false;
        if (pass.IsMarkedUnsupported())
            return false;
        // With no device to ask, the capabilities alone decide.
        GfxDevice* device = GetGfxDevicePtr();
        if (!device)
            return true;
        PassDeviceData& data = GetData(pass);
        if (!data.state.IsBlendSupported())
            return false;
        if (!data.hasChannels)
            ComputeDeviceChannels(pass, data, props);
        if (data.combiners)
            return true;
        const std::vector<TextureBinding>& bindings = pass.GetTextureBindings();
        data.combiners = device->CreateTextureCombiners(static_cast<int>(bindings.size()), bindings.data(), props);
        return data.combiners != nullptr;
    }

    bool HasFixedFunction() const override { return GetGraphicsCaps().hasFixedFunction; }

    // Reads the record directly, since GetData would make one, or rebuild its states, just to
    // throw it away. Clearing the pass's pointer makes a second call return early and lets a later
    // GetData start afresh.
    void ReleasePassData(Pass& pass) override
    {
        PassDeviceData* data = static_cast<PassDeviceData*>(pass.GetDeviceData());
        if (!data)
            return;
        GfxDevice* device = GetGfxDevicePtr();
        // Only the device that made the combiners is asked to delete them; a different serial
        // means they belonged to an earlier one.
        if (data->combiners && device && data->deviceSerial == device->GetSerial())
            device->DeleteTextureCombiners(data->combiners);
        delete data->combiners;
        delete data;
        pass.SetDeviceData(nullptr);
    }
};

DeviceSupport gDeviceSupport;
BuiltinShaderParamValues gBuiltinValues;

const TextureBinding& Binding(const TextureBinding* bindings, int stage)
{
    return bindings[stage];
}

void GetCombiners(const TextureBinding* bindings, int stage, uint32_t& color, uint32_t& alpha)
{
    color = Binding(bindings, stage).colorCombiner;
    alpha = Binding(bindings, stage).alphaCombiner;
}

// The lookup also reports the coordinate generation, which is not needed here.
int GetTextureDimension(const TextureBinding* bindings, int stage, const PropertySheet* sheet)
{
    int dimension = 0;
    int texGen = 0;
    GetTexEnvInfo(sheet, Binding(bindings, stage).texturePropertyID, &dimension, &texGen);
    // A stage without texture draws with the 2D default texture.
    if (dimension <= kTexDimNone || dimension == kTexDimAny)
        return kTexDim2D;
    return dimension;
}

// A binding without a texture environment leaves the unit as it was.
void ApplyTexture(GfxDevice&, int unit, const TextureBinding* bindings, int stage, const PropertySheet* sheet)
{
    TexEnv* texEnv = GetBindingTexEnv(Binding(bindings, stage), sheet);
    if (texEnv)
        ApplyTexEnvToUnit(unit, *texEnv, sheet);
}

// Compares texture IDs. The test against 0 keeps an environment without a texture from matching a
// white texture that has no ID yet.
bool IsWhiteTexture(const TextureBinding* bindings, int stage, const PropertySheet* sheet)
{
    const TexEnv* texEnv = GetBindingTexEnv(Binding(bindings, stage), sheet);
    const Texture2D* white = GetBuiltinWhiteTexture();
    return texEnv && white && texEnv->GetEffectiveTextureID() != 0 &&
           texEnv->GetEffectiveTextureID() == white->GetTextureID();
}

// When the stage has no constant colour the result is false and color is left untouched.
bool GetConstantColor(const TextureBinding* bindings, int stage, const PropertySheet* sheet, ColorRGBAf& color)
{
    const TextureBinding& binding = Binding(bindings, stage);
    if (!binding.hasConstantColor)
        return false;
    Vector4f value = Resolve(sheet, binding.constantColor);
    color = ColorRGBAf(value.x, value.y, value.z, value.w);
    return true;
}

} // namespace

void ApplyTexEnvToUnit(int unit, TexEnv& texEnv, const PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    int textureID = texEnv.GetEffectiveTextureID();
    int dimension = texEnv.GetBoundDimension();
    if (textureID == 0)
    {
        textureID = GetDefaultTextureID(texEnv.GetDeclaredDimension());
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    if (dimension == kTexDimNone || dimension == kTexDimAny)
        dimension = kTexDim2D;
    Matrix4x4f matrix;
    bool identity;
    // A matrix from a property may hold anything, so it is never reported as identity.
    if (texEnv.GetMatrixPropertyID() != -1)
    {
        matrix = GetMatrix(props, texEnv.GetMatrixPropertyID());
        identity = false;
    }
    else
    {
        matrix = texEnv.GetMatrix();
        identity = texEnv.IsIdentity();
    }
    const float uvX = texEnv.GetUVScaleX();
    const float uvY = texEnv.GetUVScaleY();
    if (uvX != 1.0f || uvY != 1.0f)
    {
        identity = false;
        // Scaling the first two rows scales the finished u and v, offset included: with uvX 0.5, u
        // = 2s + 0.25 becomes s + 0.125.
        for (int column = 0; column < 4; ++column)
        {
            matrix.Get(0, column) *= uvX;
            matrix.Get(1, column) *= uvY;
        }
    }
    device.SetTexture(unit, textureID, dimension);
    // Units past this limit get a texture and mip bias but no texture transform.
    if (unit < kMaxSupportedTextureUnits)
        device.SetTextureTransform(unit, dimension, texEnv.GetTexGen(), identity, matrix);
    device.SetTextureMipBias(unit, texEnv.GetMipBias());
}

// The returned assignment lies inside the pass's record, so it is valid only until ReleasePassData
// is called for the pass.
const Mirel::ChannelAssigns* ApplyPass(Pass& pass, const PropertySheet* props)
{
    if (pass.GetKind() == kPassGrab)
        ApplyGrabPass(pass);
    if (pass.GetKind() != kPassNormal)
        return nullptr;
    PassDeviceData& data = GetData(pass);
    // The support check normally has made these already; they are missing when it has not run for
    // this device.
    if (!data.combiners)
    {
        const std::vector<TextureBinding>& bindings = pass.GetTextureBindings();
        data.combiners =
            GetGfxDevice().CreateTextureCombiners(static_cast<int>(bindings.size()), bindings.data(), props);
    }
    if (!data.hasChannels)
        ComputeDeviceChannels(pass, data, props);
    data.state.ApplyFixedFunction(props);
    GetGfxDevice().SetTextureCombiners(data.combiners, props);
    return &data.channels;
}

void InstallShaderDeviceSupport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The pass support and built-in values are handed over by address, which works because both
    // objects are globals.
    SetPassSupport(&gDeviceSupport);
    TextureBindingAccess access;
    access.getCombiners = &GetCombiners;
    access.getTextureDimension = &GetTextureDimension;
    access.applyTexture = &ApplyTexture;
    access.getConstantColor = &GetConstantColor;
    access.isWhiteTexture = &IsWhiteTexture;
    SetTextureBindingAccess(access);
    if (!GetBuiltinShaderParamValues())
        SetBuiltinShaderParamValues(&gBuiltinValues);
    InstallShaderFinder();
}

} // namespace ShaderLab
} // namespace Mirel
