#include "Runtime/Input/GUIManager.h"

#include <utility>

namespace Mirel
{

namespace
{
GUIManager* gGUIManager = nullptr;
} // namespace

void GUIManager::QueueInputEvent(GUIManager& manager, const InputEvent& event)
{
    if (event.type == InputEvent::kMouseMove)
    {
        manager.m_CurrentEvent = event;
        return;
    }
    if (event.type == InputEvent::kIgnore)
        return;
    manager.m_CurrentEvent = event;
    manager.m_QueuedEvents.push_back(event);
}

std::vector<InputEvent> GUIManager::TakeQueuedEvents()
{
    std::vector<InputEvent> events;
    events.swap(m_QueuedEvents);
    return events;
}

GUIManager* GetGUIManagerPtr()
{
    return gGUIManager;
}

void SetGUIManager(GUIManager* manager)
{
    gGUIManager = manager;
}

} // namespace Mirel
