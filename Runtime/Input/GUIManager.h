#pragma once

// The part of the GUI manager that input reaches: the current event and the
// queue of events handed to the scripts' GUI handlers.

#include "Runtime/Input/InputEvent.h"

#include <vector>

namespace Mirel
{

class GUIManager
{
public:
    // A mouse move only becomes the current event; an event of the ignored
    // type is dropped; any other event becomes the current event and is
    // queued for the GUI handlers.
    static void QueueInputEvent(GUIManager& manager, const InputEvent& event);

    const InputEvent& GetCurrentEvent() const { return m_CurrentEvent; }
    const std::vector<InputEvent>& GetQueuedEvents() const { return m_QueuedEvents; }
    // Hands the queued events over (to the GUI handlers) and empties the queue.
    std::vector<InputEvent> TakeQueuedEvents();

private:
    InputEvent m_CurrentEvent;
    std::vector<InputEvent> m_QueuedEvents;
};

// The engine's GUI manager, or null before the engine created it.
GUIManager* GetGUIManagerPtr();
void SetGUIManager(GUIManager* manager);

} // namespace Mirel
