/*
 * Compares the raw 4x4 product kernels with a plain triple loop over column-major float arrays,
 * including output that overlaps an input and a count of 0. It also checks the per-byte blend of
 * packed colours, both ends included.
 */
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/ColorUtility.h"

#include <gtest/gtest.h>

#include <array>

namespace Mirel
{
namespace
{

typedef std::array<float, 16> Matrix;

// Element (r, c) is stored at c * 4 + r. The sum accumulates in out, which therefore has to start
// zeroed.
Matrix Reference(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

Matrix Sample(float seed)
{
    // With the whole-number seeds used here each element is a small multiple of 0.5, so products
    // and sums are exact in float and results can be compared with ==.
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = seed + float(i) * 0.5f - float(i % 3);
    return m;
}

TEST(MatrixKernelsTest, ProductWithSeparateAndAliasedStorage)
{
    Matrix a = Sample(1.0f), b = Sample(-2.0f);
    // Translation in elements 12..14 of a: column-major.
    a[12] = 5.0f;
    Matrix expected = Reference(a, b);
    Matrix out{};
    MultiplyMatrices4x4_VFP(a.data(), b.data(), out.data());
    EXPECT_EQ(out, expected);

    // Works on a copy so that a stays intact for the next case. A kernel that stored results
    // before reading all it needs from this operand would fail here.
    Matrix aliasA = a;
    MultiplyMatrices4x4_VFP(aliasA.data(), b.data(), aliasA.data());
    EXPECT_EQ(aliasA, expected) << "out may be the left operand";
    Matrix aliasB = b;
    MultiplyMatrices4x4_VFP(a.data(), aliasB.data(), aliasB.data());
    EXPECT_EQ(aliasB, expected) << "out may be the right operand";

    Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MultiplyMatrices4x4_VFP(identity.data(), b.data(), out.data());
    EXPECT_EQ(out, b) << "identity times m is m";
}

TEST(MatrixKernelsTest, ArrayOfProducts)
{
    Matrix as[3] = {Sample(0.0f), Sample(1.0f), Sample(2.0f)};
    Matrix bs[3] = {Sample(3.0f), Sample(4.0f), Sample(5.0f)};
    Matrix outs[3] = {};
    // Views an array of float arrays as an array of matrices, which relies on Matrix4x4f being
    // exactly 16 packed floats; otherwise entries 1 and 2 would be read from the wrong place.
    auto matrices = [](Matrix* m) { return reinterpret_cast<Matrix4x4f*>(m->data()); };
    MultiplyMatrixArray4x4_VFP(matrices(as), matrices(bs), matrices(outs), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outs[i], Reference(as[i], bs[i])) << "product " << i;
    Matrix untouched{};
    MultiplyMatrixArray4x4_VFP(matrices(as), matrices(bs), matrices(&untouched), 0);
    EXPECT_EQ(untouched, Matrix{}) << "a count of 0 writes nothing";
}

TEST(ColorUtilityTest, LerpColorRGBA32)
{
    // Each byte is 255 * 128 / 256 = 127.5, cut to 0x7F. Dividing by 255 would give 0x80.
    EXPECT_EQ(LerpColorRGBA32(0x00000000u, 0xFFFFFFFFu, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(LerpColorRGBA32(0x12345678u, 0xFEDCBA98u, 0), 0x12345678u) << "t = 0 gives a exactly";
    const uint32_t pairs[][2] = {{0xFF00FF00u, 0x00FF00FFu}, {0xFFFFFFFFu, 0u}, {0x80402010u, 0x10204080u}};
    for (const auto& p : pairs)
    {
        // With a weight out of 256, t = 255 stops just short of b, hence the tolerance of one. The
        // pairs mix rising and falling channels.
        uint32_t r = LerpColorRGBA32(p[0], p[1], 255);
        for (int byte = 0; byte < 4; ++byte)
        {
            int got = int((r >> (byte * 8)) & 0xFF);
            int want = int((p[1] >> (byte * 8)) & 0xFF);
            EXPECT_LE(std::abs(got - want), 1) << "t = 255 is within one step of b, byte " << byte;
        }
    }
}

} // namespace
} // namespace Mirel
