/*
 * Turns a game object's transform and the camera's settings into matrices, a list of visible nodes
 * and finally a drawn picture. The matrices are cached behind dirty flags, which the transform
 * callback and the setters raise and the getters clear on demand. In each frame Cull must run
 * before Render, because Render draws the node list that Cull filled. Render picks the target,
 * runs the render loop between the script messages, then adds flares, image filters and the GUI
 * layer. Scripts run in the middle of both steps and may disable the camera, so its enabled state
 * is checked again after them.
 */
#include "Runtime/Camera/Camera.h"

#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Shaders/GrabPass.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

// The cast relies on the handler being registered for the Camera class ID alone, in
// InitializeClass.
void TransformChangedCallback(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// The target texture's size when it is a texture, else the window's.
Vector2f TargetSize(PPtr<RenderTexture> target)
{
    // The ID is resolved on each call, so a target that no longer exists falls back to the window,
    // and to 128 by 128 without a render manager.
    if (Texture* texture = ObjectCast<Texture>(Object::LookupInstanceID(target.GetInstanceID())))
        return Vector2f(float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
    return Vector2f(window.width, window.height);
}

} // namespace

void Camera::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, TransformChangedCallback, 0);
}

Camera::Camera(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_Aspect(1.0f)
    , m_RenderLoop(new RenderLoop())
{
    m_Enabled = true;
    m_VisibleNodes.reserve(200);
    // Reset gives the serialized fields and the dirty flags their first values; the initializer
    // list leaves them unset. The culling mask is set in that list instead, so a later Reset keeps
    // the user's mask.
    Reset();
}

Camera::~Camera()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    // A camera destroyed before its flare layer leaves the fade table too.
    if (FlareManager* flares = GetFlareManagerIfExists())
        flares->RemoveCamera(*this);
    ClearIntermediateRenderers(m_IntermediateRenderers);
    // The culler is created by the first GetCuller call, so a camera that never culled has none to
    // flush.
    if (m_Culler)
        m_Culler->Flush();
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 100.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetTexture = PPtr<RenderTexture>();
    // Every cached matrix depends on something changed above or has never been computed, so all of
    // them are marked stale.
    SetAllDirty();
}

// The quoted strings are the stored field names, some of which differ from the member names;
// changing one would lose that value in existing data. Velocity, aspect and the matrices are not
// stored because they are worked out again at run time.
template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The bool before this takes less room than the float that follows, so the stream is brought
    // back to its alignment first.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
}
MIREL_IMPLEMENT_TRANSFER(Camera)

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Limits the path to the range -1 to 2: 5 becomes 2 and -7 becomes -1.
    m_RenderingPath = std::min(m_RenderingPath, 2);
    if (m_RenderingPath < 0)
        m_RenderingPath = -1;
    // A perspective projection needs a near plane in front of the eye, while an orthographic one
    // may have it at or behind the camera.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is corrected because it builds on it. With near 0.3 and far 0.2,
    // far becomes 0.31.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeObject(int mode)
{
    Behaviour::AwakeObject(mode);
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        // A changed depth or target texture re-sorts the camera.
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    }
    SetAllDirty();
    ResetAspect();
    // Converts stored values outside the enum. 16640 is 16384 + 256 and maps to solid colour like
    // 16384 alone, since a solid colour clear includes depth as well. Any other unknown value
    // falls back to the skybox.
    if (m_ClearFlags < 1 || m_ClearFlags > 4)
    {
        if (m_ClearFlags == 256)
            m_ClearFlags = kClearDepthOnly;
        else if (m_ClearFlags == 16384 || m_ClearFlags == 16640)
            m_ClearFlags = kClearSolidColor;
        else if (m_ClearFlags == 0)
            m_ClearFlags = kClearNothing;
        else
            m_ClearFlags = kClearSkybox;
    }
}

// Starts velocity tracking afresh: without taking the current position here, the first render
// after enabling would count all movement made while disabled as one frame's motion.
void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    ResetAspect();
    if (Transform* transform = QueryComponent<Transform>())
        m_LastPosition = transform->GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager()
{
    if (m_Culler)
        m_Culler->Flush();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// The projection does not depend on the transform, so its flag stays as it is; the combined matrix
// does and must be marked too.
void Camera::TransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

Culler& Camera::GetCuller()
{
    if (!m_Culler)
        m_Culler.reset(new Culler());
    return *m_Culler;
}

// The transform's forward axis is +z but camera space looks down -z, so z is negated after the
// move into local space: a point 5 units ahead ends at z = -5. The transform's scale is left out,
// and without a transform the camera sits at the origin.
const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_DirtyWorldToCamera)
    {
        Matrix4x4f worldToLocal;
        worldToLocal.SetIdentity();
        if (Transform* transform = QueryComponent<Transform>())
            worldToLocal = transform->GetWorldToLocalMatrixNoScale();
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        m_WorldToCameraMatrix = flip * worldToLocal;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

// The near plane is a parameter so that a caller can get a projection with another one without
// touching the cached matrix. The orthographic size is half the view height: size 100 with aspect
// 1.5 spans -150 to 150 across and -100 to 100 upward.
void Camera::CalculateProjectionMatrix(float zNear, Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, zNear, m_FarClip);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, zNear, m_FarClip);
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjection)
    {
        CalculateProjectionMatrix(m_NearClip, m_ProjectionMatrix);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

// Both inputs are fetched through their getters, so stale ones are rebuilt first. This flag must
// be raised whenever either input's flag is, or the old product would be returned.
const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    if (m_DirtyWorldToClip)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
        m_WorldToClipMatrix = projection * worldToCamera;
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetClipToWorldMatrix(Matrix4x4f& out)
{
    InvertMatrix4x4_Full(GetWorldToClipMatrix(), out);
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f out;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix(), out);
    return out;
}

// Clamps the edges, not the size, so a viewport hanging over the border loses its outer part. On
// an 800 by 600 target, x 0.5 with width 1 gives edges 400 and 1200, cut to 800, so the width is
// 400. A viewport wholly outside would get a negative size, which the last step turns into 0.
Rectf Camera::GetScreenViewportRect() const
{
    const Vector2f size = TargetSize(m_TargetTexture);
    const Rectf& n = m_NormalizedViewPortRect;
    float x0 = n.x * size.x;
    float y0 = n.y * size.y;
    float x1 = x0 + n.width * size.x;
    float y1 = y0 + n.height * size.y;
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, size.x);
    y1 = std::min(y1, size.y);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTextureID ? ObjectCast<RenderTexture>(Object::LookupInstanceID(m_CurrentTargetTextureID))
                                    : nullptr;
}

Rectf Camera::GetTargetPixelRect() const
{
    // While image filters own the texture the camera draws into, that whole
    // texture is the camera's picture.
    RenderTexture* current = GetCurrentTargetTexture();
    // When the current texture is the camera's own target, its normalized viewport still applies,
    // so the two are told apart by ID.
    if (current && current->GetInstanceID() != m_TargetTexture.GetInstanceID())
        return Rectf(0.0f, 0.0f, float(current->GetDataWidth()), float(current->GetDataHeight()));
    return GetScreenViewportRect();
}

Rectf GetCameraOrWindowRect(const Camera* camera)
{
    if (camera)
        return camera->GetScreenViewportRect();
    RenderManager* manager = GetRenderManagerPtr();
    return manager ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
}

void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect();
    // A degenerate viewport keeps the last usable ratio: it is invalid to
    // render anyway, and a zero or infinite aspect would poison the matrices.
    if (rect.width > 0.0f && rect.height > 0.0f)
        m_Aspect = rect.width / rect.height;
    // Raised even when the ratio is kept, so the next getter rebuilds the projection and the
    // combined matrix.
    SetProjectionDirty();
}

// The setters store values unchecked, so this is where an unusable near plane, far plane, size or
// angle is stopped before drawing. A negative orthographic size or field of view passes; only
// values close to zero are refused, as they would collapse the projection.
bool Camera::IsValidToRender() const
{
    const Rectf& n = m_NormalizedViewPortRect;
    if (n.width <= 1.0e-5f || n.height <= 1.0e-5f)
        return false;
    if (n.x > 1.0f || n.x + n.width < 0.0f || n.y > 1.0f || n.y + n.height < 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1.0e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1.0e-6f;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* valid)
{
    Vector3f screen;
    // The viewport is rounded to whole pixels here, as SetupRender does for drawing.
    const bool ok = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(),
                                  RoundToRectInt(GetScreenViewportRect()), screen);
    if (valid)
        *valid = ok;
    return screen;
}

// Goes through screen pixels and divides by the viewport, so the viewport must not be empty. With
// a viewport starting at x 400 and 400 wide, screen x 600 becomes 0.5. The z value stays a
// distance and is not normalized.
Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    const Vector3f screen = WorldToScreenPoint(point);
    const Rectf rect = GetScreenViewportRect();
    return Vector3f((screen.x - rect.x) / rect.width, (screen.y - rect.y) / rect.height, screen.z);
}

// Unprojects the same pixel at two depths, the near plane and one unit beyond, and takes the line
// between them. This serves perspective and orthographic cameras alike. The z of the given point
// is ignored.
void Camera::ScreenPointToRay(const Vector3f& screenPoint, Vector3f& origin, Vector3f& direction)
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    const RectInt viewport = RoundToRectInt(GetScreenViewportRect());
    Vector3f nearPoint, farPoint;
    const bool nearOk = CameraUnproject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip), cameraToWorld, clipToWorld,
                                        viewport, nearPoint);
    const bool farOk = CameraUnproject(Vector3f(screenPoint.x, screenPoint.y, m_NearClip + 1.0f), cameraToWorld,
                                       clipToWorld, viewport, farPoint);
    // Without two usable points the ray starts at the camera and points along world +z, so the
    // outputs are set in either case.
    if (!nearOk || !farOk)
    {
        origin = cameraToWorld.GetPosition();
        direction = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    origin = nearPoint;
    direction = Normalize(farPoint - nearPoint);
}

PPtr<Material> Camera::GetSkyboxMaterial() const
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings ? settings->GetSkyboxMaterial() : PPtr<Material>();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kClearSkybox)
        return;
    // The namespace is needed to reach the free function, because the member of the same name
    // hides it.
    if (Material* material = GetSkyboxMaterial())
        Mirel::RenderSkybox(material, *this);
}

bool Camera::HasSkyboxMaterial() const
{
    return Object::LookupInstanceID(GetSkyboxMaterial().GetInstanceID()) != nullptr;
}

// Fills the node list for the Render that follows. The list is emptied before the validity check,
// so a camera that cannot render does not keep nodes from an earlier frame.
void Camera::Cull(int frame)
{
    m_VisibleNodes.clear();
    if (!IsValidToRender())
        return;
    SetRenderingActive(true);
    MessageData data;
    SendMessageAny(kOnPreCull, data);
    // The OnPreCull handlers have just run and may have disabled the camera. Position and matrix
    // are read after them, so a camera moved by a script is culled from its new place.
    if (IsActive() && GetEnabled())
    {
        Vector3f position(0.0f, 0.0f, 0.0f);
        if (Transform* transform = QueryComponent<Transform>())
            position = transform->GetPosition();
        GetCuller().Cull(position, GetWorldToClipMatrix(), m_CullingMask.m_Bits, &m_IntermediateRenderers,
                         m_VisibleNodes, true, frame);
    }
    SetRenderingActive(false);
}

void Camera::Render(int renderFlags)
{
    if (!IsValidToRender())
        return;
    // A target texture that cannot be made (its failure is reported by the
    // texture) leaves the camera without a target: it draws nothing rather
    // than drawing onto the screen in its place.
    if (RenderTexture* target = ObjectCast<RenderTexture>(Object::LookupInstanceID(m_TargetTexture.GetInstanceID())))
    {
        // Done before rendering is marked active, so this early return leaves nothing to undo.
        if (RenderTexture::IsEnabled() && !target->IsCreated() && !target->Create())
            return;
    }
    SetRenderingActive(true);
    RenderManager* manager = GetRenderManagerPtr();
    if (Transform* transform = QueryComponent<Transform>())
    {
        const Vector3f position = transform->GetPosition();
        const float inverseDelta = manager ? manager->GetFrameInfo().inverseDeltaTime : 0.0f;
        // Movement since the last render times the inverse frame time: 0.5 units in 0.02 seconds
        // is 0.5 * 50 = 25 units per second. Without a render manager the velocity is zero.
        m_Velocity = (position - m_LastPosition) * inverseDelta;
        m_LastPosition = position;
    }
    if (manager)
        manager->SetCurrentCamera(this);
    // Must come before DoRender, which asks for the target rectangle that depends on the texture
    // chosen here. Adding 4 makes every render prepare the image filters.
    SetupRender(renderFlags | 4);
    DoRender();
    // A script's OnPostRender may have disabled the camera: then nothing
    // more is drawn for it this frame.
    if (GetEnabled() && manager)
    {
        if (FlareLayer* flares = QueryComponent<FlareLayer>())
        {
            if (flares->GetEnabled())
                GetFlareManager().RenderFlares();
        }
        // The callbacks and flares come before the grab and the filters, so what they draw is part
        // of the picture the filters work on.
        manager->InvokeOnRenderObjectCallbacks();
        GrabScreenForImageEffects(m_ImageFilters.GetSourceTexture());
        m_ImageFilters.DoImageFilters(
            ObjectCast<RenderTexture>(Object::LookupInstanceID(m_TargetTexture.GetInstanceID())));
    }
    // A camera that stopped half way gives the filters' texture back unused.
    m_ImageFilters.ReleaseSourceTexture();
    // From here on the camera's picture is its own target texture (the
    // screen without one): the GUI layer draws over it.
    m_CurrentTargetTextureID = m_TargetTexture.GetInstanceID();
    // The GUI layer draws over everything, when the camera has an enabled one.
    if (GetEnabled())
    {
        if (GUILayer* layer = QueryComponent<GUILayer>())
        {
            if (layer->GetEnabled())
                layer->RenderGUILayer();
        }
    }
    SetRenderingActive(false);
    // Intermediate renderers serve a single frame: they were handed to the culler in Cull and are
    // dropped once drawn.
    ClearIntermediateRenderers(m_IntermediateRenderers);
    // Grab textures live for one render: named ones are grabbed afresh by
    // the next camera.
    ShaderLab::ReleaseGrabTextures();
}

void Camera::SetupRender(int flags)
{
    RenderManager* manager = GetRenderManagerPtr();
    const RectInt cameraRect = RoundToRectInt(GetScreenViewportRect());
    if (manager)
        manager->SetCurrentViewPort(cameraRect);
    GfxDevice& device = GetGfxDevice();
    // Prepare comes first because the choice of target below asks the filters for their source
    // texture.
    if (flags & 4)
        m_ImageFilters.Prepare();
    // The order sets the priority. A camera that keeps the screen's contents draws there even with
    // filters, and its pixels are copied to them afterwards; otherwise the filters' texture comes
    // before the camera's own target.
    if (RendersDirectlyToScreen())
        m_CurrentTargetTextureID = 0;
    else if (RenderTexture* filterTexture = m_ImageFilters.GetSourceTexture())
        m_CurrentTargetTextureID = filterTexture->GetInstanceID();
    else
        m_CurrentTargetTextureID = m_TargetTexture.GetInstanceID();
    // Without this bit the active target and the viewport stay as the caller left them; matrices
    // and shader values are set either way.
    if (flags & 2)
    {
        RenderTexture* target = GetCurrentTargetTexture();
        RectInt viewport = cameraRect;
        if (target == nullptr)
            RenderTexture::SetActive(nullptr, -1);
        else
        {
            // Nothing sets a camera's cube face: a cube-map target gets face 0.
            RenderTexture::SetActive(target, target->GetIsCubemap() ? 0 : -1);
            viewport = RoundToRectInt(GetTargetPixelRect());
        }
        viewport = FlipScreenRectIfNeeded(viewport);
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

// Such a camera builds on the picture already on the screen, which a separate filter texture would
// not contain.
bool Camera::RendersDirectlyToScreen() const
{
    return m_TargetTexture.GetInstanceID() == 0 && (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing);
}

// Does nothing for other cameras, since they have drawn into the filter texture from the start.
void Camera::GrabScreenForImageEffects(RenderTexture* filterTexture)
{
    if (filterTexture == nullptr || !RendersDirectlyToScreen())
        return;
    const RectInt rect = RoundToRectInt(GetScreenViewportRect());
    filterTexture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
}

// The clear comes after the OnPreRender message, so clear flags, colour or skybox changed by a
// script there count in this frame. OnPostRender is sent once the loop has finished, and Render
// checks the enabled state again after it.
void Camera::DoRender()
{
    if (!IsValidToRender())
        return;
    MessageData data;
    SendMessageAny(kOnPreRender, data);
    ClearCamera(int(m_ClearFlags), GetTargetPixelRect(), m_BackGroundColor, HasSkyboxMaterial());
    DoRenderLoop(*this, *m_RenderLoop, GetRenderingPath(), m_VisibleNodes);
    GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
    SendMessageAny(kOnPostRender, data);
}

void Camera::ClearCamera(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool skyboxWillDraw)
{
    if (clearFlags == kClearNothing)
        return;
    int mask = kGfxClearAll;
    // A skybox that will draw supplies the colour itself, so only depth and stencil are cleared.
    // Without a skybox material the colour must be cleared too, and the background colour shows
    // instead.
    if (clearFlags == kClearDepthOnly || (clearFlags == kClearSkybox && skyboxWillDraw))
        mask = kGfxClearDepth | kGfxClearStencil;
    const RectInt scissor = FlipScreenRectIfNeeded(RoundToRectInt(rect));
    GfxDevice& device = GetGfxDevice();
    // The scissor limits the clear to the camera's rectangle, so other cameras' parts of the
    // target survive. It is switched off again so that later drawing is not cut.
    device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
    device.Clear(mask, color, 1.0f, 0);
    device.DisableScissor();
}

void Camera::SetCameraShaderProps()
{
    Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    SetBuiltinVector("_WorldSpaceCameraPos", Vector4f(position, 0.0f));
    if (transform)
    {
        // These two use the transform directly, without the z flip of the device's view matrix, so
        // forward is +z in them. Without a transform they keep their earlier values.
        SetBuiltinMatrix("_WorldToCamera", transform->GetWorldToLocalMatrixNoScale());
        SetBuiltinMatrix("_CameraToWorld", transform->GetLocalToWorldMatrixNoScale());
        // The camera's rotation mirrored in y, for reflective shaders.
        Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
        // Dropping the position leaves a pure rotation; the mirror is multiplied on the right, so
        // y is negated before the rotation applies.
        rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        Matrix4x4f mirror;
        mirror.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        const int reflection = GetPropertyID("_Reflection");
        if (ShaderLab::PropertySheet* sheet = ShaderLab::GetGlobalProperties())
            sheet->SetMatrix(reflection, rotation * mirror);
    }
    RenderManager* manager = GetRenderManagerPtr();
    const float t = manager ? manager->GetFrameInfo().time : 0.0f;
    // The same time at several speeds: at 40 seconds the components are 2, 40, 80 and 120.
    SetBuiltinVector("_Time", Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    SetBuiltinVector("_SinTime", Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVector("_CosTime", Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Wrapping at pi keeps the values small however long the program runs.
    SetBuiltinVector("_PiTime", Vector4f(std::fmod(t, kPI), std::fmod(2.0f * t, kPI), std::fmod(3.0f * t, kPI),
                                         std::fmod(4.0f * t, kPI)));
    const float flip = GetGfxDevice().IsProjectionFlipped() ? -1.0f : 1.0f;
    SetBuiltinVector("_ProjectionParams", Vector4f(flip, m_NearClip, m_FarClip, 1.0f / m_FarClip));
    const Rectf rect = GetScreenViewportRect();
    // The last two components hold one plus the size of a pixel: a width of 800 gives 1.00125.
    SetBuiltinVector("_ScreenParams",
                     Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));
    const float ratio = m_FarClip / m_NearClip;
    // Factors for turning a depth value d from 0 to 1 into a distance. With near 1 and far 100
    // they are -99, 100, -0.99 and 1. Then 1 / (-99d + 100) runs from 0.01 to 1 as a fraction of
    // the far plane, and 1 / (-0.99d + 1) runs from 1 to 100 in units.
    SetBuiltinVector("_ZBufferParams", Vector4f(1.0f - ratio, ratio, (1.0f - ratio) / m_FarClip, ratio / m_FarClip));
}

// A new viewport can change the width to height ratio, so the aspect is worked out again, which
// also marks the projection stale.
void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    ResetAspect();
}

// Stored as given; the limits in CheckConsistency are not applied here, and IsValidToRender
// decides later whether the camera can draw with it.
void Camera::SetNear(float zNear)
{
    m_NearClip = zNear;
    SetProjectionDirty();
}

void Camera::SetFar(float zFar)
{
    m_FarClip = zFar;
    SetProjectionDirty();
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    SetProjectionDirty();
}

// Depth has no part in the matrices, so no dirty flag is raised.
void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The lists are ordered by depth: re-sort an added camera.
    if (IsAddedToManager())
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
}

} // namespace Mirel
