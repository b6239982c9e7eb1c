/*
 * Keeps two depth-ordered lists of cameras, one for the screen and one for render-texture targets,
 * and walks them to cull and render the enabled ones. Cameras are stored by instance ID and looked
 * up when needed, so an entry that no longer resolves is passed over. While a walk runs, AddCamera
 * and RemoveCamera leave both lists alone and note the change, which ApplyPendingCameraChanges
 * carries out afterwards. Renderables and render-object behaviours are kept here too, for the
 * render loop and the script callback.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

namespace
{

Camera* ResolveCamera(int instanceID)
{
    return ObjectCast<Camera>(Object::LookupInstanceID(instanceID));
}

void Erase(std::vector<int>& list, int instanceID)
{
    list.erase(std::remove(list.begin(), list.end(), instanceID), list.end());
}

bool RendersToTexture(const Camera& camera)
{
    Object* target = Object::LookupInstanceID(camera.GetTargetTexture().GetInstanceID());
    return target && Object::IsClassIDDerivedFromChecked(target->GetClassIDVirtual(), kRenderTextureClassID);
}

} // namespace

RenderManager* GetRenderManagerPtr()
{
    return static_cast<RenderManager*>(GetManagerPtrFromContext(kRenderManagerSlot));
}

RenderManager& GetRenderManager()
{
    return *GetRenderManagerPtr();
}

RenderManager::RenderManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_CurrentCamera(nullptr)
    , m_InsideRenderLoop(false)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CaptureRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CurrentCameraRect(0, 0, 128, 128)
{
}

template <class TransferFunction>
void RenderManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(RenderManager)

void RenderManager::SetWindowRect(const Rectf& rect, const Rectf* captureRect)
{
    m_WindowRect = rect;
    m_CaptureRect = captureRect ? *captureRect : rect;
    // Only screen cameras are told; those that render to a texture are left as they are.
    for (int instanceID : m_Cameras)
        if (Camera* camera = ResolveCamera(instanceID))
            camera->ResetAspect();
}

// A repeated call is allowed: the ID is taken out of every list first, then inserted by the
// current depth and target. During a walk the later of an add and a remove wins, since each
// cancels the other's pending entry.
void RenderManager::AddCamera(Camera* camera)
{
    const int id = camera->GetInstanceID();
    if (m_InsideRenderLoop)
    {
        Erase(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    Erase(m_Cameras, id);
    Erase(m_OffscreenCameras, id);
    std::vector<int>& list = RendersToTexture(*camera) ? m_OffscreenCameras : m_Cameras;
    std::vector<int>::iterator it = list.begin();
    for (; it != list.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        // Stops at the first greater depth, so equal depths keep the order of arrival: adding
        // depth 1 to 0, 1, 2 puts it just before the 2.
        if (other && other->GetDepth() > camera->GetDepth())
            break;
    }
    list.insert(it, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const int id = camera->GetInstanceID();
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    if (m_InsideRenderLoop)
        m_CamerasToRemove.push_back(id);
    else
    {
        Erase(m_Cameras, id);
        Erase(m_OffscreenCameras, id);
    }
    if (m_CurrentCamera == camera)
    {
        m_CurrentCamera = nullptr;
        // The next current camera is the first other screen camera, or null. The ID test matters
        // during a walk, when the removed camera is still in the list.
        for (int instanceID : m_Cameras)
            if (instanceID != id)
            {
                m_CurrentCamera = ResolveCamera(instanceID);
                break;
            }
    }
}

void RenderManager::RenderCameraList(std::vector<int>& cameras)
{
    m_InsideRenderLoop = true;
    // Additions wait in m_CamerasToAdd while the walk runs, so the list
    // keeps its size; it is walked by index all the same.
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        Camera* camera = ResolveCamera(cameras[i]);
        m_CurrentCamera = camera;
        if (!camera || !camera->GetEnabled())
            continue;
        camera->Cull(m_FrameInfo.frame);
        // OnPreCull may have disabled it.
        if (camera->GetEnabled())
            camera->Render(2);
    }
    m_InsideRenderLoop = false;
}

// Runs with m_InsideRenderLoop already false, otherwise AddCamera and RemoveCamera would queue the
// changes again. The pending lists are swapped into locals because those calls erase from the
// members.
void RenderManager::ApplyPendingCameraChanges()
{
    std::vector<int> toRemove;
    toRemove.swap(m_CamerasToRemove);
    for (int id : toRemove)
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
        else
        {
            Erase(m_Cameras, id);
            Erase(m_OffscreenCameras, id);
        }
    std::vector<int> toAdd;
    toAdd.swap(m_CamerasToAdd);
    for (int id : toAdd)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
}

void RenderManager::RenderOffscreenCameras()
{
    const RectInt saved = m_CurrentCameraRect;
    RenderCameraList(m_OffscreenCameras);
    m_CurrentCameraRect = saved;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras()
{
    RenderCameraList(m_Cameras);
    ApplyPendingCameraChanges();
}

void RenderManager::SetRenderObjectCallback(RenderObjectCallback callback)
{
    gGraphicsSeams.renderObjectCallback = callback;
    SeamRegistry::Note("SetRenderObjectCallback", callback);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectBehaviours.empty() || !gGraphicsSeams.renderObjectCallback)
        return;
    // Each member is put back before its call: a callback may add or remove members.
    List<Object> local;
    // A behaviour that links itself during the calls lands in the member list, not in local, so it
    // is first called next time and the loop ends.
    List<Object>::SwapLists(local, m_OnRenderObjectBehaviours);
    while (!local.empty())
    {
        ListNode<Object>& node = local.front();
        m_OnRenderObjectBehaviours.PushBack(node);
        gGraphicsSeams.renderObjectCallback(*node.GetData());
    }
}

void RenderManager::AddRenderable(Renderable* renderable, int queue)
{
    m_Renderables.insert(m_Renderables.upper_bound(queue), Renderables::value_type(queue, renderable));
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    // Erases every entry of the renderable, whatever its queue. Other iterators into a multimap
    // stay valid, which the vertex-lit loop needs when a renderable removes itself while being
    // drawn.
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

} // namespace Mirel
