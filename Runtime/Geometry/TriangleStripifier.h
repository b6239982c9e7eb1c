#pragma once

#include "Runtime/Geometry/GrowableDwordArray.h"
#include "Runtime/Geometry/TriangleAdjacency.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirel
{

// A triangle list: three indices a triangle, 32- or 16-bit.
struct StripifierInput
{
    size_t triangleCount = 0;
    const uint32_t* indices32 = nullptr;
    const uint16_t* indices16 = nullptr;
};

// The strips of a run: after a successful run one strip (the joined one).
// The arrays belong to the stripifier and live until its next build or run.
struct StripifierOutput
{
    uint32_t stripCount = 0;
    const uint32_t* stripLengths = nullptr;
    const uint32_t* stripIndices = nullptr;
};

// Turns a triangle list into strips, longest first from the least connected
// triangles, and joins them into one strip with degenerate triangles. Every
// triangle of the result keeps the winding it had in the list.
class TriangleStripifier
{
public:
    // False when the adjacency cannot be built (an edge of three triangles,
    // a triangle repeating an index); the stripifier is then empty.
    bool Build(const StripifierInput& input);
    // False without an adjacency or when memory runs out.
    bool Run(StripifierOutput& output);

private:
    size_t WalkStrip(uint32_t start, uint32_t a, uint32_t b, uint32_t* strip, uint32_t* triangles,
                     std::vector<uint8_t>& tags) const;
    size_t GrowBestStrip(uint32_t triangle);
    bool JoinStrips(StripifierOutput& output);

    std::unique_ptr<TriangleAdjacency> m_Adjacency;
    std::vector<uint8_t> m_Tags;
    std::unique_ptr<GrowableDwordArray> m_StripLengths;
    std::unique_ptr<GrowableDwordArray> m_StripIndices;
    std::unique_ptr<GrowableDwordArray> m_Joined;
    uint32_t m_JoinedLength = 0;
    uint32_t m_StripCount = 0;
    bool m_OutOfMemory = false;
    // Scratch of the candidate strips.
    std::vector<uint32_t> m_CandidateStrip[3];
    std::vector<uint32_t> m_CandidateTriangles[3];
};

} // namespace Mirel
