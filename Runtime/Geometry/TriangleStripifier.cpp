/*
 * Grows strips greedily over the triangle adjacency and stitches them into one. Build must succeed
 * before Run, which visits triangles from the fewest neighbours up. GrowBestStrip extends an
 * untagged triangle both ways from each of its three edges and keeps the longest result. m_Tags
 * marks triangles already in a strip, so that no walk takes them again. JoinStrips then copies the
 * collected strips into one array, keeping their parity.
 */
#include "Runtime/Geometry/TriangleStripifier.h"

#include "Runtime/Geometry/RadixSorter.h"

#include <algorithm>

namespace Mirel
{

bool TriangleStripifier::Build(const StripifierInput& input)
{
    m_Adjacency.reset();
    m_Tags.clear();
    m_StripLengths.reset();
    m_StripIndices.reset();
    m_Joined.reset();
    m_JoinedLength = 0;
    m_StripCount = 0;

    std::unique_ptr<TriangleAdjacency> adjacency(new TriangleAdjacency());
    if (!adjacency->Build(input.triangleCount, input.indices32, input.indices16))
        return false;
    m_Adjacency = std::move(adjacency);
    return true;
}

// Follows the edge of the last two vertices from triangle to triangle until it has no link or
// leads to a tagged one. The tag of start itself is not checked, which lets GrowBestStrip walk
// from it twice. The length returned is the number of triangles walked plus 2.
size_t TriangleStripifier::WalkStrip(uint32_t start, uint32_t a, uint32_t b, uint32_t* strip, uint32_t* triangles,
                                     std::vector<uint8_t>& tags) const
{
    size_t length = 0;
    strip[length++] = a;
    strip[length++] = b;
    uint32_t current = start;
    size_t walked = 0;
    for (;;)
    {
        const AdjacentFace& face = m_Adjacency->GetFace(current);
        const uint32_t c = face.OppositeVertex(a, b);
        strip[length++] = c;
        triangles[walked++] = current;
        // Tagged before the next link is followed, so a strip that runs round a closed band stops
        // instead of circling for ever.
        tags[current] = 1;
        const int edge = face.FindEdge(b, c);
        if (edge < 0)
            break;
        const uint32_t link = face.links[edge];
        if (link == AdjacentFace::kNoLink)
            break;
        const uint32_t next = link & AdjacentFace::kIndexMask;
        if (tags[next])
            break;
        current = next;
        a = b;
        b = c;
    }
    return length;
}

size_t TriangleStripifier::GrowBestStrip(uint32_t triangle)
{
    const size_t triangleCount = m_Adjacency->GetTriangleCount();
    const AdjacentFace& face = m_Adjacency->GetFace(triangle);
    const uint32_t starts[3][2] = {{face.vertices[0], face.vertices[1]},
                                   {face.vertices[2], face.vertices[0]},
                                   {face.vertices[1], face.vertices[2]}};
    size_t lengths[3];
    size_t forward[3];
    for (int k = 0; k < 3; ++k)
    {
        // Sized once a run: a walk writes before it reads, so the buffers
        // need no clearing between strips.
        std::vector<uint32_t>& strip = m_CandidateStrip[k];
        if (strip.size() < triangleCount + 6)
            strip.resize(triangleCount + 6);
        if (m_CandidateTriangles[k].size() < triangleCount + 2)
            m_CandidateTriangles[k].resize(triangleCount + 2);
        uint32_t* tris = m_CandidateTriangles[k].data();

        // Tags set by this candidate are taken back afterwards, which is the
        // same as growing it on a private copy of the tags.
        const size_t l = WalkStrip(triangle, starts[k][0], starts[k][1], strip.data(), tris, m_Tags);
        // Reversed, a forward walk a, b, c, ... ends in c, b, a. The second walk starts from (c,
        // b), rewrites those three entries with the same values and goes on over the edge (b, a),
        // so the strip grows at its other end.
        std::reverse(strip.begin(), strip.begin() + l);
        std::reverse(tris, tris + (l - 2));
        const size_t m =
            WalkStrip(triangle, strip[l - 3], strip[l - 2], strip.data() + (l - 3), tris + (l - 3), m_Tags);
        forward[k] = l;
        // The start triangle is in both walks, so its three indices count once: l = 5 and m = 4
        // give 6 indices, thus 4 triangles.
        lengths[k] = l - 3 + m;
        for (size_t i = 0; i < lengths[k] - 2; ++i)
            m_Tags[tris[i]] = 0;
    }

    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (lengths[k] > lengths[best])
            best = k;

    std::vector<uint32_t>& strip = m_CandidateStrip[best];
    size_t length = lengths[best];
    const size_t triangles = length - 2;

    for (size_t i = 0; i < triangles; ++i)
        m_Tags[m_CandidateTriangles[best][i]] = 1;

    // An odd forward walk puts the start triangle at an odd place, where the
    // strip would flip it: turn the strip so that every triangle keeps its
    // winding.
    const size_t l = forward[best];
    // The start triangle sits at place l - 3 with its indices reversed. With l = 3 that is place
    // 0, which reads (c, b, a), the wrong winding; with l = 4 it is place 1, where the flip of odd
    // places puts it right.
    if (l % 2 == 1)
    {
        if (length == 3 || length == 4)
        {
            // c, b, a becomes c, a, b, the right winding. A fourth index still follows the shared
            // edge (a, b), so no padding is needed.
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip.begin(), strip.begin() + length);
            // The reversal moves the start triangle to place length - l, which must be even. With
            // length 6 and l = 5 it is 1, so the first index is doubled and the triangle moves to
            // place 2.
            if ((length - l) % 2 == 1)
            {
                std::copy_backward(strip.begin(), strip.begin() + length, strip.begin() + length + 1);
                ++length;
            }
        }
    }

    for (size_t i = 0; i < length; ++i)
        if (!m_StripIndices->Append(strip[i]))
            m_OutOfMemory = true;
    if (!m_StripLengths->Append(static_cast<uint32_t>(length)))
        m_OutOfMemory = true;
    return triangles;
}

bool TriangleStripifier::JoinStrips(StripifierOutput& output)
{
    m_Joined.reset(new GrowableDwordArray());
    uint32_t length = 0;
    const uint32_t* lengths = m_StripLengths->GetFlattened();
    const uint32_t* indices = m_StripIndices->GetFlattened();
    size_t at = 0;
    uint32_t previousLast = 0;
    for (uint32_t i = 0; i < m_StripCount; ++i)
    {
        const uint32_t* strip = indices + at;
        uint32_t stripLength = lengths[i];
        at += stripLength;
        if (i > 0)
        {
            if (!m_Joined->Append(previousLast) || !m_Joined->Append(strip[0]))
                return false;
            length += 2;
            // Each strip must start at an even place or its triangles would flip. After a strip of
            // 3 the two joining indices make 5, so a third is added; a strip that begins with a
            // doubled index drops one instead, which shifts its triangles by the same parity.
            if (length % 2 == 1)
            {
                if (stripLength >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --stripLength;
                }
                else
                {
                    if (!m_Joined->Append(strip[0]))
                        return false;
                    ++length;
                }
            }
        }
        for (uint32_t k = 0; k < stripLength; ++k)
            if (!m_Joined->Append(strip[k]))
                return false;
        length += stripLength;
        previousLast = strip[stripLength - 1];
    }
    if (!m_Joined->Flatten())
        return false;
    m_JoinedLength = length;
    m_StripCount = 1;
    output.stripCount = 1;
    output.stripLengths = &m_JoinedLength;
    output.stripIndices = m_Joined->GetFlattened();
    return true;
}

bool TriangleStripifier::Run(StripifierOutput& output)
{
    if (!m_Adjacency)
        return false;
    const size_t triangleCount = m_Adjacency->GetTriangleCount();
    m_StripIndices.reset(new GrowableDwordArray());
    m_StripLengths.reset(new GrowableDwordArray());
    m_Tags.assign(triangleCount, 0);
    m_StripCount = 0;
    m_OutOfMemory = false;

    std::vector<uint32_t> connectivity(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
        connectivity[t] = static_cast<uint32_t>(m_Adjacency->GetConnectivity(t));
    RadixSorter sorter;
    // The ranks belong to the sorter, so it must outlive the loop below and not sort again
    // meanwhile.
    const uint32_t* order = sorter.SortInts(connectivity.data(), triangleCount, true);

    size_t done = 0;
    for (size_t i = 0; i < triangleCount && done < triangleCount; ++i)
    {
        const uint32_t triangle = order[i];
        if (m_Tags[triangle])
            continue;
        done += GrowBestStrip(triangle);
        ++m_StripCount;
        if (m_OutOfMemory)
            return false;
    }

    // JoinStrips reads both arrays through GetFlattened, so they are flattened first.
    if (!m_StripLengths->Flatten() || !m_StripIndices->Flatten())
        return false;
    if (m_StripCount == 0)
    {
        // An empty list: one empty strip.
        m_JoinedLength = 0;
        m_StripCount = 1;
        output.stripCount = 1;
        output.stripLengths = &m_JoinedLength;
        output.stripIndices = nullptr;
        return true;
    }
    return JoinStrips(output);
}

} // namespace Mirel
