/*
 * Checks 3x3 and 4x4 matrices: projections, composition, products, batch transforms, inverses and
 * storage layout. Expected values come from hand-worked elements, from a slow reference product,
 * or from building the same matrix a second way. Matrices are column-major, so in a 4x4 the
 * translation sits in elements 12 to 14, and operators post-multiply. Several tests fill the
 * output with a known pattern first, to tell a written result from one left alone.
 */
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/RotationConversion.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

Matrix4x4f MakeTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}

// An epsilon of 0 demands equal values, which some callers use to show that nothing was changed.
void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], epsilon) << what << ": element " << i;
}

// A matrix whose columns make every element of a product distinct.
Matrix4x4f MakeSequence(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = start + float(i);
    return m;
}

// Product by the textbook formula, element (r, c) = sum over k of a(r, k) b(k, c).
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Goes through Get for reading and writing, so the reference does not depend on how elements
    // are stored.
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = sum;
        }
    return out;
}

} // namespace

TEST(Matrix4x4f, PerspectiveHasTheProjectionElements)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // Half of 60 degrees is 30, whose cotangent is 1.7320508; divided by the aspect of 1.5 it
    // gives 1.1547005 for element 0.
    EXPECT_NEAR(m[5], 1.7320508f, 1e-6f) << "element 5 is the cotangent of half the vertical field of view";
    EXPECT_NEAR(m[0], 1.1547005f, 1e-6f) << "element 0 is the cotangent divided by the aspect";
    EXPECT_FLOAT_EQ(m[10], (1000.0f + 0.3f) / (0.3f - 1000.0f));
    EXPECT_FLOAT_EQ(m[14], 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f));
    EXPECT_EQ(m[11], -1.0f) << "w takes -z";
    // The list is every index except 0, 5, 10, 11 and 14. Element 15 must be 0 because w comes
    // from -z alone.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
        EXPECT_EQ(m[i], 0.0f) << "element " << i << " of a perspective matrix is 0 (element 15 too)";

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(2.0f, 0.3f, 1000.0f);
    EXPECT_EQ(cotan[0], 2.0f) << "the cotangent form puts c in element 0 unchanged";
    EXPECT_EQ(cotan[5], 2.0f);
    // The depth elements depend only on near and far, which both matrices share, so they must
    // agree even though the cotangents differ.
    EXPECT_EQ(cotan[10], m[10]);
}

TEST(Matrix4x4f, OrthoMapsTheBoxToTheUnitCube)
{
    Matrix4x4f m;
    // The view looks down -z, so near = -1 is the plane z = 1, behind the origin, and far = 100 is
    // z = -100.
    m.SetOrtho(0.0f, 320.0f, 0.0f, 480.0f, -1.0f, 100.0f);
    Vector3f lowCorner = m.MultiplyPoint3(Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f highCorner = m.MultiplyPoint3(Vector3f(320.0f, 480.0f, -100.0f));
    EXPECT_TRUE(CompareApproximately(lowCorner, Vector3f(-1.0f, -1.0f, -1.0f), 1e-5f))
        << "left, bottom, near (z = -near) maps to (-1, -1, -1)";
    EXPECT_TRUE(CompareApproximately(highCorner, Vector3f(1.0f, 1.0f, 1.0f), 1e-5f))
        << "right, top, far (z = -far) maps to (1, 1, 1)";
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Matrix4x4f, TRSIsTranslationTimesRotationTimesScale)
{
    Vector3f t(1.0f, -2.0f, 3.0f);
    // The raw components have a squared length of 0.9, and only a unit quaternion yields a pure
    // rotation.
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    // Unequal factors do not commute with a rotation, so a swapped order of rotation and scale
    // would show; the negative one covers mirroring.
    Vector3f s(2.0f, 0.5f, -3.0f);

    Matrix4x4f translate, rotate, scale;
    translate.SetTranslate(t);
    QuaternionToMatrix(q, rotate);
    scale.SetScale(s);
    ExpectMatrixNear(translate * rotate * scale, MakeTRS(t, q, s), 1e-5f, "SetTRS against T * R * S");

    // Each step multiplies on the right, so the calls read in the same order as T * R * S and the
    // last one acts on a point first.
    Matrix4x4f chained;
    chained.SetIdentity();
    chained.Translate(t);
    chained *= rotate;
    chained.Scale(s);
    ExpectMatrixNear(MakeTRS(t, q, s), chained, 1e-5f, "Translate, *= and Scale post-multiply");

    Vector3f p(0.3f, 4.0f, -1.0f);
    EXPECT_TRUE(CompareApproximately(MakeTRS(t, q, s).MultiplyPoint3(p), RotateVectorByQuat(q, Scale(p, s)) + t, 1e-5f))
        << "a point is scaled, then rotated, then moved";
}

TEST(Matrix4x4f, TRInverseUndoesTR)
{
    Vector3f t(5.0f, 6.0f, -7.0f);
    Quaternionf q = Normalize(Quaternionf(-0.3f, 0.2f, 0.9f, 0.4f));
    Matrix4x4f tr, inverse;
    tr.SetTR(t, q);
    inverse.SetTRInverse(t, q);
    ExpectMatrixNear(Matrix4x4f::identity, tr * inverse, 1e-5f, "TR * TRInverse");

    // A second route to the same result: this inverse sees only the matrix, while SetTRInverse
    // starts from the translation and quaternion.
    Matrix4x4f general;
    ASSERT_TRUE(InvertMatrix4x4_General3D(tr, general));
    ExpectMatrixNear(inverse, general, 1e-5f, "SetTRInverse agrees with the affine inverse");
}

TEST(Matrix4x4f, MultiplyMayWriteOverEitherOperand)
{
    Matrix4x4f a = MakeSequence(1.0f);
    Matrix4x4f b = MakeSequence(-7.5f);
    // Computed from the untouched operands before any kernel runs, so the overlapping cases below
    // have a fixed value to meet.
    Matrix4x4f expected = ReferenceProduct(a, b);

    Matrix4x4f separate;
    MultiplyMatrices4x4_VFP(a.GetPtr(), b.GetPtr(), separate.GetPtr());
    ExpectMatrixNear(expected, separate, 1e-3f, "product in separate storage");

    // The copy serves as operand and output at once, and a keeps its values for the cases that
    // follow.
    Matrix4x4f intoA = a;
    MultiplyMatrices4x4_VFP(intoA.GetPtr(), b.GetPtr(), intoA.GetPtr());
    ExpectMatrixNear(expected, intoA, 1e-3f, "product written over a");

    Matrix4x4f intoB = b;
    MultiplyMatrices4x4_VFP(a.GetPtr(), intoB.GetPtr(), intoB.GetPtr());
    ExpectMatrixNear(expected, intoB, 1e-3f, "product written over b");

    ExpectMatrixNear(a, Matrix4x4f::identity * a, 0.0f, "identity * m");
}

TEST(Matrix4x4f, ArrayProducts)
{
    Matrix4x4f a = MakeSequence(0.5f);
    Matrix4x4f b[2] = {MakeSequence(1.0f), MakeSequence(-3.0f)};
    // The identity as second entry reduces that product to a * b[1], while the first entry
    // exercises all three factors.
    Matrix4x4f c[2] = {MakeSequence(2.0f), Matrix4x4f::identity};
    Matrix4x4f out[2];
    MultiplyMatrixArray(a, b, c, out, 2);
    // Elements of the triple product reach about 22000, so a tolerance of 0.5 is still tight in
    // proportion.
    for (int i = 0; i < 2; ++i)
        ExpectMatrixNear(ReferenceProduct(ReferenceProduct(a, b[i]), c[i]), out[i], 0.5f, "a * b[i] * c[i]");

    Matrix4x4f pairs[2];
    MultiplyMatrixArray4x4_VFP(b, c, pairs, 2);
    ExpectMatrixNear(ReferenceProduct(b[1], c[1]), pairs[1], 1e-3f, "pairwise product");

    Matrix4x4f untouched = Matrix4x4f::identity;
    MultiplyMatrixArray4x4_VFP(b, c, &untouched, 0);
    ExpectMatrixNear(Matrix4x4f::identity, untouched, 0.0f, "an empty array writes nothing");
}

TEST(Matrix4x4f, TransposeAndBatchTransforms)
{
    Matrix4x4f m = MakeSequence(0.0f);
    Matrix4x4f t = m;
    t.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(r, c), t.Get(c, r));

    Matrix4x4f trs = MakeTRS(Vector3f(1.0f, 2.0f, 3.0f), AxisAngleToQuaternion(Vector3f::yAxis, 0.5f), Vector3f::one);
    // For the point (1, 0, 0) this row would make w = 9 + 1 = 10, so a transform that divided by w
    // would fail the translation check below.
    trs.Get(3, 0) = 9.0f; // a projective row is ignored by the 3x4 transform
    Vector3f in[2] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f)};
    Vector3f points[2], directions[2];
    trs.TransformPoints3x4(in, points, 2);
    trs.TransformDirections3x3(in, directions, 2);
    for (int i = 0; i < 2; ++i)
    {
        // Exact equality: the batch call and the single call must round alike, not just come
        // close.
        EXPECT_EQ(points[i], trs.MultiplyPoint3(in[i]));
        EXPECT_EQ(directions[i], trs.MultiplyVector3(in[i]));
        EXPECT_TRUE(CompareApproximately(points[i] - directions[i], Vector3f(1.0f, 2.0f, 3.0f), 1e-5f))
            << "points carry the translation, directions do not";
    }
}

TEST(Matrix4x4f, AffineInverseThreshold)
{
    // det^2 below 1e-25 is treated as singular.
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-13f, 1.0f, 1.0f));
    tiny.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Filled with 1 to 16, so the zeros expected after the failure must have been written by the
    // call.
    Matrix4x4f out = MakeSequence(1.0f);
    EXPECT_FALSE(InvertMatrix4x4_General3D(tiny, out)) << "det 1e-13: det^2 1e-26 is below the threshold";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0f) << "a failed inverse writes zeros, element " << i;

    Matrix4x4f small;
    // The squared determinant is 1e-18, well above the threshold of 1e-25.
    small.SetScale(Vector3f(1e-9f, 1.0f, 1.0f));
    small.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(InvertMatrix4x4_General3D(small, out)) << "det 1e-9 is invertible";
    // Neighbouring floats near 1e9 are 64 apart, so a tolerance of 1000 allows only about 16
    // steps.
    EXPECT_NEAR(out[0], 1e9f, 1e3f);
    EXPECT_NEAR(out[12], -1e9f, 1e3f) << "translation is -(inverse 3x3 * t)";
    // The y axis is unscaled, so its translation of 2 is just negated; x gives -(1e9 * 1).
    EXPECT_FLOAT_EQ(out[13], -2.0f);
    EXPECT_EQ(out[15], 1.0f);

    Matrix4x4f m = MakeTRS(Vector3f(-4.0f, 0.5f, 2.0f), Normalize(Quaternionf(0.3f, -0.5f, 0.1f, 0.8f)),
                           Vector3f(2.0f, 3.0f, 0.25f));
    // Inverting a copy in place leaves m available for the product check.
    Matrix4x4f inverse = m;
    ASSERT_TRUE(InvertMatrix4x4_General3D(inverse, inverse)) << "in-place affine inverse";
    ExpectMatrixNear(Matrix4x4f::identity, m * inverse, 1e-5f, "m * inverse(m)");
}

TEST(Matrix4x4f, FullInverse)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    Matrix4x4f view = MakeTRS(Vector3f(1.0f, 2.0f, 3.0f), AxisAngleToQuaternion(Vector3f::zAxis, 0.3f), Vector3f::one);
    // The projection's last row is not (0, 0, 0, 1), so the affine inverse does not apply and the
    // general elimination is needed.
    Matrix4x4f m = projection * view;

    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(m, inverse));
    ExpectMatrixNear(Matrix4x4f::identity, m * inverse, 1e-4f, "m * inverse(m) for a projective matrix");

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(InvertMatrix4x4_Full(inPlace.GetPtr(), inPlace.GetPtr())) << "m and out may be the same matrix";
    // A tolerance of 0 requires the in-place run to take the very same steps as the one with
    // separate storage.
    ExpectMatrixNear(inverse, inPlace, 0.0f, "in-place result");

    // Elimination reports singularity only at a pivot that is exactly 0.
    Matrix4x4f out = Matrix4x4f::identity;
    // Clearing one diagonal element of the identity leaves a row and a column of zeros, so no
    // pivot can be found for it. The output starts as the identity to make the zeros visible.
    Matrix4x4f zeroRow = Matrix4x4f::identity;
    zeroRow.Get(2, 2) = 0.0f;
    EXPECT_FALSE(InvertMatrix4x4_Full(zeroRow, out));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0f) << "a singular matrix gives all zeros, element " << i;
}

TEST(Matrix4x4f, CompareApproximatelyIsStrictPerElement)
{
    Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = a;
    b[7] = 0.001f;
    EXPECT_TRUE(CompareApproximately(a, b, 0.0011f));
    EXPECT_FALSE(CompareApproximately(a, b, 0.001f)) << "a difference equal to epsilon is not 'less than'";
}

TEST(Matrix3x3f, LayoutAndProducts)
{
    Matrix3x3f m(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 10.0f);
    // Index 1 is row 1, column 0, which is the fourth argument.
    EXPECT_EQ(m[1], 4.0f) << "values are given row by row and stored column by column";
    EXPECT_EQ(m.Get(0, 2), 3.0f);

    Matrix3x3f axes;
    axes.SetAxes(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f), Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(axes.GetColumn(1), Vector3f(4.0f, 5.0f, 6.0f)) << "SetAxes fills columns";

    Matrix3x3f product = m;
    product *= axes;
    // Row 0 of m times column 0 of axes gives 1 + 4 + 9 = 14. With the operands swapped it would
    // be 1 + 16 + 49 = 66.
    EXPECT_FLOAT_EQ(product.Get(0, 0), 1 * 1 + 2 * 2 + 3 * 3) << "this = this * b";
    EXPECT_FLOAT_EQ(product.Get(2, 1), 7 * 4 + 8 * 5 + 10 * 6);

    Matrix4x4f big;
    big.FromMatrix3x3(m);
    EXPECT_EQ(big[15], 1.0f);
    EXPECT_EQ(big[12], 0.0f);
    // Taking the 3x3 part back out must return the value that went in, which ties the two layouts
    // together.
    EXPECT_EQ(Matrix3x3f(big).Get(2, 2), 10.0f);
}

TEST(Matrix3x3f, InvertGoesThroughTheFullInverse)
{
    // The determinant is 3 * (2 * 1 - 1 * 1) = 3, far from singular.
    Matrix3x3f m(2.0f, 0.0f, 1.0f, 0.0f, 3.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-6f) << "m * inverse(m), element " << i;

    Matrix3x3f invTranspose = m;
    invTranspose.InvertTranspose();
    EXPECT_FLOAT_EQ(invTranspose.Get(0, 2), inverse.Get(2, 0));

    // The second row is twice the first and the third is zero, so elimination runs out of pivots.
    Matrix3x3f singular(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f) << "a singular 3x3 becomes all zeros, element " << i;
}
