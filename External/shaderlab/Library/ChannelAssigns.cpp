/*
 * Keeps a source channel per vertex target, together with bit masks and a flag telling whether all
 * bound pairs are natural. Bind updates the flag step by step, while Unbind and CopyFromParsed
 * work it out again from the bound targets.
 */
#include "External/shaderlab/Library/ChannelAssigns.h"

namespace Mirel
{
namespace ShaderLab
{

bool IsNaturalChannelPair(int source, int target)
{
    // Indexed by source: source 0 belongs to target 1, source 1 to target 3. The range test must
    // come first, as an unbound source is -1.
    static const int kNaturalTargets[kParsedChannelCount] = {1, 3, 2, 5, 6, 7};
    return source >= 0 && source < kParsedChannelCount && kNaturalTargets[source] == target;
}

void ChannelAssigns::Reset()
{
    for (int& source : m_Sources)
        source = -1;
    m_TargetMask = 0;
    m_SourceMask = 0;
    m_Direct = true;
}

void ChannelAssigns::Bind(int source, int target)
{
    if (target < 0 || target >= kVertexTargetCount)
        return;
    m_Sources[target] = source;
    SetChannelBindingBits(m_TargetMask, m_SourceMask, source, target);
    // Bind can only clear the flag.
    if (m_Direct)
        m_Direct = IsNaturalChannelPair(source, target);
}

void ChannelAssigns::Unbind(int target)
{
    if (target < 0 || target >= kVertexTargetCount)
        return;
    m_TargetMask &= ~(1u << target);
    m_Sources[target] = -1;
    // The source mask keeps the unbound source's bit.
    RecomputeDirect();
}

void ChannelAssigns::MergeFrom(const ChannelAssigns& other)
{
    for (int target = 0; target < kVertexTargetCount; ++target)
    {
        // Where both sides bind a target, the other's source wins.
        if (other.m_TargetMask & (1u << target))
            Bind(other.m_Sources[target], target);
    }
}

void ChannelAssigns::CopyFromParsed(const ParsedChannels& parsed)
{
    for (int target = 0; target < kVertexTargetCount; ++target)
        m_Sources[target] = parsed.sources[target];
    m_TargetMask = parsed.targetMask;
    m_SourceMask = parsed.sourceMask;
    RecomputeDirect();
}

void ChannelAssigns::RecomputeDirect()
{
    m_Direct = true;
    for (int target = 0; target < kVertexTargetCount; ++target)
    {
        // Unbound targets are skipped, so an empty assignment counts as direct.
        if ((m_TargetMask & (1u << target)) && !IsNaturalChannelPair(m_Sources[target], target))
        {
            m_Direct = false;
            return;
        }
    }
}

} // namespace ShaderLab
} // namespace Mirel
