#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

namespace Mirel
{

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
}

void RenderManager::AddRenderable(Renderable* renderable, int queue)
{
    m_Renderables.insert(m_Renderables.upper_bound(queue), Renderables::value_type(queue, renderable));
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

} // namespace Mirel
