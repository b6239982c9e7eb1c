#pragma once

// Which mesh channel feeds which vertex input of a pass. The shader language
// computes it for each pass; the graphics device reads it when it sets up a
// draw. "Direct" means every bound input takes its natural channel, so the
// mesh's layout can be used as it is.
//
// Sources are the mesh channels (0 VERTEX, 1 NORMAL, 2 COLOR, 3 TEXCOORD,
// 4 TEXCOORD1, 5 TANGENT); targets the vertex inputs below.

#include <string>

namespace Mirel
{

// Vertex inputs (targets).
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4, // generic; a pass expands it per texture unit
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord3 = 8,
    kVertexCompTexCoord4 = 9,
    kVertexCompTexCoord5 = 10,
    kVertexCompTexCoord6 = 11,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29,
};

class ChannelAssigns
{
public:
    ChannelAssigns() { Reset(); }

    void Reset();
    void Bind(int source, int target);
    // The source mask keeps the bit of the unbound source.
    void Unbind(int target);
    void MergeFrom(const ChannelAssigns& other);
    // Takes the sources of every target and both masks as they are.
    void CopyFrom(const int sources[kVertexCompCount], unsigned targetMap, unsigned sourceMap);

    bool IsDirect() const { return m_DirectlyWired; }
    unsigned GetTargetMap() const { return m_TargetMap; }
    unsigned GetSourceMap() const { return m_SourceMap; }
    int GetSourceForTarget(int target) const
    {
        return target >= 0 && target < kVertexCompCount ? m_Channels[target] : -1;
    }
    bool IsEmpty() const { return m_TargetMap == 0; }

    // The natural source of a target, or -1.
    static int NaturalSource(int target);

protected:
    void RecomputeDirect();

    int m_Channels[kVertexCompCount];
    unsigned m_TargetMap;
    unsigned m_SourceMap;
    bool m_DirectlyWired;
};

// The index of the upper-cased source name ("VERTEX", "NORMAL", "COLOR",
// "TEXCOORD", "TEXCOORD1", "TANGENT"), -1 when there is none.
int GetShaderChannelIndex(const std::string& name);

} // namespace Mirel
