/*
 * Builds runtime passes from parsed ones and answers what they need from the mesh. BuildPass and
 * BuildGrabPass copy the parsed data into a pass that starts with one reference; ComputeChannels
 * later works out its vertex inputs from its bindings, state and texture stages. Whether a pass
 * can draw, and how its device data is freed, is left to the installed PassSupport, a single
 * global that falls back to a built-in one.
 */
#include "External/shaderlab/Library/Pass.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedProperty.h"
#include "External/shaderlab/Library/ParserPass.h"
#include "External/shaderlab/Library/PassLightMode.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{
namespace ShaderLab
{

namespace
{

class DefaultPassSupport : public PassSupport
{
public:
    bool IsPassSupported(Pass& pass, const PropertySheet*) override
    {
        if (pass.GetKind() == kPassGrab)
            return true;
        // The mark was set by BuildPass, so this answer is the same for every property sheet.
        return !pass.IsMarkedUnsupported();
    }
    bool HasFixedFunction() const override { return true; }
};

DefaultPassSupport gDefaultSupport;
PassSupport* gSupport = &gDefaultSupport;

// These numbers must match the source and target numbering of ParsedChannels, where normal and
// colour differ between the two sides: normal is source 1 and target 3.
enum
{
    kChannelVertex = 0,
    kChannelNormal = 1,
    kChannelColor = 2,
    kChannelTexCoord = 3,
    kTargetVertex = 1,
    kTargetColor = 2,
    kTargetNormal = 3,
};

} // namespace

PassSupport& GetPassSupport()
{
    return *gSupport;
}

void SetPassSupport(PassSupport* support)
{
    // Keeps the pointer non-null, which GetPassSupport relies on when it dereferences it. The
    // object is not owned here and must stay alive while installed.
    gSupport = support ? support : &gDefaultSupport;
    SeamRegistry::Note("SetPassSupport", support);
}

Pass::Pass(PassKind kind)
    : m_RefCount(1)
    , m_Kind(kind)
    , m_HasProgram{false, false, false}
    , m_Unsupported(false)
    , m_LightModeWord(0)
    , m_GrabTextureName(-1)
{
}

void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        // Device data goes first, while the pass is still whole, because the support object
        // receives the pass itself. A pass without such data never reaches the support object
        // here.
        if (m_DeviceData)
            GetPassSupport().ReleasePassData(*this);
        delete this;
    }
}

int Pass::GetTag(int tagNameID) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(tagNameID);
    return found != m_Tags.end() ? found->second : -1;
}

int Pass::GetLightMode()
{
    // The word is passed by address so that the call can update it, which is why this method is
    // not const.
    return GetPassLightMode(m_Tags, m_State.lighting != 0, &m_LightModeWord);
}

bool Pass::IsShadowPass() const
{
    int value = GetTag(GetTagID("LIGHTMODE"));
    // GetTag gives -1 for a missing tag, so an untagged pass is settled before any value is
    // compared.
    if (value < 0)
        return false;
    return value == GetTagID("SHADOWCASTER") || value == GetTagID("SHADOWCOLLECTOR");
}

void Pass::ComputeChannels(ChannelAssigns& subShaderChannels, const PropertySheet* props)
{
    // Works on a copy: the result depends on the property sheet, so the pass's own bindings must
    // stay as parsed for the next call.
    ChannelAssigns channels = m_Channels;
    const int bindingCount = static_cast<int>(m_TextureBindings.size());
    if (!channels.IsEmpty())
    {
        if (!HasVertexProgram())
        {
            // The generic texture coordinate feeds every unit that does not
            // generate its own.
            int source = channels.GetSourceForTarget(kVertexTargetTexCoord);
            if (channels.GetTargetMap() & (1u << kVertexTargetTexCoord))
            {
                // Unit i maps to target 5 + i, so the limit of eight ends at 12; a ninth would run
                // into the generic attributes at 13.
                for (int i = 0; i < bindingCount && i < 8; ++i)
                {
                    int dimension = 0;
                    int texGen = 0;
                    GetTexEnvInfo(props, m_TextureBindings[i].texturePropertyID, &dimension, &texGen);
                    if (texGen <= kTexGenNone)
                        channels.Bind(source, kVertexTargetTexCoord0 + i);
                }
            }
        }
        // The generic target is only a shorthand and must not reach the sub-shader's set. With a
        // vertex program it is dropped without being spread over the units.
        channels.Unbind(kVertexTargetTexCoord);
    }
    else
    {
        // With no explicit bindings the inputs are derived: position is always needed, normals for
        // lighting, colours for a colour material.
        channels.Bind(kChannelVertex, kTargetVertex);
        if (m_State.lighting)
            channels.Bind(kChannelNormal, kTargetNormal);
        if (m_State.colorMaterial != 0)
            channels.Bind(kChannelColor, kTargetColor);
        for (int i = 0; i < bindingCount && i < 8; ++i)
        {
            int dimension = 0;
            int texGen = 0;
            GetTexEnvInfo(props, m_TextureBindings[i].texturePropertyID, &dimension, &texGen);
            // Object-space generation needs no further input, as the position is bound already.
            if (texGen == kTexGenObject)
                continue;
            // These modes compute coordinates from the normal, so the stage binds that instead of
            // a mesh coordinate. A plain stage 2 binds TEXCOORD to target 7.
            if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
                channels.Bind(kChannelNormal, kTargetNormal);
            else
                channels.Bind(kChannelTexCoord, kVertexTargetTexCoord0 + i);
        }
    }
    subShaderChannels.MergeFrom(channels);
}

Pass* BuildPass(const ParserPass& parsed, ErrorList&)
{
    Pass* pass = new Pass(kPassNormal);
    pass->m_State = parsed.state;
    pass->m_Name = parsed.state.name;
    pass->m_Tags = parsed.state.tags;
    pass->m_TextureBindings = parsed.textures;
    const ParsedChannels& parsedChannels = parsed.state.channels;
    pass->m_Channels.CopyFrom(parsedChannels.sources, parsedChannels.targetMask, parsedChannels.sourceMask);
    // Starts at 1 because slot 0 is never filled.
    for (int slot = 1; slot < kProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot])
        {
            // This device runs no GPU programs: every sub-program is
            // rejected, so a pass that declares a program cannot draw.
            pass->m_HasProgram[slot] = true;
            pass->m_Unsupported = true;
        }
    }
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kPassGrab);
    pass->m_Name = parsed.name;
    pass->m_Tags = parsed.tags;
    // -1 records that no texture was named, so an empty name is never looked up as a property.
    pass->m_GrabTextureName = parsed.textureName.empty() ? -1 : GetPropertyID(parsed.textureName.c_str());
    return pass;
}

TexEnv* GetBindingTexEnv(const TextureBinding& binding, const PropertySheet* props)
{
    TexEnv* texEnv = GetTexEnv(props, binding.texturePropertyID, kTexDimensionAny);
    // A stage without a matrix property leaves the environment's setting alone, and a null
    // environment is handed back to the caller.
    if (texEnv && binding.matrixPropertyID != -1)
        texEnv->SetMatrixProperty(binding.matrixPropertyID);
    return texEnv;
}

} // namespace ShaderLab
} // namespace Mirel
