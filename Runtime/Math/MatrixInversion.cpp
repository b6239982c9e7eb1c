// The two 4x4 inverses: the affine one used by transforms and the general
// Gauss-Jordan one used for projections and 3x3 inversion.

#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Mirel
{

// Works on column-ordered storage, element (r, c) at r + c * 4. The upper 3x3 is inverted by
// cofactors over the determinant, and the translation follows from that result. The bottom row of
// the input is taken to be (0, 0, 0, 1) and is not read, so a projection needs
// InvertMatrix4x4_Full instead.
bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    // The copy lets in and out be the same array: the writes below would otherwise overwrite
    // elements that later lines still read.
    float m[16];
    std::memcpy(m, in, sizeof(m));
    auto e = [&m](int r, int c) { return m[r + c * 4]; };

    // The three triple products that enter with a plus sign and the three
    // with a minus sign are summed apart, then added.
    float pos = e(0, 0) * e(1, 1) * e(2, 2) + e(1, 0) * e(2, 1) * e(0, 2) + e(2, 0) * e(0, 1) * e(1, 2);
    float neg = -e(2, 0) * e(1, 1) * e(0, 2) - e(1, 0) * e(0, 1) * e(2, 2) - e(0, 0) * e(2, 1) * e(1, 2);
    float det = pos + neg;

    // Squaring drops the sign, so a mirroring matrix is judged by size alone. The limit is about
    // 3.2e-13: a uniform scale of 1e-4 has determinant 1e-12 and still passes.
    if (det * det < 1e-25f)
    {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    }

    float invDet = 1.0f / det;
    auto o = [out](int r, int c) -> float& { return out[r + c * 4]; };
    o(0, 0) = (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) * invDet;
    o(1, 0) = -(e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) * invDet;
    o(2, 0) = (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) * invDet;
    o(0, 1) = -(e(0, 1) * e(2, 2) - e(2, 1) * e(0, 2)) * invDet;
    o(1, 1) = (e(0, 0) * e(2, 2) - e(2, 0) * e(0, 2)) * invDet;
    o(2, 1) = -(e(0, 0) * e(2, 1) - e(2, 0) * e(0, 1)) * invDet;
    o(0, 2) = (e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2)) * invDet;
    o(1, 2) = -(e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2)) * invDet;
    o(2, 2) = (e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1)) * invDet;

    // Must follow the 3x3 block, since it reads the finished inverse from out. With a uniform
    // scale of 2 and an x translation of 6, o(0, 0) is 0.5 and o(0, 3) becomes -3.
    for (int r = 0; r < 3; ++r)
        o(r, 3) = -(o(r, 0) * e(0, 3) + o(r, 1) * e(1, 3) + o(r, 2) * e(2, 3));
    o(3, 0) = 0.0f;
    o(3, 1) = 0.0f;
    o(3, 2) = 0.0f;
    o(3, 3) = 1.0f;
    return true;
}

bool InvertMatrix4x4_Full(const float* m, float* out)
{
    // Rows of [m | I].
    float wtmp[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            wtmp[r][c] = m[r + c * 4];
            wtmp[r][c + 4] = (r == c) ? 1.0f : 0.0f;
        }
    // Pivoting swaps these pointers; the floats in wtmp stay where they are.
    float* rows[4] = {wtmp[0], wtmp[1], wtmp[2], wtmp[3]};

    for (int column = 0; column < 4; ++column)
    {
        // Partial pivoting: the largest remaining entry of this column.
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::fabs(rows[r][column]) > std::fabs(rows[pivot][column]))
                pivot = r;
        std::swap(rows[column], rows[pivot]);

        float* pivotRow = rows[column];
        // After pivoting, a zero here means that no remaining row can supply this column, so the
        // matrix is singular.
        if (pivotRow[column] == 0.0f)
        {
            std::memset(out, 0, 16 * sizeof(float));
            return false;
        }

        float inv = 1.0f / pivotRow[column];
        for (int c = column; c < 8; ++c)
            if (pivotRow[c] != 0.0f)
                pivotRow[c] *= inv;
        // Written outright because the product with the rounded reciprocal may miss 1 slightly.
        pivotRow[column] = 1.0f;

        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r)
        {
            if (r == column)
                continue;
            float* row = rows[r];
            float factor = row[column];
            if (factor == 0.0f)
                continue;
            for (int c = column; c < 8; ++c)
                if (pivotRow[c] != 0.0f)
                    row[c] -= factor * pivotRow[c];
            row[column] = 0.0f;
        }
    }

    // The left half is now the identity and the right half the inverse. It is read through rows,
    // because the swaps left wtmp itself out of order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + c * 4] = rows[r][c + 4];
    return true;
}

} // namespace Mirel
