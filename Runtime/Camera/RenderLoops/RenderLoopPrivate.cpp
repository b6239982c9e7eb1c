/*
 * Turns one camera's visible nodes into draw records, one per material slot, and draws them in two
 * runs of the vertex-lit loop with the skybox in between. DoRenderLoop first copies the camera's
 * view into the RenderLoop, then fills its two lists, and sets the queue range before each run
 * because the vertex-lit loop reads it from there. The records hold raw pointers into the visible
 * list, so the nodes must stay alive through the call.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitLoop.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

namespace
{

} // namespace

bool IsRenderLoopActive()
{
    return gRenderingState->renderLoopActive;
}

// The flag is kept even without a device; with one, the device is told too.
void SetRenderLoopActive(bool active)
{
    gRenderingState->renderLoopActive = active;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetInsideObjectLoop(active);
}

RenderLoop::RenderLoop()
    : m_Camera(nullptr)
    , m_CameraPosition(0.0f, 0.0f, 0.0f)
    , m_Orthographic(false)
    , m_QueueStart(0)
    , m_QueueEnd(kQueueLastOpaque + 1)
    , m_VertexLit(new VertexLitLoop(*this))
{
    m_WorldToCamera.SetIdentity();
}

// Defined here, where VertexLitLoop is a complete type, because the unique_ptr member has to
// delete it.
RenderLoop::~RenderLoop() = default;

void DoRenderLoop(Camera& camera, RenderLoop& loop, int renderingPath, const VisibleNodes& visibleList)
{
    loop.m_Camera = &camera;
    loop.m_WorldToCamera = camera.GetWorldToCameraMatrix();
    Transform* transform = camera.QueryComponent<Transform>();
    loop.m_CameraPosition = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    loop.m_Orthographic = camera.GetOrthographic();
    loop.m_Opaque.clear();
    loop.m_Transparent.clear();

    // Renderers of one look share their material: resolve it once a run.
    int lastMaterialID = 0;
    Material* lastMaterial = nullptr;
    Shader* lastShader = nullptr;
    int lastQueue = 0;
    for (VisibleNode* visible : visibleList)
    {
        if (!visible || !visible->node || !visible->node->renderer)
            continue;
        BaseRenderer& renderer = *visible->node->renderer;
        const Vector3f& centre = visible->node->worldBounds.m_Center;
        // With a perspective camera, centres at distances 3 and 5 give -9 and -25, so the nearer
        // one has the larger key without a square root.
        const float sortKey = loop.m_Orthographic ? loop.m_WorldToCamera.MultiplyPoint3(centre).z
                                                  : -SqrMagnitude(centre - loop.m_CameraPosition);
        const int staticBatchIndex = renderer.GetStaticBatchIndex();
        const int materialCount = renderer.GetMaterialCount();
        for (int slot = 0; slot < materialCount; ++slot)
        {
            const PPtr<Material> reference = renderer.GetMaterial(slot);
            // An empty reference has ID 0, which is also the starting value of lastMaterialID.
            // Without the first test it would match before anything was resolved and store null
            // pointers.
            if (reference.GetInstanceID() == 0 || reference.GetInstanceID() != lastMaterialID)
            {
                Material* material = reference;
                if (!material)
                    material = Material::GetInternalFallback();
                if (!material)
                    continue;
                // The queue is the shader's once the properties are built; a
                // material drawn for the first time must not land in the
                // wrong list.
                material->GetProperties();
                lastMaterialID = reference.GetInstanceID();
                lastMaterial = material;
                lastShader = material->GetShader();
                lastQueue = material->GetRenderQueue();
            }
            RenderObject object;
            object.material = lastMaterial;
            object.shader = lastShader;
            object.visibleNode = visible;
            object.queue = lastQueue;
            object.subsetIndex = renderer.GetSubsetIndex(slot);
            object.materialIndex = slot;
            object.staticBatchIndex = staticBatchIndex;
            object.sortKey = sortKey;
            (lastQueue <= kQueueLastOpaque ? loop.m_Opaque : loop.m_Transparent).push_back(object);
        }
    }

    loop.m_QueueStart = 0;
    loop.m_QueueEnd = kQueueLastOpaque + 1;
    loop.m_VertexLit->Run(loop.m_Opaque, true);
    camera.RenderSkybox();
    // A queue of 2500 went to the opaque list and 2501 is the first one here, so a renderable's
    // key falls in one range only and the two runs do not draw it twice.
    loop.m_QueueStart = kQueueLastOpaque + 1;
    loop.m_QueueEnd = kQueueEnd;
    if (renderingPath != 0)
    {
        ErrorString("Forward rendering loop should never happen on this platform!");
        return;
    }
    loop.m_VertexLit->Run(loop.m_Transparent, false);
}

} // namespace Mirel
