/*
 * Keeps a table of the mesh channel feeding each vertex input, with bit masks of the bound inputs
 * and the channels used, and a flag for all-natural wiring. Bind updates these step by step, while
 * Unbind and CopyFrom can make the flag true again and so recompute it from the table. A separate
 * look-up turns a channel name into its source number.
 */
#include "Runtime/Geometry/ChannelAssigns.h"

#include <cctype>

namespace Mirel
{

namespace
{

// The mesh channels, numbered as the sources are.
enum
{
    kSourceNone = -1,
    kSourceVertex = 0,
    kSourceNormal = 1,
    kSourceColor = 2,
    kSourceTexCoord0 = 3,
    kSourceTexCoord1 = 4,
    kSourceTangent = 5,
    kSourceCount = 6,
};

} // namespace

void ChannelAssigns::Reset()
{
    for (int& source : m_Channels)
        source = kSourceNone;
    m_TargetMap = 0;
    m_SourceMap = 0;
    m_DirectlyWired = true;
}

int ChannelAssigns::NaturalSource(int target)
{
    switch (target)
    {
    case kVertexCompVertex:
        return kSourceVertex;
    case kVertexCompNormal:
        return kSourceNormal;
    case kVertexCompColor:
        return kSourceColor;
    case kVertexCompTexCoord0:
        return kSourceTexCoord0;
    case kVertexCompTexCoord1:
        return kSourceTexCoord1;
    case kVertexCompTexCoord2:
        return kSourceTangent;
    default:
        return -1;
    }
}

void ChannelAssigns::Bind(int source, int target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    // Binding source 5 to target 7, its natural input, sets 0x80 in the target mask and 0x20 in
    // the source mask, and leaves a direct assignment direct.
    m_Channels[target] = source;
    if (target < 32)
        m_TargetMap |= 1u << target;
    if (source >= 0 && (source & 0xFF) < 32)
        m_SourceMap |= 1u << (source & 0xFF);
    // Can only clear the flag: one earlier binding off its natural channel keeps it false whatever
    // is bound now.
    if (m_DirectlyWired)
        m_DirectlyWired = NaturalSource(target) == source && source >= 0;
}

void ChannelAssigns::Unbind(int target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = kSourceNone;
    RecomputeDirect();
}

void ChannelAssigns::MergeFrom(const ChannelAssigns& other)
{
    // Where both bind a target, the other's source wins.
    for (int target = 0; target < kVertexCompCount; ++target)
        if (other.m_TargetMap & (1u << target))
            Bind(other.m_Channels[target], target);
}

void ChannelAssigns::CopyFrom(const int sources[kVertexCompCount], unsigned targetMap, unsigned sourceMap)
{
    for (int target = 0; target < kVertexCompCount; ++target)
        m_Channels[target] = sources[target];
    m_TargetMap = targetMap;
    m_SourceMap = sourceMap;
    RecomputeDirect();
}

void ChannelAssigns::RecomputeDirect()
{
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if ((m_TargetMap & (1u << target)) == 0)
            continue;
        // The sign test matters for targets without a natural source: an unset channel there would
        // compare equal, -1 to -1.
        if (m_Channels[target] != NaturalSource(target) || m_Channels[target] < 0)
        {
            m_DirectlyWired = false;
            return;
        }
    }
}

int GetShaderChannelIndex(const std::string& name)
{
    static const char* const kNames[kSourceCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    std::string upper(name);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The whole name must match: "TexCoord1" gives 4, "TEXCOORD0" gives -1.
    for (int i = 0; i < kSourceCount; ++i)
        if (upper == kNames[i])
            return i;
    return -1;
}

} // namespace Mirel
