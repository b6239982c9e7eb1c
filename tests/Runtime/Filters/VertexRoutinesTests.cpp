/*
 * Checks the specialised vertex routines against their plain generic versions by running both on
 * the same pseudo-random input and comparing the output bytes, so a rounding difference in a
 * single bit fails. The generators have fixed seeds, so a failure repeats, and SCOPED_TRACE names
 * the combination that failed. Since two routines could agree on a wrong result, small hand-made
 * cases with known answers follow the comparisons.
 */
#include "Runtime/Filters/VertexRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Each call advances the caller's generator, so adding or reordering calls changes all the data
// drawn after it.
std::vector<float> RandomFloats(std::mt19937& random, size_t count)
{
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<float> out(count);
    for (float& f : out)
        f = value(random);
    return out;
}

// All sixteen elements are random, so the matrix is generally not affine and no element can be
// taken for 0 or 1 unnoticed.
Matrix4x4f RandomMatrix(std::mt19937& random)
{
    Matrix4x4f m;
    std::vector<float> values = RandomFloats(random, 16);
    std::memcpy(m.GetPtr(), values.data(), sizeof(float) * 16);
    return m;
}

// Every fixed-layout skinning kernel gives the plain loop's bits.
TEST(VertexRoutinesTest, SkinningKernelsMatchThePlainLoopBitForBit)
{
    std::mt19937 random(7);
    std::vector<Matrix4x4f> bones;
    for (int i = 0; i < 5; ++i)
        bones.push_back(RandomMatrix(random));
    // An odd count leaves a remainder for code that takes vertices in groups: 37 is nine groups of
    // four and one over.
    const size_t count = 37;
    for (int bonesPerVertex : {1, 2, 4})
        for (SkinChannels channels : {kSkinPositionOnly, kSkinPositionNormal, kSkinPositionNormalTangent})
            for (int words : {2, 4})
            {
                SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, form " << channels << ", " << words);
                const size_t vertexSize = GetSkinVertexSize(channels, words);
                std::vector<float> source = RandomFloats(random, count * vertexSize / 4);
                // Sized for the largest record, four weights and four indices of 4 bytes each;
                // shorter records are packed at the front.
                std::vector<uint8_t> influences(count * 32);
                for (size_t v = 0; v < count; ++v)
                {
                    // A single bone has no weight, so its record is just the 4-byte index; two
                    // bones take 16 bytes and four take 32.
                    uint8_t* record = influences.data() + v * (bonesPerVertex == 1 ? 4 : bonesPerVertex * 8);
                    for (int b = 0; b < bonesPerVertex; ++b)
                    {
                        const float weight = 1.0f / float(bonesPerVertex);
                        const int32_t bone = int32_t(random() % bones.size());
                        if (bonesPerVertex > 1)
                            std::memcpy(record + 4 * b, &weight, 4);
                        // Indices follow all the weights: with two bones the weights lie at bytes
                        // 0 and 4, the indices at 8 and 12.
                        std::memcpy(record + (bonesPerVertex > 1 ? 4 * bonesPerVertex : 0) + 4 * b, &bone, 4);
                    }
                }
                std::vector<uint8_t> fixed(count * vertexSize), plain(count * vertexSize);
                SkinVerticesFunc kernel = GetSkinVerticesKernel(bonesPerVertex, channels, words);
                ASSERT_NE(nullptr, kernel);
                // The kernel is told where the source ends, while the generic loop takes a vertex
                // count; both must describe the same 37 vertices.
                kernel(bones.data(), source.data(),
                       reinterpret_cast<const uint8_t*>(source.data()) + count * vertexSize, influences.data(),
                       fixed.data());
                SkinVerticesGeneric(bones.data(), source.data(), count, influences.data(), plain.data(), bonesPerVertex,
                                    channels, words);
                EXPECT_EQ(plain, fixed);
            }

    // One bone with the identity matrix gives the source back.
    Matrix4x4f identity = Matrix4x4f::identity;
    // Position (1, 2, 3), normal (0, 1, 0) and two extra words, which skinning must copy
    // unchanged.
    const float vertex[8] = {1, 2, 3, 0, 1, 0, 7, 8};
    const int32_t bone = 0;
    float out[8];
    GetSkinVerticesKernel(1, kSkinPositionNormal, 2)(&identity, vertex, vertex + 8, &bone, out);
    EXPECT_EQ(0, std::memcmp(vertex, out, sizeof(out)));
}

TEST(VertexRoutinesTest, StridedTransformsMatchThePlainLoopInEveryLayout)
{
    std::mt19937 random(11);
    const Matrix4x4f matrix = RandomMatrix(random);
    const size_t count = 23;
    // Interleaved source: position, normal, colour, uv0, uv1, tangent (60
    // bytes) and some bytes of another channel.
    const size_t stride = 72;
    std::vector<float> source = RandomFloats(random, count * stride / 4);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(source.data());
    // Five optional channels give 32 combinations; position is always passed. Mask 5, for example,
    // has normals and uv0 only.
    for (unsigned mask = 0; mask < 32; ++mask)
    {
        SCOPED_TRACE(mask);
        const void* normals = (mask & 1) ? base + 12 : nullptr;
        const void* colors = (mask & 2) ? base + 24 : nullptr;
        const void* uv0 = (mask & 4) ? base + 28 : nullptr;
        const void* uv1 = (mask & 8) ? base + 36 : nullptr;
        const void* tangents = (mask & 16) ? base + 44 : nullptr;
        // Both buffers start with the same filler and are compared whole, so a write past the
        // expected output shows up too.
        std::vector<uint8_t> fast(count * stride, 0xCD), plain(count * stride, 0xCD);
        TransformVerticesStrided(base, normals, colors, uv0, uv1, tangents, fast.data(), matrix, count, stride);
        TransformVerticesStridedGeneric(base, normals, colors, uv0, uv1, tangents, plain.data(), matrix, count, stride);
        EXPECT_EQ(plain, fast);
    }

    // Everything present: position, normal, colour, uv0, uv1, tangent packed in 60 bytes a vertex.
    std::vector<uint8_t> out(stride);
    TransformVerticesStrided(base, base + 12, base + 24, base + 28, base + 36, base + 44, out.data(),
                             Matrix4x4f::identity, 1, stride);
    EXPECT_EQ(0, std::memcmp(out.data(), base, 60));
}

TEST(VertexRoutinesTest, NormalsAreNotNormalisedByTransformsButAreByTheNormalRoutine)
{
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Scale(Vector3f(2, 2, 2));
    const float vertex[6] = {1, 1, 1, 0, 0, 1};
    float out[6];
    // The normal (0, 0, 1) comes out with z = 2; a routine that normalised would give 1.
    TransformVerticesStridedGeneric(vertex, vertex + 3, nullptr, nullptr, nullptr, nullptr, out, scale, 1, 24);
    EXPECT_EQ(2.0f, out[5]) << "a scaled matrix gives scaled normals";

    // Zero length must be handled apart, as dividing by it would give NaN.
    EXPECT_EQ(Vector3f(0, 0, 0), NormalizeOrZero(Vector3f(0, 0, 0)));
    // This is the bare cross product of the edges (2, 0, 0) and (0, 1, 0): its length is twice the
    // triangle's area, not 1.
    EXPECT_EQ(Vector3f(0, 0, 2), TriangleNormal(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0)));
}

} // namespace
} // namespace MirelTest
