#pragma once

// One way of drawing with a shader: its passes with tags, a level of detail
// and the render paths it serves. A copy shares the passes (one more
// reference each).

#include "External/shaderlab/Library/ParsedChannels.h"
#include "External/shaderlab/Library/ParsedState.h"
#include "Runtime/Geometry/ChannelAssigns.h"

#include <vector>

namespace Mirel
{
namespace ShaderLab
{

class Pass;
class PropertySheet;

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes over the caller's reference and counts the pass.
    void AddPass(Pass* pass);
    // At the front, with a reference of its own.
    void InsertPass(Pass* pass);
    SubShader* Copy() const;

    // Drops the passes that cannot draw (see the rules in the source); false
    // when the sub-shader cannot draw at all.
    bool IsSupported(const PropertySheet* props);

    Pass* GetPass(int index) const { return m_Passes[index]; }
    int GetPassEntryCount() const { return static_cast<int>(m_Passes.size()); }
    int GetPassCount() const { return m_PassCount; }
    int GetTag(int tagNameID) const;
    const ShaderTagMap& GetTags() const { return m_Tags; }
    void SetTags(const ShaderTagMap& tags) { m_Tags = tags; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    int GetRenderPathMask() const { return m_RenderPathMask; }
    bool HasForwardAdd() const { return m_HasForwardAdd; }
    bool ForwardAddUsesShadows() const { return m_ForwardAddUsesShadows; }
    bool IsShadowOnly() const { return m_ShadowOnly; }

    // The render-path mask and forward-add flags from the passes' light modes.
    void ComputeRenderPaths();

private:
    std::vector<Pass*> m_Passes;
    int m_PassCount = 0;
    ShaderTagMap m_Tags;
    ChannelAssigns m_Channels;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddUsesShadows = false;
    bool m_ShadowOnly = false;
};

} // namespace ShaderLab
} // namespace Mirel
