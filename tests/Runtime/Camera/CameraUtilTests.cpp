/*
 * Checks the camera mathematics as free functions, with no scene or render manager: rounding
 * rectangles, projecting points, extracting planes, and going from world to screen and back. The
 * projection tests share MakeCamera, which supplies matching matrices for both directions, so a
 * point can be sent through one and recovered through the other. Only the last test needs a
 * graphics device. It installs a null device globally and removes it again before returning.
 */
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "support/MathMatchers.h"

#include <gtest/gtest.h>

#include <limits>

namespace MirelTest
{
namespace
{

using namespace Mirel;

TEST(CameraUtilTest, RoundToRectIntRoundsThePositionAndTruncatesTheSize)
{
    // Halves go up, also below zero: 2.5 gives 3, -2.5 gives -2 and -0.5 gives 0. Sizes behave as
    // if 0.5 were added and the fraction cut off, so 10.4 gives 10, 10.6 gives 11 and 0.49 gives
    // 0.
    struct Case
    {
        Rectf rect;
        RectInt expected;
    } cases[] = {
        {Rectf(-0.5f, 1.49f, 10.4f, 10.6f), RectInt(0, 1, 10, 11)},
        {Rectf(-0.6f, 1.5f, 0.0f, 0.49f), RectInt(-1, 2, 0, 0)},
        {Rectf(2.5f, -2.5f, 3.5f, 1.0f), RectInt(3, -2, 4, 1)},
        // Beyond the integer range (a render texture 2^31 - 1 wide is 2^31
        // as a float) the values are held at its ends; NaN gives 0.
        {Rectf(0.0f, 0.0f, 2147483647.0f, 3.0e38f), RectInt(0, 0, 2147483647, 2147483647)},
        {Rectf(-3.0e38f, 1.0e10f, std::numeric_limits<float>::quiet_NaN(), 1.0f),
         RectInt(-2147483647 - 1, 2147483647, 0, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RoundToRectInt(c.rect)) << c.rect.x << " " << c.rect.y;
}

TEST(CameraUtilTest, APointOnTheCameraPlaneCannotBeProjected)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // The starting value is not zero, so the check below can tell that a failed projection writes
    // zeros to the output and does not leave it untouched.
    Vector3f out(7, 7, 7);
    EXPECT_FALSE(MultiplyPointProjective(projection, Vector3f(1, 2, 0), out)) << "w = -z = 0";
    EXPECT_TRUE(Near(Vector3f(0, 0, 0), out));
    // One unit in front of the camera w is 1, so the division is possible.
    EXPECT_TRUE(MultiplyPointProjective(projection, Vector3f(0, 0, -1), out));
}

TEST(CameraUtilTest, ThePlanesOfTheIdentityAreTheFacesOfTheUnitCubePointingInward)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    Plane planes[6];
    // The caller provides room for six planes, filled in pairs along x, y and z. A point is inside
    // where normal * point + distance is not negative: the first plane gives x + 1 >= 0, which is
    // the face at x = -1.
    ExtractProjectionPlanes(identity, planes);
    const Vector3f normals[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(Near(normals[i], planes[i].normal)) << "plane " << i;
        EXPECT_FLOAT_EQ(1.0f, planes[i].distance) << "plane " << i << " lies one unit from the origin";
    }
}

// A camera at (1, 2, 10) looking down -z (the camera-to-world matrix is a
// translation; the view is its inverse).
struct CameraMatrices
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
};

CameraMatrices MakeCamera(bool orthographic)
{
    CameraMatrices m;
    m.cameraToWorld.SetTranslate(Vector3f(1, 2, 10));
    Matrix4x4f view;
    // Negating the position gives the inverse of the camera matrix only because the camera has no
    // rotation. Adding one would call for a real inverse here.
    view.SetTranslate(Vector3f(-1, -2, -10));
    Matrix4x4f projection;
    if (orthographic)
        projection.SetOrtho(-4, 4, -3, 3, 0.3f, 100.0f);
    else
        projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 100.0f);
    // The view stands on the right, so a point is first moved into camera space and then
    // projected. Swapping the factors would give another matrix.
    m.worldToClip = projection * view;
    // A perspective matrix does not have the last row (0, 0, 0, 1) of an affine one, so the full
    // inverse is needed.
    InvertMatrix4x4_Full(m.worldToClip, m.clipToWorld);
    return m;
}

TEST(CameraUtilTest, ProjectionAndUnprojectionRoundTrip)
{
    // The viewport does not start at 0, so a conversion that forgets its offset fails.
    const RectInt viewport(10, 20, 640, 480);
    for (bool orthographic : {false, true})
    {
        const CameraMatrices m = MakeCamera(orthographic);
        // All three points lie in front of the camera at z = 10, at distances 10, 6 and 30, which
        // is between the clip planes at 0.3 and 100.
        for (const Vector3f& point : {Vector3f(1, 2, 0), Vector3f(2.5f, 1, 4), Vector3f(-1, 3.5f, -20)})
        {
            Vector3f screen;
            ASSERT_TRUE(CameraProject(point, m.cameraToWorld, m.worldToClip, viewport, screen));
            EXPECT_NEAR(10.0f - point.z, screen.z, 1e-4f) << "z is the distance in front of the camera";
            Vector3f back;
            // The screen point goes back in unchanged, so unprojecting must read its z as a
            // distance in front of the camera, just as projecting wrote it.
            ASSERT_TRUE(CameraUnproject(screen, m.cameraToWorld, m.clipToWorld, viewport, back));
            EXPECT_TRUE(Near(point, back, 1e-3f))
                << (orthographic ? "orthographic " : "perspective ") << point.x << " " << point.y << " " << point.z;
        }
        Vector3f centre;
        ASSERT_TRUE(CameraProject(Vector3f(1, 2, 0), m.cameraToWorld, m.worldToClip, viewport, centre));
        // The centre is the offset plus half the size: 10 + 640 / 2 = 330 and 20 + 480 / 2 = 260.
        EXPECT_NEAR(330.0f, centre.x, 1e-3f) << "the point ahead lands in the viewport's centre";
        EXPECT_NEAR(260.0f, centre.y, 1e-3f);
    }
}

TEST(CameraUtilTest, UnprojectingTheCentreOfAnOrthographicCameraLandsExactlyAtTheDistance)
{
    const CameraMatrices m = MakeCamera(true);
    Vector3f world;
    // The pixel is the viewport's centre, so x and y are the camera's own 1 and 2. A distance of 5
    // down -z from 10 gives z = 5.
    ASSERT_TRUE(
        CameraUnproject(Vector3f(330, 260, 5), m.cameraToWorld, m.clipToWorld, RectInt(10, 20, 640, 480), world));
    EXPECT_TRUE(Near(Vector3f(1, 2, 5), world, 1e-4f));
}

TEST(CameraUtilTest, DeviceMatricesComeBackAfterTheScope)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    Matrix4x4f world, view, projection;
    // The three matrices all differ, so restoring one in the place of another would show.
    world.SetTranslate(Vector3f(1, 0, 0));
    view.SetTranslate(Vector3f(0, 2, 0));
    projection.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    {
        // The matrices are saved when this object is made and put back when the block ends, so it
        // must be declared before anything in the block changes them.
        DeviceMatricesState saved;
        LoadPixelMatrix(Rectf(0, 0, 320, 480), true, false);
        Matrix4x4f expected;
        // The pixel matrix maps one unit to one pixel of the 320 by 480 rectangle, with depth from
        // -1 to 100. It also replaces the view with the identity.
        expected.SetOrtho(0, 320, 0, 480, -1, 100);
        EXPECT_TRUE(CompareApproximately(expected, device.GetProjectionMatrix()));
        Matrix4x4f identity;
        identity.SetIdentity();
        EXPECT_TRUE(CompareApproximately(identity, device.GetViewMatrix()));
    }
    EXPECT_TRUE(CompareApproximately(world, device.GetWorldMatrix()));
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix()));
    EXPECT_TRUE(CompareApproximately(projection, device.GetProjectionMatrix()));
    // The device is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}

} // namespace
} // namespace MirelTest
