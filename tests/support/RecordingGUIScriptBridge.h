#pragma once

// A double of the scripting bridge's GUI side for tests without the managed
// runtime: each behaviour (by instance ID) gets a GUI handler the test
// writes, and every call the GUI manager makes is recorded in order as text.
// It installs itself for its lifetime.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Input/GUIManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

class RecordingGUIScriptBridge : public GUIScriptBridge
{
public:
    // What a handler is told of one call; it may set the GUI depth through
    // the manager and say whether it used the event.
    struct Call
    {
        InputEvent& event;
        bool useLayout;
        int endLayout;
        int windows;
    };
    struct Script
    {
        std::string name;
        bool useLayout = true;
        int depth = 1;
        // True: the handler uses events of this type.
        std::function<bool(Call&)> onGUI;
    };

    RecordingGUIScriptBridge() { SetGUIScriptBridge(this); }
    ~RecordingGUIScriptBridge() override { SetGUIScriptBridge(nullptr); }
    RecordingGUIScriptBridge(const RecordingGUIScriptBridge&) = delete;
    RecordingGUIScriptBridge& operator=(const RecordingGUIScriptBridge&) = delete;

    bool GetUseGUILayout(Behaviour& behaviour) override { return scripts[behaviour.GetInstanceID()].useLayout; }

    // Recorded as "<name>" for a layout event, "<name>:<type>" for others,
    // with "+windows" when the windows flag is set.
    bool DoGUI(Behaviour& behaviour, InputEvent& event, bool useLayout, int endLayout, int windows,
               int skinMode) override
    {
        (void)skinMode;
        Script& script = scripts[behaviour.GetInstanceID()];
        if (event.type == InputEvent::kLayout)
            GetGUIManager().depth = script.depth;
        std::string text = script.name;
        if (event.type != InputEvent::kLayout)
            text += ":" + std::to_string(event.type);
        if (windows && event.type != InputEvent::kLayout)
            text += "+windows";
        calls.push_back(text);
        Call call{event, useLayout, endLayout, windows};
        return script.onGUI ? script.onGUI(call) : false;
    }
    bool DoWindows(InputEvent& event) override
    {
        if (event.type != InputEvent::kLayout)
            calls.push_back("windows:" + std::to_string(event.type));
        return windowsUse && windowsUse(event);
    }
    bool BeginTabControlSearch() override
    {
        calls.push_back("BeginTabControlSearch");
        return true;
    }
    bool EndTabControlSearch(int direction) override
    {
        calls.push_back("EndTabControlSearch(" + std::to_string(direction) + ")");
        return true;
    }
    void SetKeyboardControl(int controlID) override
    {
        calls.push_back("SetKeyboardControl(" + std::to_string(controlID) + ")");
    }

    std::map<int, Script> scripts;
    std::function<bool(InputEvent&)> windowsUse;
    std::vector<std::string> calls;
};

} // namespace Mirel
