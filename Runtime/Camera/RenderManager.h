#pragma once

// The global manager that knows every enabled camera and renders them once a
// frame. It keeps the window rectangle, the pixel rectangle of the camera
// being rendered and the renderables that draw at a render queue.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <map>

namespace Mirel
{

// An extra drawer that the render loop calls when it reaches its queue.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable() = 0;
};

class RenderManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(RenderManager, GlobalGameManager, kRenderManagerClassID)
    MIREL_DECLARE_TRANSFER()

    RenderManager(BaseAllocator* allocator, ObjectCreationMode mode);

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
    Rectf m_WindowRect;
    Rectf m_CaptureRect;
    RectInt m_CurrentCameraRect;
    Renderables m_Renderables;
};

// The manager of slot 6, or null.
RenderManager* GetRenderManagerPtr();
RenderManager& GetRenderManager();

} // namespace Mirel
