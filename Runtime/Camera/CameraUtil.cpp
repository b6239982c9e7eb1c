/*
 * Converts points between world space and window pixels, and loads the viewport, projection and
 * view that flat drawing needs. CameraProject and CameraUnproject both go through
 * MultiplyPointProjective and measure depth along the camera's negative z axis, so one undoes the
 * other. The viewport flip and the half-texel shift both read renderTextureActive from
 * gRenderingState, so that flag has to be right before a viewport or pixel matrix is loaded.
 * LoadOrtho01 also reads the device's current viewport, which therefore has to be set first.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Mirel
{

namespace
{

// (0.5, 0.5) pixels when the device samples at texel corners, y negated when
// the screen is the target; this device never needs it.
Vector3f HalfTexelOffset()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (!device || !device->UsesHalfTexelOffset())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(0.5f, gRenderingState->renderTextureActive ? 0.5f : -0.5f, 0.0f);
}

// Scales d along with the normal, so the plane itself stays put: (0, 0, 2, 6) becomes (0, 0, 1,
// 3). A zero normal gives an all-zero plane instead of a division by zero.
Plane NormalizedPlane(float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    return Plane(a * inverse, b * inverse, c * inverse, d * inverse);
}

} // namespace

void SaveDeviceMatrices(DeviceMatrices& out)
{
    GfxDevice& device = GetGfxDevice();
    out.world = device.GetWorldMatrix();
    out.view = device.GetViewMatrix();
    out.projection = device.GetProjectionMatrix();
}

void RestoreDeviceMatrices(const DeviceMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(matrices.view);
    device.SetWorldMatrix(matrices.world);
    device.SetProjectionMatrix(matrices.projection);
}

// The point is a column vector, with the translation in column 3. The results gather in locals
// first, so out may be the same object as p.
bool MultiplyPointProjective(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    // Only a w near zero is refused. A negative w passes, so a point behind a perspective camera
    // still returns true.
    if (std::fabs(w) <= 1.0e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float inverse = 1.0f / w;
    out = Vector3f(x * inverse, y * inverse, z * inverse);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    float r[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r[row][column] = m.Get(row, column);
    // A point is inside when -w <= x <= w, and likewise for y and z; row 3 plus row i gives the
    // lower bound, row 3 minus row i the upper. With the identity matrix the first two planes are
    // (1, 0, 0, 1) and (-1, 0, 0, 1), which is -1 <= x <= 1.
    for (int i = 0; i < 3; ++i)
    {
        planes[i * 2] = NormalizedPlane(r[3][0] + r[i][0], r[3][1] + r[i][1], r[3][2] + r[i][2], r[3][3] + r[i][3]);
        planes[i * 2 + 1] = NormalizedPlane(r[3][0] - r[i][0], r[3][1] - r[i][1], r[3][2] - r[i][2], r[3][3] - r[i][3]);
    }
}

bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& outScreen)
{
    Vector3f ndc;
    if (!MultiplyPointProjective(worldToClip, point, ndc))
    {
        outScreen = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f zAxis = cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    // Maps -1..1 onto the viewport: with x 100 and width 800, an ndc.x of 0.5 lands at 100 + 1.5 *
    // 800 * 0.5 = 700.
    outScreen.x = float(viewport.x) + (ndc.x + 1.0f) * float(viewport.width) * 0.5f;
    outScreen.y = float(viewport.y) + (ndc.y + 1.0f) * float(viewport.height) * 0.5f;
    // The camera looks down its negative z axis, hence the minus; a point behind it gets a
    // negative depth.
    outScreen.z = -Dot(zAxis, point - position);
    return true;
}

bool CameraUnproject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& outWorld)
{
    // The inverse of CameraProject's mapping, so the viewport's width and height must not be zero.
    // The depth 0.95 only picks some point on the pixel's line; the real depth is applied below.
    const Vector3f ndc((screen.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f,
                       (screen.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f, 0.95f);
    Vector3f p;
    if (!MultiplyPointProjective(clipToWorld, ndc, p))
    {
        outWorld = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f zAxis = cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    const float t = -Dot(zAxis, p - position);
    // The perspective branch divides by t, the depth of the picked point, so a depth near zero is
    // refused for both kinds of camera.
    if (std::fabs(t) < 1.0e-6f)
    {
        outWorld = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // An orthographic inverse keeps the bottom row (0, 0, 0, 1); any other row means perspective.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective scales the ray from the camera: with t 10 and screen.z 5 the result is halfway
    // to p. Orthographic lines are parallel, so p slides along the z axis instead: with t 10 and
    // screen.z 4 it moves 6 back towards the camera.
    if (perspective)
        outWorld = position + (p - position) * (screen.z / t);
    else
        outWorld = p + zAxis * (t - screen.z);
    return true;
}

namespace
{

// A float rounded or truncated to int32, held inside the type's range (NaN
// gives 0): a texture 2^31 - 1 wide is 2^31 as a float, which no int holds.
int32_t ClampToInt32(float value)
{
    // Written as a negated test so that NaN, which fails every ordering comparison, is caught here
    // and never reaches the cast.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : std::numeric_limits<int32_t>::min();
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

} // namespace

RectInt RoundToRectInt(const Rectf& rect)
{
    // floor keeps negative positions rounding to nearest: -1.7 gives -2, where truncation would
    // give -1. Size is rounded apart from position, so the far edge can shift: x 0.5 and width
    // 10.5 become 1 and 11, ending at 12 rather than 11.
    return RectInt(ClampToInt32(std::floor(rect.x + 0.5f)), ClampToInt32(std::floor(rect.y + 0.5f)),
                   ClampToInt32(rect.width + 0.5f), ClampToInt32(rect.height + 0.5f));
}

void SetRenderTextureActiveForFlip(bool active)
{
    gRenderingState->renderTextureActive = active;
}

RectInt FlipScreenRectIfNeeded(const RectInt& rect)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (gRenderingState->renderTextureActive || !device ||
        (device->UsesOpenGLTextureCoords() && !device->IsProjectionFlipped()))
        return rect;
    RenderManager* manager = GetRenderManagerPtr();
    const int screenHeight = manager ? int(manager->GetWindowRect().height) : 0;
    // Mirrors the rectangle within the window: at height 600, y 10 with height 100 becomes 490.
    // The sum is done in 64 bits because extreme rectangles would overflow an int32_t, and it is
    // clamped afterwards.
    const int64_t flippedY = int64_t(screenHeight) - rect.y - rect.height;
    const int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    return RectInt(rect.x, int32_t(flippedY < low ? low : flippedY > high ? high : flippedY), rect.width, rect.height);
}

void SetGLViewport(const Rectf& rect)
{
    const RectInt viewport = FlipScreenRectIfNeeded(RoundToRectInt(rect));
    GetGfxDevice().SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix)
{
    // The depth range -1 to 100 keeps geometry drawn at z 0 inside the clip volume.
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, bool setViewIdentity, bool flipYOffset)
{
    Matrix4x4f projection;
    SetOrthoFromRect(rect, projection);
    const Vector3f offset = HalfTexelOffset();
    const float offsetY = flipYOffset ? -offset.y : offset.y;
    // Subtracting offset times scale equals moving each vertex by -offset before projection. For a
    // rectangle 800 wide the scale is 2 / 800, so half a unit changes the translation by 0.00125.
    projection.Get(0, 3) -= offset.x * projection.Get(0, 0);
    projection.Get(1, 3) -= offsetY * projection.Get(1, 1);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    // Loading the view also resets the world matrix; without this flag the caller's view and world
    // stay in force.
    if (setViewIdentity)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadOrtho01(float zNear, float zFar, bool noHalfTexel)
{
    GfxDevice& device = GetGfxDevice();
    float ox = 0.0f;
    float oy = 0.0f;
    if (!noHalfTexel)
    {
        const Vector3f offset = HalfTexelOffset();
        int viewport[4];
        device.GetViewport(viewport);
        // The unit square spans the viewport, so a pixel offset is divided by its size: 0.5 of 800
        // pixels is 0.000625. An empty viewport leaves the offset at zero.
        if (viewport[2] > 0 && viewport[3] > 0)
        {
            ox = offset.x / float(viewport[2]);
            oy = offset.y / float(viewport[3]);
        }
    }
    Matrix4x4f projection;
    projection.SetOrtho(ox, ox + 1.0f, oy, oy + 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

} // namespace Mirel
