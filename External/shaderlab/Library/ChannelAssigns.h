#pragma once

// Which mesh channel feeds which vertex input of a pass (see ParsedChannels.h
// for the numbering). The vertex-buffer code reads it when it sets up a draw;
// "direct" means every bound input takes its natural channel, so the mesh's
// layout can be used as it is.

#include "External/shaderlab/Library/ParsedChannels.h"

#include <cstdint>

namespace Mirel
{
namespace ShaderLab
{

class ChannelAssigns
{
public:
    ChannelAssigns() { Reset(); }

    void Reset();
    void Bind(int source, int target);
    void Unbind(int target);
    void MergeFrom(const ChannelAssigns& other);
    void CopyFromParsed(const ParsedChannels& parsed);

    bool IsDirect() const { return m_Direct; }
    bool IsEmpty() const { return m_TargetMask == 0; }
    uint32_t GetTargetMask() const { return m_TargetMask; }
    uint32_t GetSourceMask() const { return m_SourceMask; }
    int GetSourceForTarget(int target) const
    {
        return target >= 0 && target < kVertexTargetCount ? m_Sources[target] : -1;
    }

private:
    void RecomputeDirect();

    int m_Sources[kVertexTargetCount];
    uint32_t m_TargetMask;
    uint32_t m_SourceMask;
    bool m_Direct;
};

// Whether the source channel feeds the target in the mesh's own layout.
bool IsNaturalChannelPair(int source, int target);

} // namespace ShaderLab
} // namespace Mirel
