/*
 * Processes vertices on the CPU in three ways: skinning packed vertices by blended bone matrices,
 * copying strided vertices into a packed buffer under one matrix, and building vertex normals from
 * triangles. Skinning and copying each come as a plain loop that tests the layout at run time and
 * as templates whose sizes are fixed at compile time. GetSkinVerticesKernel hands a skinning
 * template to its caller, while TransformVerticesStrided picks its own and falls back to the plain
 * loop. The code keeps no state between calls. Triangle indices are checked against the vertex
 * count; bone indices and buffer sizes are the caller's duty.
 */
#include "Runtime/Filters/VertexRoutines.h"

#include <cmath>
#include <cstring>

namespace Mirel
{

namespace
{

// The blended 3x4 part of the influences' bones (the rest left unset).
template <int Bones>
inline const float* BlendBones(const Matrix4x4f* bones, const uint8_t* influence, float* scratch)
{
    // One bone needs no blending, so the result points straight into the bone array and scratch
    // stays untouched. The caller must treat the matrix as read-only and use it only while both
    // arrays live.
    if constexpr (Bones == 1)
    {
        int32_t bone;
        std::memcpy(&bone, influence, 4);
        return bones[bone].GetPtr();
    }
    else
    {
        float weights[Bones];
        int32_t indices[Bones];
        std::memcpy(weights, influence, sizeof(weights));
        // The indices lie right behind the weights. Each one is followed even when its weight is
        // 0, so unused influences must still name a bone within the array.
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        // Summed in a local array that the scratch cannot alias, so that
        // the compiler keeps the sums in registers.
        float sum[16];
        // The weights are used as they come and not normalised, so they should add up to 1.
        // Weights 0.75 and 0.25 on bones whose x translations are 4 and 8 give 3 + 2 = 5.
        const float* m0 = bones[indices[0]].GetPtr();
#pragma GCC unroll 16
        for (int e = 0; e < 16; ++e)
            sum[e] = m0[e] * weights[0];
#pragma GCC unroll 4
        for (int b = 1; b < Bones; ++b)
        {
            const float* m = bones[indices[b]].GetPtr();
#pragma GCC unroll 16
            for (int e = 0; e < 16; ++e)
                sum[e] += m[e] * weights[b];
        }
        std::memcpy(scratch, sum, sizeof(sum));
        return scratch;
    }
}

// Two influences take 8 bytes of weights and 8 of indices, 16 in all, and four take 32. Any value
// other than 1 or 2 counts as four, as it does in SkinVerticesGeneric.
size_t InfluenceSize(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// One skinned vertex: returns the bytes consumed of source and destination.
template <int Bones>
inline size_t SkinOne(const Matrix4x4f* bones, const uint8_t* source, const uint8_t* influence, uint8_t* destination,
                      SkinChannels channels, int copiedWords)
{
    float scratch[16];
    const float* m = BlendBones<Bones>(bones, influence, scratch);
    // One offset serves source and destination, since both have the same layout. With normal,
    // tangent and 4 copied words it runs 12, 24, 40, 56.
    size_t at = 0;
    float out[3];
    float in[3];
    std::memcpy(in, source, 12);
    TransformPoint3x4(m, in, out);
    std::memcpy(destination, out, 12);
    at = 12;
    if (channels != kSkinPositionOnly)
    {
        std::memcpy(in, source + at, 12);
        TransformDirection3x3(m, in, out);
        std::memcpy(destination + at, out, 12);
        at += 12;
    }
    std::memcpy(destination + at, source + at, 4 * static_cast<size_t>(copiedWords));
    at += 4 * static_cast<size_t>(copiedWords);
    if (channels == kSkinPositionNormalTangent)
    {
        std::memcpy(in, source + at, 12);
        TransformDirection3x3(m, in, out);
        std::memcpy(destination + at, out, 12);
        std::memcpy(destination + at + 12, source + at + 12, 4);
        at += 16;
    }
    return at;
}

// The fixed-layout kernels: every size is a constant of the instantiation.
template <int Bones, SkinChannels Channels, int Words>
void SkinVerticesFixed(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences,
                       void* destination)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Must stay equal to what InfluenceSize returns, which steps the plain loop through the same
    // records.
    constexpr size_t kInfluence = Bones == 1 ? 4 : Bones == 2 ? 16 : 32;
    // The end pointer alone stops the loop, so it must lie a whole number of vertices after the
    // source: a partial vertex at the end would be read and written in full. The influences need
    // one record for each vertex.
    while (in < end)
    {
        const size_t size = SkinOne<Bones>(bones, in, influence, out, Channels, Words);
        in += size;
        out += size;
        influence += kInfluence;
    }
}

// Indexed by channels, then by word count: the rows follow the values of SkinChannels, and the
// columns stand for 2 and 4 copied words. A new channel form needs its row at the position of its
// enum value.
template <int Bones>
constexpr SkinVerticesFunc kSkinKernels[3][2] = {
    {SkinVerticesFixed<Bones, kSkinPositionOnly, 2>, SkinVerticesFixed<Bones, kSkinPositionOnly, 4>},
    {SkinVerticesFixed<Bones, kSkinPositionNormal, 2>, SkinVerticesFixed<Bones, kSkinPositionNormal, 4>},
    {SkinVerticesFixed<Bones, kSkinPositionNormalTangent, 2>, SkinVerticesFixed<Bones, kSkinPositionNormalTangent, 4>},
};

// Strided transform forms.
enum StridedForm
{
    kXYZ = 0,
    kXYZN = 1,
    kXYZNT = 2,
};

// The normal is read 12 bytes after the position, while words and tangents have pointers of their
// own that move by the same stride. A pointer whose channel the instantiation leaves out is not
// touched and may be null.
template <StridedForm Form, int Words>
void TransformStridedFixed(const uint8_t* positions, const uint8_t* end, const uint8_t* words, const float* m,
                           uint8_t* out, size_t stride, const uint8_t* tangents)
{
    float in[3], result[3];
    while (positions < end)
    {
        std::memcpy(in, positions, 12);
        TransformPoint3x4(m, in, result);
        std::memcpy(out, result, 12);
        out += 12;
        if constexpr (Form != kXYZ)
        {
            std::memcpy(in, positions + 12, 12);
            TransformDirection3x3(m, in, result);
            std::memcpy(out, result, 12);
            out += 12;
        }
        if constexpr (Words > 0)
        {
            std::memcpy(out, words, 4 * Words);
            out += 4 * Words;
            words += stride;
        }
        if constexpr (Form == kXYZNT)
        {
            std::memcpy(in, tangents, 12);
            TransformDirection3x3(m, in, result);
            std::memcpy(out, result, 12);
            std::memcpy(out + 12, tangents + 12, 4);
            out += 16;
            tangents += stride;
        }
        positions += stride;
    }
}

typedef void (*StridedFunc)(const uint8_t*, const uint8_t*, const uint8_t*, const float*, uint8_t*, size_t,
                            const uint8_t*);

// The index is the number of 4-byte words copied between normal and tangent: one for a colour and
// two for each uv set, hence 0 to 5.
template <StridedForm Form>
constexpr StridedFunc kStridedRow[6] = {TransformStridedFixed<Form, 0>, TransformStridedFixed<Form, 1>,
                                        TransformStridedFixed<Form, 2>, TransformStridedFixed<Form, 3>,
                                        TransformStridedFixed<Form, 4>, TransformStridedFixed<Form, 5>};

} // namespace

SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels, int copiedWords)
{
    // Tested before the lookup because channels is used as a table index. An unsupported
    // combination gives null, which the caller has to check for.
    if ((copiedWords != 2 && copiedWords != 4) || channels < kSkinPositionOnly || channels > kSkinPositionNormalTangent)
        return nullptr;
    const int words = copiedWords == 4 ? 1 : 0;
    switch (bonesPerVertex)
    {
    case 1:
        return kSkinKernels<1>[channels][words];
    case 2:
        return kSkinKernels<2>[channels][words];
    case 4:
        return kSkinKernels<4>[channels][words];
    default:
        return nullptr;
    }
}

// Must agree with the byte count SkinOne returns, by which the loops advance. Position, normal and
// 2 words give 12 + 8 + 12 = 32.
size_t GetSkinVertexSize(SkinChannels channels, int copiedWords)
{
    size_t size = 12 + 4 * static_cast<size_t>(copiedWords);
    if (channels != kSkinPositionOnly)
        size += 12;
    if (channels == kSkinPositionNormalTangent)
        size += 16;
    return size;
}

// Chooses the bone count anew for each vertex but runs the same SkinOne as the kernels, so a
// change there reaches both. It stops by a count instead of an end pointer.
void SkinVerticesGeneric(const Matrix4x4f* bones, const void* source, size_t count, const void* influences,
                         void* destination, int bonesPerVertex, SkinChannels channels, int copiedWords)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t influenceSize = InfluenceSize(bonesPerVertex);
    for (size_t i = 0; i < count; ++i)
    {
        size_t size = 0;
        if (bonesPerVertex == 1)
            size = SkinOne<1>(bones, in, influence, out, channels, copiedWords);
        else if (bonesPerVertex == 2)
            size = SkinOne<2>(bones, in, influence, out, channels, copiedWords);
        else
            size = SkinOne<4>(bones, in, influence, out, channels, copiedWords);
        in += size;
        out += size;
        influence += influenceSize;
    }
}

// Each channel is read through its own pointer at i * stride, so channels may lie in any order or
// in separate buffers of equal stride. Absent ones leave no gap in the output: position, colour
// and uv0 alone give 12 + 4 + 8 = 24 bytes per vertex.
void TransformVerticesStridedGeneric(const void* positions, const void* normals, const void* colors, const void* uv0,
                                     const void* uv1, const void* tangents, void* destination, const Matrix4x4f& matrix,
                                     size_t count, size_t stride)
{
    const float* m = matrix.GetPtr();
    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    const uint8_t* c = static_cast<const uint8_t*>(colors);
    const uint8_t* t0 = static_cast<const uint8_t*>(uv0);
    const uint8_t* t1 = static_cast<const uint8_t*>(uv1);
    const uint8_t* t = static_cast<const uint8_t*>(tangents);
    uint8_t* out = static_cast<uint8_t*>(destination);
    float in[3], result[3];
    for (size_t i = 0; i < count; ++i)
    {
        std::memcpy(in, p + i * stride, 12);
        TransformPoint3x4(m, in, result);
        std::memcpy(out, result, 12);
        out += 12;
        if (n)
        {
            std::memcpy(in, n + i * stride, 12);
            TransformDirection3x3(m, in, result);
            std::memcpy(out, result, 12);
            out += 12;
        }
        if (c)
        {
            std::memcpy(out, c + i * stride, 4);
            out += 4;
        }
        if (t0)
        {
            std::memcpy(out, t0 + i * stride, 8);
            out += 8;
        }
        if (t1)
        {
            std::memcpy(out, t1 + i * stride, 8);
            out += 8;
        }
        if (t)
        {
            std::memcpy(in, t + i * stride, 12);
            TransformDirection3x3(m, in, result);
            std::memcpy(out, result, 12);
            std::memcpy(out + 12, t + i * stride + 12, 4);
            out += 16;
        }
    }
}

void TransformVerticesStrided(const void* positions, const void* normals, const void* colors, const void* uv0,
                              const void* uv1, const void* tangents, void* destination, const Matrix4x4f& matrix,
                              size_t count, size_t stride)
{
    if (count == 0)
        return;
    // The fixed routines copy the colour and texture coordinates as one run
    // of words and read the normal right after the position: layouts where
    // that does not hold take the plain loop.
    const bool wordsContiguous = !(colors && uv1 && !uv0);
    // No StridedForm writes a tangent without a normal.
    const bool tangentWithNormal = !(tangents && !normals);
    const bool normalFollowsPosition =
        !normals || static_cast<const uint8_t*>(normals) == static_cast<const uint8_t*>(positions) + 12;
    if (!wordsContiguous || !tangentWithNormal || !normalFollowsPosition)
    {
        TransformVerticesStridedGeneric(positions, normals, colors, uv0, uv1, tangents, destination, matrix, count,
                                        stride);
        return;
    }
    // The run is copied from its first present channel, so in the source uv0 must directly follow
    // the colour, and uv1 must directly follow uv0. Colour and uv0 make 3 words, read from the
    // colour's address. With none of the three, the count is 0 and the null source is not read.
    const int words = (colors ? 1 : 0) + (uv0 ? 2 : 0) + (uv1 ? 2 : 0);
    const void* wordSource = colors ? colors : uv0 ? uv0 : uv1;
    const uint8_t* begin = static_cast<const uint8_t*>(positions);
    const uint8_t* end = begin + count * stride;
    StridedFunc routine;
    if (normals && tangents)
        routine = kStridedRow<kXYZNT>[words];
    else if (normals)
        routine = kStridedRow<kXYZN>[words];
    else
        routine = kStridedRow<kXYZ>[words];
    routine(begin, end, static_cast<const uint8_t*>(wordSource), matrix.GetPtr(), static_cast<uint8_t*>(destination),
            stride, static_cast<const uint8_t*>(tangents));
}

// The length is twice the triangle's area, which is what weights the sums in
// CalculateVertexNormals. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping two corners
// reverses the direction.
Vector3f TriangleNormal(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
{
    return Cross(p1 - p0, p2 - p0);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float sqr = v.x * v.x + v.y * v.y + v.z * v.z;
    // Guards the division below. For (3, 0, 4) the square is 25 and the result (0.6, 0, 0.8).
    if (sqr == 0.0f)
        return v;
    return v * (1.0f / std::sqrt(sqr));
}

void CalculateVertexNormals(const Vector3f* positions, const uint32_t* triangles, size_t vertexCount,
                            size_t triangleCount, Vector3f* outNormals)
{
    // The sums need a zero start. As this runs before the positions are read, outNormals must not
    // share memory with them.
    for (size_t i = 0; i < vertexCount; ++i)
        outNormals[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[t * 3], i1 = triangles[t * 3 + 1], i2 = triangles[t * 3 + 2];
        // One index out of range drops the whole triangle before a position is read, so its valid
        // corners gain nothing from it either.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f n = TriangleNormal(positions[i0], positions[i1], positions[i2]);
        outNormals[i0] += n;
        outNormals[i1] += n;
        outNormals[i2] += n;
    }
    // Done only once the sums are complete, since scaling single face normals to length 1 would
    // lose their area weights.
    for (size_t i = 0; i < vertexCount; ++i)
        outNormals[i] = NormalizeOrZero(outNormals[i]);
}

} // namespace Mirel
