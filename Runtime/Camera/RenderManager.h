#pragma once

// The global manager that knows every enabled camera and renders them once a
// frame. It keeps the window rectangle, the pixel rectangle of the camera
// being rendered and the renderables that draw at a render queue.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Utilities/ListNode.h"

#include <map>
#include <vector>

namespace Mirel
{

// An extra drawer that the render loop calls when it reaches its queue.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable() = 0;
};

class Camera;

class RenderManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(RenderManager, GlobalGameManager, kRenderManagerClassID)
    MIREL_DECLARE_TRANSFER()

    RenderManager(BaseAllocator* allocator, ObjectCreationMode mode);

    // What the cameras read of the frame; the player sets it before rendering.
    struct FrameInfo
    {
        int frame = 0;
        float time = 0.0f;
        float inverseDeltaTime = 0.0f;
    };
    void SetFrameInfo(const FrameInfo& info) { m_FrameInfo = info; }
    const FrameInfo& GetFrameInfo() const { return m_FrameInfo; }

    // A camera joins when it is enabled and active. While a list is being
    // rendered the change waits until the walk ends.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // Render-texture cameras, then screen cameras, each by ascending depth.
    void RenderOffscreenCameras();
    void RenderCameras();
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    // Instance IDs, in render order.
    const std::vector<int>& GetCameras() const { return m_Cameras; }
    const std::vector<int>& GetOffscreenCameras() const { return m_OffscreenCameras; }

    // Script components with an OnRenderObject method link themselves here;
    // the scripting bridge installs the call.
    typedef void (*RenderObjectCallback)(Object& behaviour);
    static void SetRenderObjectCallback(RenderObjectCallback callback);
    List<Object>& GetOnRenderObjectBehaviours() { return m_OnRenderObjectBehaviours; }
    void InvokeOnRenderObjectCallbacks();

    // captureRect null: the window rectangle again.
    void SetWindowRect(const Rectf& rect, const Rectf* captureRect = nullptr);
    // x and y are always 0.
    Rectf GetWindowRect() const { return Rectf(0.0f, 0.0f, m_WindowRect.width, m_WindowRect.height); }
    const Rectf& GetCaptureRect() const { return m_CaptureRect; }
    const RectInt& GetCurrentViewPort() const { return m_CurrentCameraRect; }
    void SetCurrentViewPort(const RectInt& rect) { m_CurrentCameraRect = rect; }

    // After any renderables of the same queue.
    void AddRenderable(Renderable* renderable, int queue);
    void RemoveRenderable(Renderable* renderable);
    typedef std::multimap<int, Renderable*> Renderables;
    const Renderables& GetRenderables() const { return m_Renderables; }

private:
    void RenderCameraList(std::vector<int>& cameras);
    void ApplyPendingCameraChanges();

    Camera* m_CurrentCamera;
    std::vector<int> m_Cameras;
    std::vector<int> m_OffscreenCameras;
    std::vector<int> m_CamerasToAdd;
    std::vector<int> m_CamerasToRemove;
    bool m_InsideRenderLoop;
    FrameInfo m_FrameInfo;
    List<Object> m_OnRenderObjectBehaviours;
    Rectf m_WindowRect;
    Rectf m_CaptureRect;
    RectInt m_CurrentCameraRect;
    Renderables m_Renderables;
};

// The manager of slot 6, or null.
RenderManager* GetRenderManagerPtr();
RenderManager& GetRenderManager();

} // namespace Mirel
