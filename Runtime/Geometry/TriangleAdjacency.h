#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

// One triangle with its three neighbours. Edge 0 is (v0, v1), edge 1 is
// (v0, v2), edge 2 is (v1, v2). A link is kNoLink when no triangle shares the
// edge, else the neighbour's index in the low 30 bits and the number of the
// same edge inside the neighbour in the top 2 bits.
struct AdjacentFace
{
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;

    uint32_t vertices[3];
    uint32_t links[3];

    // The number of the edge (a, b), in either order; -1 when it is none.
    int FindEdge(uint32_t a, uint32_t b) const;
    // The vertex that is neither a nor b; kNoLink when there is none.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
};

// Which triangles of an indexed list share an edge. Two triangles are
// neighbours only when they run along their shared edge in opposite
// directions (one surface, one winding); neighbours of opposite winding
// stay unlinked so that a strip never flips a triangle.
class TriangleAdjacency
{
public:
    // Either index array may be given (three indices a triangle). False when
    // a triangle repeats an index, when an edge belongs to three or more
    // triangles, or when the count does not fit a link; the adjacency is then
    // empty.
    bool Build(size_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);
    void Clear() { m_Faces.clear(); }

    size_t GetTriangleCount() const { return m_Faces.size(); }
    const AdjacentFace& GetFace(size_t i) const { return m_Faces[i]; }
    // The number of non-empty links of a triangle (0 to 3).
    int GetConnectivity(size_t i) const;

private:
    std::vector<AdjacentFace> m_Faces;
};

} // namespace Mirel
