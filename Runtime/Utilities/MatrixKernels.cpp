/*
 * Multiplies column-major 4x4 matrices in two passes of two output columns each, working from
 * local copies; the array form repeats this for each index.
 */
#include "Runtime/Utilities/MatrixKernels.h"

namespace Mirel
{

void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out)
{
    float left[16];
    for (int i = 0; i < 16; ++i)
        left[i] = a[i];
    for (int j = 0; j < 4; j += 2)
    {
        float right[8];
        for (int i = 0; i < 8; ++i)
            right[i] = b[j * 4 + i];
        float result[8];
        for (int c = 0; c < 2; ++c)
        {
            for (int r = 0; r < 4; ++r)
            {
                result[c * 4 + r] = left[0 * 4 + r] * right[c * 4 + 0] + left[1 * 4 + r] * right[c * 4 + 1] +
                                    left[2 * 4 + r] * right[c * 4 + 2] + left[3 * 4 + r] * right[c * 4 + 3];
            }
        }
        for (int i = 0; i < 8; ++i)
            out[j * 4 + i] = result[i];
    }
}

void MultiplyMatrixArray4x4_VFP(const float* a, const float* b, float* out, int count)
{
    // Sharing storage works index for index: if out began one matrix after a, writing out[0] would
    // replace a[1] before it is read.
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4_VFP(a + i * 16, b + i * 16, out + i * 16);
}

} // namespace Mirel
