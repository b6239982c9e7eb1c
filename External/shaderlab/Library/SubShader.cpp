/*
 * Holds one reference to each listed pass and releases it when the pass is dropped or the
 * sub-shader dies. IsSupported prunes the list by what PassSupport answers, and ComputeRenderPaths
 * reduces the light modes of the passes still listed to a path mask and forward-add flags, so it
 * has to run again after passes change. The pass count can be lower than the list's length,
 * because unsupported shadow passes stay listed.
 */
#include "External/shaderlab/Library/SubShader.h"

#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PassLightMode.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShaderSelection.h"

namespace Mirel
{
namespace ShaderLab
{

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

void SubShader::InsertPass(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

SubShader* SubShader::Copy() const
{
    SubShader* copy = new SubShader();
    for (Pass* pass : m_Passes)
    {
        pass->Retain();
        copy->m_Passes.push_back(pass);
    }
    // Counted afresh from the list, so shadow passes left uncounted in the source count again
    // here. The render-path results and the shadow-only flag are not copied and start at their
    // defaults.
    copy->m_PassCount = static_cast<int>(m_Passes.size());
    copy->m_Tags = m_Tags;
    copy->m_Channels = m_Channels;
    copy->m_LOD = m_LOD;
    return copy;
}

int SubShader::GetTag(int tagNameID) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(tagNameID);
    // -1 cannot clash with a tag value, since GetTagID hands out IDs from 0.
    return found != m_Tags.end() ? found->second : -1;
}

bool SubShader::IsSupported(const PropertySheet* props)
{
    PassSupport& support = GetPassSupport();
    const bool fixedFunction = support.HasFixedFunction();
    const int lightModeTag = GetTagID("LIGHTMODE");
    const int vertexLMRGBM = GetTagID("VertexLMRGBM");
    bool removedSome = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (support.IsPassSupported(*pass, props))
        {
            ++i;
            continue;
        }
        if (pass->IsShadowPass())
        {
            // Kept in the list, no longer counted.
            --m_PassCount;
            ++i;
            continue;
        }
        // With fixed function, an unsupported pass that is neither a shadow nor a VertexLMRGBM
        // pass fails the whole sub-shader. Erasing moves the next pass to index i, so i stays.
        if (!fixedFunction || pass->GetTag(lightModeTag) == vertexLMRGBM)
        {
            if (!fixedFunction)
                removedSome = true;
            pass->Release();
            m_Passes.erase(m_Passes.begin() + static_cast<long>(i));
            --m_PassCount;
            continue;
        }
        return false;
    }
    if (!removedSome)
        return true;
    // Once a pass was dropped for lack of fixed function, the rest is useful only if it consists
    // of shadow passes; one remaining ordinary pass fails the sub-shader.
    if (m_Passes.empty())
        return false;
    for (Pass* pass : m_Passes)
    {
        if (!pass->IsShadowPass())
            return false;
    }
    m_ShadowOnly = true;
    return true;
}

void SubShader::ComputeRenderPaths()
{
    std::vector<PassPathInfo> infos;
    for (Pass* pass : m_Passes)
    {
        PassPathInfo info;
        info.lightMode = pass->IsShadowPass() ? kLightModeShadowCaster : pass->GetLightMode();
        // This device runs no programs, so no variant uses the shadow keywords.
        info.usesShadowKeywords = false;
        infos.push_back(info);
    }
    SubShaderPathInfo paths = ComputeSubShaderPaths(infos.data(), static_cast<int>(infos.size()));
    m_RenderPathMask = paths.mask;
    m_HasForwardAdd = paths.hasForwardAdd;
    m_ForwardAddUsesShadows = paths.forwardAddUsesShadows;
}

} // namespace ShaderLab
} // namespace Mirel
