/*
 * Builds a usable shader from its parsed form and picks what it will draw with. BuildIntShader
 * fills the default properties, builds the sub-shaders, appends copies of the fallback's, then
 * drops those that cannot draw and gathers channels for the rest. Other shaders are reached
 * through one installed finder, which has to be set beforehand for UsePass, fallbacks and
 * dependencies to resolve. PostLoadSetup works on the finished sub-shader list, so it belongs
 * after the build.
 */
#include "External/shaderlab/Library/IntShader.h"

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/RenderQueueTag.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <cstdio>

namespace Mirel
{
namespace ShaderLab
{

namespace
{

// Not owned; while it is null, every lookup fails as if the shader did not exist.
ShaderFinder* gFinder = nullptr;

// Both outputs are cleared first, so they hold 0 and null when no finder is installed.
bool FindShader(const std::string& name, int* instanceID, IntShader** shader)
{
    *instanceID = 0;
    *shader = nullptr;
    return gFinder && gFinder->FindShader(name, instanceID, shader);
}

// Null when a UsePass adds no pass: the whole sub-shader is then dropped.
SubShader* BuildSubShader(const ParsedSubShader& parsed, ErrorList& errors, std::vector<int>& referenced)
{
    // Owned here until it is returned; the failure path below has to delete it.
    SubShader* subShader = new SubShader();
    for (const std::unique_ptr<ParserBasePass>& parsedPass : parsed.passes)
    {
        switch (parsedPass->GetKind())
        {
        case kParserPassNormal:
            subShader->AddPass(BuildPass(static_cast<const ParserPass&>(*parsedPass), errors));
            break;
        case kParserPassGrab:
            subShader->AddPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*parsedPass)));
            break;
        case kParserPassUse:
        {
            const std::string& text = static_cast<const ParserUsePass&>(*parsedPass).text;
            // The last slash splits the text, since shader names may contain slashes: "A/B/C"
            // means pass "C" of shader "A/B". Without a slash, or with only a leading one, there
            // is no shader part; the error is recorded and just this entry is skipped.
            size_t slash = text.rfind('/');
            if (slash == std::string::npos || slash == 0)
            {
                errors.Add("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false, false);
                break;
            }
            // The shader part is held in 256 bytes: at most 255 characters.
            std::string shaderName = text.substr(0, slash < 255 ? slash : 255);
            std::string passName = text.substr(slash + 1);
            int instanceID = 0;
            IntShader* source = nullptr;
            int added = 0;
            if (FindShader(shaderName, &instanceID, &source) && source)
            {
                // Recorded as soon as the shader is found, so the reference stays even if no pass
                // matches and the sub-shader is dropped.
                referenced.push_back(instanceID);
                if (source->GetSubShaderCount() > 0)
                {
                    // Only the source's first sub-shader is searched, but each pass in it with the
                    // wanted name is added.
                    SubShader& first = source->GetSubShader(0);
                    for (int i = 0; i < first.GetPassEntryCount(); ++i)
                    {
                        Pass* pass = first.GetPass(i);
                        if (pass->GetName() == passName)
                        {
                            // The pass now sits in two sub-shaders, so it takes an extra
                            // reference; the freshly built passes above are added without one.
                            pass->Retain();
                            subShader->AddPass(pass);
                            ++added;
                        }
                    }
                }
            }
            if (added == 0)
            {
                delete subShader;
                return nullptr;
            }
            break;
        }
        }
    }
    subShader->SetTags(parsed.tags);
    subShader->SetLOD(parsed.lod);
    return subShader;
}

} // namespace

void SetShaderFinder(ShaderFinder* finder)
{
    gFinder = finder;
    SeamRegistry::Note("SetShaderFinder", finder);
}

ShaderFinder* GetShaderFinder()
{
    return gFinder;
}

// The property sheet exists from the start, so the build can fill it directly. A maximum LOD of -1
// makes PostLoadSetup use the global limit.
IntShader::IntShader()
    : m_ActiveSubShader{-1, -1, -1, -1}
    , m_Queue(kGeometryQueue)
    , m_MaximumLOD(-1)
    , m_IgnoreProjector(0)
    , m_DefaultProperties(new PropertySheet())
{
}

// Deletes every sub-shader in the list, which is why a sub-shader must never be shared between two
// shaders.
IntShader::~IntShader()
{
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
    delete m_DefaultProperties;
}

// The caller owns the returned sheet.
PropertySheet* IntShader::MakePropertySheet() const
{
    PropertySheet* sheet = new PropertySheet();
    sheet->CopyFrom(*m_DefaultProperties);
    return sheet;
}

// A negative value means the tag is absent. If the first sub-shader answers -1 and the second 5,
// the result is 5, or -1 with firstSubShaderOnly set.
int IntShader::GetTag(int tagNameID, bool firstSubShaderOnly) const
{
    for (SubShader* subShader : m_SubShaders)
    {
        int value = subShader->GetTag(tagNameID);
        if (value >= 0 || firstSubShaderOnly)
            return value;
    }
    return -1;
}

void IntShader::PostLoadSetup()
{
    std::vector<int> lods;
    std::vector<int> masks;
    for (SubShader* subShader : m_SubShaders)
    {
        // Must run before the mask is read below.
        subShader->ComputeRenderPaths();
        lods.push_back(subShader->GetLOD());
        masks.push_back(subShader->GetRenderPathMask());
    }
    int maximumLOD = m_MaximumLOD == -1 ? GetGlobalMaximumLOD() : m_MaximumLOD;
    // lods and masks run parallel to m_SubShaders, so position i in both describes sub-shader i.
    SelectActiveSubShaders(lods.data(), masks.data(), static_cast<int>(lods.size()), maximumLOD, m_ActiveSubShader);

    // Back to the defaults first, so a repeated call keeps nothing from an earlier one. The early
    // return protects the reads of element 0 that follow.
    m_Queue = kGeometryQueue;
    m_IgnoreProjector = 0;
    if (m_SubShaders.empty())
        return;
    int queue = m_SubShaders[0]->GetTag(GetTagID("QUEUE"));
    if (queue >= 0)
        m_Queue = ParseRenderQueueTag(GetTagName(queue));
    int ignoreProjector = m_SubShaders[0]->GetTag(GetTagID("IGNOREPROJECTOR"));
    if (ignoreProjector >= 0 && ignoreProjector == GetTagID("true"))
        m_IgnoreProjector = 1;
}

// The caller owns the result. The steps depend on their order: the support check and the channel
// pass both read the default properties, and both must also see the fallback's sub-shaders.
IntShader* BuildIntShader(const ParsedShader& parsed, ErrorList& errors)
{
    IntShader* shader = new IntShader();
    const std::string& shaderName = GetCurrentShaderName();

    // 1. Fallback, never to the shader itself.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "can't fallback to the same shader name '%s'",
                      parsed.fallbackName.c_str());
        // Recorded as a warning, so it does not count in HasErrors. The fallback name stays empty,
        // which makes step 5 do nothing.
        errors.Add(message, 0, true, false);
    }
    else
        shader->m_FallbackName = parsed.fallbackName;

    // 2. Declared dependencies.
    shader->m_Dependencies = parsed.dependencies;

    // 3. Default property values.
    for (const ParsedProperty& property : parsed.properties)
    {
        int id = GetPropertyID(property.name.c_str());
        switch (property.kind)
        {
        case kParsedPropertyFloat:
        case kParsedPropertyRange:
            shader->m_DefaultProperties->SetFloat(id, property.values[0]);
            break;
        case kParsedPropertyTexture:
        {
            TextureProperty& entry = shader->m_DefaultProperties->GetOrCreateTextureProperty(id);
            *entry.texEnv = TexEnv(property.texture);
            break;
        }
        // Every other kind is stored as a four-component vector.
        default:
            shader->m_DefaultProperties->SetVector(
                id, Vector4f(property.values[0], property.values[1], property.values[2], property.values[3]));
            break;
        }
    }

    // 4. Own sub-shaders.
    for (const std::unique_ptr<ParsedSubShader>& parsedSubShader : parsed.subShaders)
    {
        // A null result means a UsePass added nothing; the sub-shader is left out and the build
        // goes on.
        if (SubShader* subShader = BuildSubShader(*parsedSubShader, errors, shader->m_ReferencedShaders))
            shader->m_SubShaders.push_back(subShader);
    }

    // 5. The fallback's sub-shaders after the own ones.
    if (!shader->m_FallbackName.empty())
    {
        int instanceID = 0;
        IntShader* fallback = nullptr;
        if (FindShader(shader->m_FallbackName, &instanceID, &fallback) && fallback)
        {
            shader->m_ReferencedShaders.push_back(instanceID);
            // Copies are needed because each shader deletes its own list. The fallback's list
            // already includes what it took from its own fallback, so one level is enough here.
            for (SubShader* subShader : fallback->m_SubShaders)
                shader->m_SubShaders.push_back(subShader->Copy());
        }
        else
            PrintConsoleLevel0("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(),
                               shader->m_FallbackName.c_str());
    }

    // 6. Dependencies.
    for (const std::pair<std::string, std::string>& dependency : shader->m_Dependencies)
    {
        int instanceID = 0;
        IntShader* found = nullptr;
        // Only the instance ID is used, so unlike the fallback the shader pointer is not tested.
        if (FindShader(dependency.second, &instanceID, &found))
            shader->m_ReferencedShaders.push_back(instanceID);
        else
            PrintConsoleLevel0("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(),
                               dependency.first.c_str(), dependency.second.c_str());
    }

    // 7. Only sub-shaders that can draw stay, checked from the last.
    for (int i = static_cast<int>(shader->m_SubShaders.size()) - 1; i >= 0; --i)
    {
        if (!shader->m_SubShaders[i]->IsSupported(shader->m_DefaultProperties))
        {
            delete shader->m_SubShaders[i];
            shader->m_SubShaders.erase(shader->m_SubShaders.begin() + i);
        }
    }

    // 8. Channel assignments of every remaining sub-shader.
    for (SubShader* subShader : shader->m_SubShaders)
    {
        ChannelAssigns& channels = subShader->GetChannels();
        // Starts from empty, so the result holds only what the passes of this sub-shader add.
        channels.Reset();
        for (int i = 0; i < subShader->GetPassEntryCount(); ++i)
            subShader->GetPass(i)->ComputeChannels(channels, shader->m_DefaultProperties);
    }
    return shader;
}

} // namespace ShaderLab
} // namespace Mirel
