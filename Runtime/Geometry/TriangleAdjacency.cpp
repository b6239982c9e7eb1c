/*
 * Finds which triangles share an edge by sorting. Build records three edges a triangle with the
 * smaller vertex first, sorts them so that equal edges lie side by side, and links the two owners
 * of a pair in both directions. The faces are filled in a local array that replaces m_Faces only
 * at the end, so a failed build leaves the adjacency empty.
 */
#include "Runtime/Geometry/TriangleAdjacency.h"

#include "Runtime/Geometry/RadixSorter.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// An undirected edge and its owner; with the vertices ordered, (5, 2) and (2, 5) give the same
// pair.
struct FaceEdge
{
    uint32_t smaller;
    uint32_t larger;
    uint32_t triangle;
};

// Whether triangle face runs from a to b (a directed edge of its winding).
bool RunsFrom(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    for (int i = 0; i < 3; ++i)
        if (face.vertices[i] == a && face.vertices[(i + 1) % 3] == b)
            return true;
    return false;
}

} // namespace

int AdjacentFace::FindEdge(uint32_t a, uint32_t b) const
{
    // The row number is also the slot in links, which Build fills and WalkStrip reads. Edge 1 is
    // (v0, v2) although the winding runs from v2 to v0.
    static const int kEdgeVertices[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int e = 0; e < 3; ++e)
    {
        const uint32_t x = vertices[kEdgeVertices[e][0]];
        const uint32_t y = vertices[kEdgeVertices[e][1]];
        if ((x == a && y == b) || (x == b && y == a))
            return e;
    }
    return -1;
}

uint32_t AdjacentFace::OppositeVertex(uint32_t a, uint32_t b) const
{
    for (uint32_t v : vertices)
        if (v != a && v != b)
            return v;
    return kNoLink;
}

int TriangleAdjacency::GetConnectivity(size_t i) const
{
    int count = 0;
    for (uint32_t link : m_Faces[i].links)
        if (link != AdjacentFace::kNoLink)
            ++count;
    return count;
}

bool TriangleAdjacency::Build(size_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    m_Faces.clear();
    // The largest count accepted is 0x3FFFFFFF, so a triangle index fits the low 30 bits of a
    // link. An empty list needs no index array.
    if (triangleCount > AdjacentFace::kIndexMask || (triangleCount > 0 && !indices32 && !indices16))
        return false;

    std::vector<AdjacentFace> faces(triangleCount);
    std::vector<FaceEdge> edges(triangleCount * 3);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        AdjacentFace& face = faces[t];
        for (int k = 0; k < 3; ++k)
        {
            face.vertices[k] = indices32 ? indices32[t * 3 + k] : indices16[t * 3 + k];
            face.links[k] = AdjacentFace::kNoLink;
        }
        const uint32_t a = face.vertices[0], b = face.vertices[1], c = face.vertices[2];
        // A triangle with a repeated index has no well-defined neighbours.
        if (a == b || a == c || b == c)
            return false;
        const uint32_t tri = static_cast<uint32_t>(t);
        edges[t * 3 + 0] = {std::min(a, b), std::max(a, b), tri};
        edges[t * 3 + 1] = {std::min(a, c), std::max(a, c), tri};
        edges[t * 3 + 2] = {std::min(b, c), std::max(b, c), tri};
    }

    // Three chained stable sorts: by triangle, then smaller, then larger.
    const size_t edgeCount = edges.size();
    std::vector<uint32_t> keys(edgeCount);
    RadixSorter sorter;
    const uint32_t* order = nullptr;
    for (int pass = 0; pass < 3; ++pass)
    {
        for (size_t i = 0; i < edgeCount; ++i)
            keys[i] = pass == 0 ? edges[i].triangle : pass == 1 ? edges[i].smaller : edges[i].larger;
        // One sorter must run all three passes, since each starts from the order of the one
        // before. Signed comparison may put very large indices first, but equal edges still end up
        // together, which the grouping below relies on.
        order = sorter.SortInts(keys.data(), edgeCount, true);
    }

    size_t i = 0;
    while (i < edgeCount)
    {
        const FaceEdge& first = edges[order[i]];
        size_t end = i + 1;
        while (end < edgeCount && edges[order[end]].smaller == first.smaller &&
               edges[order[end]].larger == first.larger)
            ++end;
        const size_t group = end - i;
        if (group >= 3)
            return false;
        if (group == 2)
        {
            const uint32_t t0 = first.triangle;
            const uint32_t t1 = edges[order[i + 1]].triangle;
            const int e0 = faces[t0].FindEdge(first.smaller, first.larger);
            const int e1 = faces[t1].FindEdge(first.smaller, first.larger);
            if (e0 < 0 || e1 < 0)
                return false;
            // (0, 1, 2) runs from 1 to 2 and (2, 1, 3) from 2 to 1, so they link; (1, 2, 3) also
            // runs from 1 to 2 and would stay unlinked.
            const bool opposite =
                RunsFrom(faces[t0], first.smaller, first.larger) != RunsFrom(faces[t1], first.smaller, first.larger);
            if (opposite)
            {
                // Triangle 5 reached at its edge 2 gives 0x80000005. Edge numbers end at 2, so the
                // top two bits are never both set and a link cannot equal kNoLink.
                faces[t0].links[e0] = t1 | (static_cast<uint32_t>(e1) << 30);
                faces[t1].links[e1] = t0 | (static_cast<uint32_t>(e0) << 30);
            }
        }
        i = end;
    }
    m_Faces.swap(faces);
    return true;
}

} // namespace Mirel
