#pragma once

// The component that looks at the scene from its game object's transform.
// While it is enabled and its game object active it is in one of the render
// manager's lists, which culls and renders it once per frame.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/BitField.h"

#include <memory>

namespace Mirel
{

class RenderTexture;
template <>
struct PPtrClassName<RenderTexture>
{
    static const char* Get() { return "RenderTexture"; }
};
class Material;
class RenderLoop;

enum CameraClearFlags
{
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
};

class Camera : public Behaviour
{
    MIREL_DECLARE_OBJECT(Camera, Behaviour, kCameraClassID)
    MIREL_DECLARE_TRANSFER()

    Camera(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Camera() override;

    // Registers the transform change handler.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- matrices and rectangles ---
    // Looks down -z in camera space.
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    void CalculateProjectionMatrix(float zNear, Matrix4x4f& out) const;
    const Matrix4x4f& GetWorldToClipMatrix();
    void GetClipToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetCameraToWorldMatrix();
    // The normalized viewport in pixels of the target, clamped to it.
    Rectf GetScreenViewportRect() const;
    Rectf GetTargetPixelRect() const;
    void ResetAspect();
    float GetAspect() const { return m_Aspect; }
    bool IsValidToRender() const;
    // Always the vertex-lit loop on this platform.
    int GetRenderingPath() const { return 0; }

    // --- conversions ---
    // Pixels, z the distance in front of the camera; valid false (and the
    // origin) when the point lies on the camera plane.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* valid = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    // From the near plane through the screen point.
    void ScreenPointToRay(const Vector3f& screenPoint, Vector3f& origin, Vector3f& direction);

    // --- per frame ---
    void Cull(int frame);
    // renderFlags: 2 activates the target and sets the viewport.
    void Render(int renderFlags);
    // Clears the rectangle as the flags say (nothing for "don't clear").
    static void ClearCamera(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyboxWillDraw);
    PPtr<Material> GetSkyboxMaterial() const;
    // Draws the skybox when the camera clears with it and the render
    // settings have a skybox material; the render loop calls it between the
    // opaque and the transparent objects.
    void RenderSkybox();
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // Whether the skybox will draw: a skybox material that exists.
    bool HasSkyboxMaterial() const;
    const VisibleNodes& GetVisibleNodes() const { return m_VisibleNodes; }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    Culler& GetCuller();

    // --- fields ---
    int GetClearFlags() const { return int(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = uint32_t(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float zNear);
    void SetFar(float zFar);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    void TransformChanged();

    // No target texture and clear flags that keep what the screen holds.
    bool RendersDirectlyToScreen() const;
    // With image filters that own a texture (null: none) on a camera that
    // draws straight to the screen: copies the camera's pixels into it.
    void GrabScreenForImageEffects(RenderTexture* filterTexture);
    // The scripts' OnRenderImage filters of this camera's game object.
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // What this render draws into: null for the screen, the image filters'
    // texture, or the camera's own target texture; after the render (for
    // the GUI layer and until the next one) the camera's own target texture.
    RenderTexture* GetCurrentTargetTexture() const;

private:
    void SetupRender(int flags);
    void DoRender();
    void SetCameraShaderProps();
    void SetProjectionDirty() { m_DirtyProjection = m_DirtyWorldToClip = true; }
    void SetAllDirty() { m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true; }

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    int m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;

    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_Aspect;
    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    bool m_DirtyWorldToCamera;
    bool m_DirtyProjection;
    bool m_DirtyWorldToClip;
    std::unique_ptr<Culler> m_Culler;
    std::unique_ptr<RenderLoop> m_RenderLoop;
    VisibleNodes m_VisibleNodes;
    IntermediateRenderers m_IntermediateRenderers;
    ImageFilters m_ImageFilters;
    // Kept by instance ID: the texture may be destroyed between renders.
    int m_CurrentTargetTextureID = 0;
};

// The camera's pixel rectangle, or the window's without a camera.
Rectf GetCameraOrWindowRect(const Camera* camera);

} // namespace Mirel
