#pragma once

// The camera math that the camera, culling, the light choice, the GUI and
// image filters share: projecting points between world space and pixels,
// frustum planes from a matrix, pixel rectangles, pixel-exact orthographic
// matrices, and saving the device's matrices around drawing that changes them.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

namespace Mirel
{

// World, view, projection: the device's three matrices.
struct DeviceMatrices
{
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    RectInt() {}
    RectInt(int32_t inX, int32_t inY, int32_t inWidth, int32_t inHeight)
        : x(inX)
        , y(inY)
        , width(inWidth)
        , height(inHeight)
    {
    }
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

void SaveDeviceMatrices(DeviceMatrices& out);
// View first: loading it resets the world matrix.
void RestoreDeviceMatrices(const DeviceMatrices& matrices);

// Saves the device's matrices and puts them back when it goes out of scope.
class DeviceMatricesState
{
public:
    DeviceMatricesState() { SaveDeviceMatrices(m_Matrices); }
    ~DeviceMatricesState() { RestoreDeviceMatrices(m_Matrices); }
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    DeviceMatrices m_Matrices;
};

// (x, y, z, 1) times the matrix, divided by w; a w of magnitude 1e-7 or less
// gives (0, 0, 0) and false.
bool MultiplyPointProjective(const Matrix4x4f& matrix, const Vector3f& point, Vector3f& out);

// Left, right, bottom, top, near, far, normals pointing inward and
// normalised so that distances are in world units.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// Screen x and y in viewport pixels, z the distance in front of the camera.
bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& outScreen);
// The world point under a screen point (z: distance in front of the camera).
bool CameraUnproject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& outWorld);

// Position rounded to nearest, size truncated after adding 0.5.
RectInt RoundToRectInt(const Rectf& rect);
// Between top-left and bottom-left origin. Nothing while a render texture is
// the target or when the device follows GL conventions unflipped, which
// always holds on the OpenGL ES device.
RectInt FlipScreenRectIfNeeded(const RectInt& rect);
// Whether a render texture is the render target; the render textures set it
// (through the graphics installation's hooks).
void SetRenderTextureActiveForFlip(bool active);

void SetGLViewport(const Rectf& rect);
void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, bool setViewIdentity, bool flipYOffset);
void LoadOrtho01(float zNear, float zFar, bool noHalfTexel);

} // namespace Mirel
