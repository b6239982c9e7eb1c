/*
 * Forwards GUI calls to managed code through one stateless object, registered with
 * SetGUIScriptBridge and withdrawn by setting null. Calls about a component go to its
 * MonoBehaviour; the others invoke static managed methods from the MonoManager's common class
 * table. Those entries can be null when a class or method was not found, so they are tested before
 * use.
 */
#include "Runtime/Mono/MonoGUIScriptBridge.h"

#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace Mirel
{

namespace
{

class MonoGUIScriptBridge : public GUIScriptBridge
{
public:
    bool GetUseGUILayout(Behaviour& behaviour) override
    {
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&behaviour);
        return script && script->GetUseGUILayout();
    }

    bool DoGUI(Behaviour& behaviour, InputEvent& event, bool useLayout, int endLayout, int windows,
               int skinMode) override
    {
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&behaviour);
        return script && script->DoGUI(event, useLayout, endLayout, windows, skinMode);
    }

    // True when the managed side used the event. beginGUI runs first, then beginWindows with the
    // same managed event and list; without the list or either method nothing runs.
    bool DoWindows(InputEvent& event) override
    {
        const EngineManagedClassTable& classes = GetMonoManager().GetCommonClasses();
        const uint32_t handle = GetInGameWindowsIDList().managedHandle;
        MonoObject* list = handle ? mono_gchandle_get_target(handle) : nullptr;
        if (!classes.beginGUI || !classes.beginWindows || !list)
            return false;
        MonoObject* managedEvent = MonoBehaviour::CreateManagedEvent(event);
        if (!managedEvent)
            return false;
        int skinMode = 0;
        int instanceID = 0;
        uint8_t useLayout = 1;
        // Mono takes value types by address and references directly, hence &skinMode beside
        // managedEvent.
        void* beginArguments[5] = {managedEvent, &skinMode, &instanceID, &useLayout, list};
        CallStaticMethod(classes.beginGUI, beginArguments);
        int zero = 0;
        void* windowArguments[4] = {managedEvent, &skinMode, list, &zero};
        CallStaticMethod(classes.beginWindows, windowArguments);
        int32_t type = 0;
        // Reads the type back because scripts may have changed it. This relies on the 32-bit type
        // being the managed event's first field, right after the object header.
        std::memcpy(&type, reinterpret_cast<char*>(managedEvent) + sizeof(MonoObject), sizeof(type));
        return type == InputEvent::kUsed;
    }

    // False means the method is missing; an exception inside it is logged and still gives true.
    bool BeginTabControlSearch() override
    {
        MonoMethod* method = GetMonoManager().GetCommonClasses().beginTabControlSearch;
        if (!method)
            return false;
        CallStaticMethod(method, nullptr);
        return true;
    }

    bool EndTabControlSearch(int direction) override
    {
        MonoMethod* method = GetMonoManager().GetCommonClasses().endTabControlSearch;
        if (!method)
            return false;
        void* arguments[1] = {&direction};
        CallStaticMethod(method, arguments);
        return true;
    }

    void SetKeyboardControl(int controlID) override
    {
        if (MonoMethod* method = GetMonoManager().GetCommonClasses().setKeyboardControl)
        {
            void* arguments[1] = {&controlID};
            CallStaticMethod(method, arguments);
        }
    }
};

MonoGUIScriptBridge gGUIBridge;

} // namespace

void InstallGUIScriptBridge()
{
    SetGUIScriptBridge(&gGUIBridge);
}

void UninstallGUIScriptBridge()
{
    SetGUIScriptBridge(nullptr);
}

} // namespace Mirel
