/*
 * Queues input events and hands them to the scripts' GUI handlers through the installed bridge.
 * For each event, behaviours without GUI layout are called at once; the others first get a layout
 * event in which they set their depth, then the real event in depth order. Input runs from the
 * lowest depth up and stops when used, while Repaint runs the other way and reaches all of them.
 * Handlers can change the public fields during a call, so these are reset just before it and read
 * just after.
 */
#include "Runtime/Input/GUIManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

namespace
{
// A plain pointer that is not deleted here, so whoever installs a bridge keeps it alive until it
// is replaced or cleared.
GUIScriptBridge* gGUIScriptBridge = nullptr;

Behaviour* ResolveBehaviour(int instanceID)
{
    return ObjectCast<Behaviour>(Object::InstanceIDToObject(instanceID));
}
} // namespace

void SetGUIScriptBridge(GUIScriptBridge* bridge)
{
    gGUIScriptBridge = bridge;
    SeamRegistry::Note("SetGUIScriptBridge", bridge);
}

GUIScriptBridge* GetGUIScriptBridge()
{
    return gGUIScriptBridge;
}

GUIManager::GUIManager()
{
}

GUIManager::~GUIManager()
{
    m_Queue.clear();
    m_Behaviours.ClearList();
    m_Sorted.clear();
}

void GUIManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kMouseMove)
    {
        // Repaint copies the last event, so a move still reaches the handlers that way without
        // filling the queue.
        m_LastEvent = event;
        return;
    }
    if (event.type == InputEvent::kIgnore)
        return;
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
        event.type == InputEvent::kKeyDown)
    {
        if (TimeManager* time = GetTimeManager())
            lastInputTime = float(time->GetRealtimeSinceStartup());
    }
    m_LastEvent = event;
    m_Queue.push_back(event);
}

void GUIManager::ProcessInputEvents()
{
    while (!m_Queue.empty())
    {
        // The event is dispatched in place and popped only afterwards, since DoGUIEvent works on
        // the reference. Events that a handler adds at the back are taken by this same loop.
        DoGUIEvent(m_Queue.front(), true);
        m_Queue.pop_front();
    }
}

void GUIManager::Repaint()
{
    // Cleared before the dispatch, so that a value set by a handler during the repaint remains.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // A copy, so that the last event keeps its own type.
    InputEvent repaint(m_LastEvent);
    repaint.type = InputEvent::kRepaint;
    DoGUIEvent(repaint, false);
}

bool GUIManager::DoWindows(InputEvent& event)
{
    // Reset for each call, even without a bridge, so that an earlier event's answer does not
    // linger.
    windowsAteLastEvent = false;
    GUIScriptBridge* bridge = gGUIScriptBridge;
    return bridge ? bridge->DoWindows(event) : false;
}

bool GUIManager::CallSorted(int instanceID, InputEvent& event, bool flag)
{
    Behaviour* behaviour = ResolveBehaviour(instanceID);
    if (!behaviour || !gGUIScriptBridge)
        return false;
    // Set before the call so that CurrentScriptHasKeyboardFocus answers for the behaviour being
    // run.
    currentBehaviour = instanceID;
    return gGUIScriptBridge->DoGUI(*behaviour, event, true, 1, flag ? 1 : 0, 0);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    GUIScriptBridge* bridge = gGUIScriptBridge;
    if (m_Behaviours.empty() || !bridge)
    {
        mouseUsed = false;
        return;
    }

    // Remembered because the layout pass overwrites event.type.
    const int type = event.type;
    int tabDirection = 0;
    if (type == InputEvent::kKeyDown && (event.keyCode == 9 || event.keyCode == 25))
    {
        tabDirection = (event.modifiers & 1) ? -1 : 1;
        // The search has to begin before any handler runs; it is ended at the bottom, unless the
        // sorted pass used the event.
        bridge->BeginTabControlSearch();
    }

    // Immediate pass: behaviours without GUI layout get the event at once.
    // The walk takes the next node first, so a handler may remove its own
    // behaviour (or join a new one at the end).
    size_t count = 0;
    for (auto it = m_Behaviours.begin(); it != m_Behaviours.end(); ++it)
        ++count;
    m_LayoutIDs.clear();
    m_LayoutIDs.reserve(count);
    for (ListNode<Behaviour>* node = m_Behaviours.GetHead().GetNext(); node && node != &m_Behaviours.GetHead();)
    {
        ListNode<Behaviour>* next = node->GetNext();
        Behaviour* behaviour = node->GetData();
        // Layout behaviours are kept by instance ID, not by pointer, because handlers run before
        // they are called and may destroy them.
        if (bridge->GetUseGUILayout(*behaviour))
            m_LayoutIDs.push_back(behaviour->GetInstanceID());
        else
        {
            // Back to the default, so that a depth set by the previous handler does not carry
            // over.
            depth = 1;
            bridge->DoGUI(*behaviour, event, false, 0, 0, 0);
        }
        node = next;
    }

    bool used = false;
    if (!m_LayoutIDs.empty())
    {
        // Layout pass: every layout behaviour sets its depth.
        event.type = InputEvent::kLayout;
        DoWindows(event);
        m_Sorted.clear();
        const size_t layoutCount = m_LayoutIDs.size();
        for (size_t k = 1; k <= layoutCount; ++k)
        {
            const int instanceID = m_LayoutIDs[k - 1];
            Behaviour* behaviour = ResolveBehaviour(instanceID);
            if (!behaviour)
                continue;
            depth = 1;
            bridge->DoGUI(*behaviour, event, true, 1, k == layoutCount ? 1 : 0, 0);
            // depth now holds what the handler chose, or 1 if it left it alone.
            m_Sorted.emplace_back(depth, instanceID);
        }
        // Lowest depth first, with equal depths kept in list order: A at 1, B at -1 and C at 1
        // become B, A, C.
        std::stable_sort(m_Sorted.begin(), m_Sorted.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });

        // Keyboard control stays with a behaviour that is still drawn.
        bool keyboardHolderDrawn = false;
        if (ResolveBehaviour(keyboardControlBehaviour))
        {
            for (const auto& entry : m_Sorted)
                keyboardHolderDrawn |= entry.second == keyboardControlBehaviour;
        }
        // Otherwise control passes to the entry with the lowest depth, or to none when nothing was
        // drawn.
        if (!keyboardHolderDrawn)
            keyboardControlBehaviour = m_Sorted.empty() ? 0 : m_Sorted.front().second;

        event.type = type;
        const size_t entries = m_Sorted.size();
        if (frontToBack)
        {
            bool windowsHadEvent = false;
            for (size_t k = 1; k <= entries && !used; ++k)
            {
                const auto& entry = m_Sorted[k - 1];
                bool flag = false;
                // The windows come just before the first entry with a depth above 0, or before the
                // last entry if there is none. With depths -1, 1, 1 the first behaviour runs, then
                // the windows, then the second behaviour with the flag set.
                if (!windowsHadEvent && (k == entries || entry.first > 0))
                {
                    if (DoWindows(event))
                    {
                        used = true;
                        break;
                    }
                    windowsHadEvent = true;
                    flag = true;
                }
                used = CallSorted(entry.second, event, flag);
            }
            // A press that nothing in the sorted pass used takes keyboard control away.
            if (type == InputEvent::kMouseDown && !used)
                bridge->SetKeyboardControl(0);
            // Accumulates over several events; the next sorted repaint clears it.
            if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp)
                mouseUsed = mouseUsed || used;
        }
        else
        {
            // SetMouseUsed takes effect only while this is true, that is, during the repaint
            // calls.
            mouseUsedWritable = true;
            mouseUsed = false;
            DoWindows(event);
            bool flagGiven = false;
            for (size_t k = 1; k <= entries; ++k)
            {
                const size_t index = entries - k;
                bool flag = false;
                // Gives the flag to the same entry as the front-to-back pass: with depths -1, 1, 1
                // the middle one, whose neighbour in front is at or below 0. Testing k == entries
                // first keeps index - 1 from wrapping around at index 0.
                if (!flagGiven && (k == entries || m_Sorted[index - 1].first <= 0))
                {
                    flag = true;
                    flagGiven = true;
                }
                CallSorted(m_Sorted[index].second, event, flag);
            }
            mouseUsedWritable = false;
            used = false;
        }
    }

    if (tabDirection != 0 && !used)
        bridge->EndTabControlSearch(tabDirection);
}

// Dereferences the manager without a test, so it must be set already; GetGUIManagerPtr suits
// callers that may run earlier.
GUIManager& GetGUIManager()
{
    return *gPlayerRuntimeState->guiManager;
}

// Null without the player's state, as before the engine made its manager.
GUIManager* GetGUIManagerPtr()
{
    PlayerRuntimeState* state = gPlayerRuntimeState.TryGet();
    return state != nullptr ? state->guiManager : nullptr;
}

// Defined where GUIManager is a complete type, so that delete runs its destructor.
void PlayerRuntimeState::GUIManagerDeleter::operator()(GUIManager* manager) const
{
    delete manager;
}

void SetGUIManager(GUIManager* manager)
{
    // Forgetting the manager needs no state to forget it in.
    PlayerRuntimeState* state = manager != nullptr ? &*gPlayerRuntimeState : gPlayerRuntimeState.TryGet();
    if (state != nullptr)
        state->guiManager = manager;
}

} // namespace Mirel
