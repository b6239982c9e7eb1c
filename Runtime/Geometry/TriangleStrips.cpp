/*
 * Reads a strip as a sliding window of three indices to count or list its triangles, and makes a
 * strip from a list by running a TriangleStripifier that lives for the one call.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include "Runtime/Geometry/TriangleStripifier.h"

namespace Mirel
{

namespace
{

template <class Index>
int CountStripTriangles(const Index* indices, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
    {
        const Index a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a != b && a != c && b != c)
            ++triangles;
    }
    return triangles;
}

} // namespace

int CountTrianglesInStrip(const uint16_t* indices, int count)
{
    return CountStripTriangles(indices, count);
}

int CountTrianglesInStrip(const uint32_t* indices, int count)
{
    return CountStripTriangles(indices, count);
}

void Destripify(const uint16_t* strip, int count, std::vector<uint32_t>& triangles)
{
    if (count < 3)
        return;
    triangles.reserve(triangles.size() + 3 * static_cast<size_t>(count));
    for (int i = 0; i + 2 < count; ++i)
    {
        const uint32_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == c || a == b || b == c)
            continue;
        // Parity follows the place in the strip, and skipped windows count too. The strip 0, 1, 2,
        // 3 gives (0, 1, 2) and (2, 1, 3).
        if (i % 2 == 0)
            triangles.insert(triangles.end(), {a, b, c});
        else
            triangles.insert(triangles.end(), {b, a, c});
    }
}

int Stripify(const uint32_t* triangles, int indexCount, std::vector<uint32_t>& strip)
{
    if (indexCount < 0)
        return 0;
    StripifierInput input;
    input.triangleCount = static_cast<size_t>(indexCount) / 3;
    input.indices32 = triangles;
    TriangleStripifier stripifier;
    StripifierOutput output;
    if (!stripifier.Build(input) || !stripifier.Run(output) || output.stripCount != 1)
        return 0;
    // The arrays belong to the local stripifier, so they are copied before it is destroyed. A list
    // without a whole triangle gives one strip of length 0: strip is emptied and the answer is
    // still 1.
    strip.assign(output.stripIndices, output.stripIndices + output.stripLengths[0]);
    return 1;
}

} // namespace Mirel
