#pragma once

// The native half of the immediate-mode GUI: the behaviours that have a GUI
// handler, the queue of input events made from touches, and the dispatch of
// each event (and of one Repaint event a frame) to the scripts' GUI code in
// GUI-depth order with the in-game windows at their place. The scripts are
// reached through the GUI script bridge, which the scripting bridge
// installs; without it no event reaches any script.

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/ListNode.h"

#include <deque>
#include <utility>
#include <vector>

namespace Mirel
{

class Behaviour;

// What the dispatch asks of the scripting bridge.
class GUIScriptBridge
{
public:
    virtual ~GUIScriptBridge() {}
    virtual bool GetUseGUILayout(Behaviour& behaviour) = 0;
    // Runs the behaviour's GUI handler on a managed copy of the event; true
    // when the handler left it used.
    virtual bool DoGUI(Behaviour& behaviour, InputEvent& event, bool useLayout, int endLayout, int windows,
                       int skinMode) = 0;
    // Begins a GUI pass for the in-game windows and hands them the event;
    // true when they used it.
    virtual bool DoWindows(InputEvent& event) = 0;
    // False when the managed method is missing (nothing was called).
    virtual bool BeginTabControlSearch() = 0;
    virtual bool EndTabControlSearch(int direction) = 0;
    virtual void SetKeyboardControl(int controlID) = 0;
};
void SetGUIScriptBridge(GUIScriptBridge* bridge);
GUIScriptBridge* GetGUIScriptBridge();

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // A mouse move only becomes the last event; an ignore event is dropped;
    // any other event becomes the last event and joins the queue.
    void QueueEvent(const InputEvent& event);
    // Dispatches the queued events front to back, emptying the queue.
    void ProcessInputEvents();
    // Dispatches a Repaint event made from the last event, back to front.
    void Repaint();
    void AddGUIScript(ListNode<Behaviour>& node) { m_Behaviours.PushBack(node); }
    void DoGUIEvent(InputEvent& event, bool frontToBack);
    bool DoWindows(InputEvent& event);

    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    const std::deque<InputEvent>& GetQueuedEvents() const { return m_Queue; }
    // Hands the queued events over without dispatching them.
    std::deque<InputEvent> TakeQueuedEvents()
    {
        std::deque<InputEvent> events;
        events.swap(m_Queue);
        return events;
    }

    // State read and written by the managed GUI code.
    int depth = 1;
    bool mouseUsed = false;
    bool mouseUsedWritable = false;
    bool windowsAteLastEvent = false;
    bool hasKeyboardControl = false;
    int keyboardDirection = 0;
    float lastInputTime = 0.0f;
    int keyboardControlBehaviour = 0;
    // Instance ID of the behaviour the sorted dispatch called last; 0 when none.
    int currentBehaviour = 0;

    void SetMouseUsed(bool used)
    {
        if (mouseUsedWritable)
            mouseUsed = used;
    }
    bool CurrentScriptHasKeyboardFocus() const
    {
        return currentBehaviour != 0 && currentBehaviour == keyboardControlBehaviour;
    }

private:
    bool CallSorted(int instanceID, InputEvent& event, bool flag);

    List<Behaviour> m_Behaviours;
    std::deque<InputEvent> m_Queue;
    InputEvent m_LastEvent;
    // (depth, instance ID): behaviours are looked up again before each call,
    // since a handler may destroy any of them.
    std::vector<std::pair<int, int>> m_Sorted;
    std::vector<int> m_LayoutIDs;
};

GUIManager& GetGUIManager();
// The engine's GUI manager, or null before the engine created it.
GUIManager* GetGUIManagerPtr();
void SetGUIManager(GUIManager* manager);

} // namespace Mirel
