#pragma once

// 4x4 matrix products on column-major single-precision matrices (16 floats,
// element (row r, column c) at c * 4 + r).

namespace Mirel
{

// out = a x b. The whole of a is read before anything is written, and b two
// columns at a time before those output columns are written, so out may be
// the same storage as a or as b.
void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out);
// out[i] = a[i] x b[i] for i in [0, count); nothing for count below 1.
void MultiplyMatrixArray4x4_VFP(const float* a, const float* b, float* out, int count);

} // namespace Mirel
