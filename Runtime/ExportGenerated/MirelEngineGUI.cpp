#include "Runtime/ExportGenerated/MirelEngineGUI.h"

#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{
// Outside a running engine (no GUI manager) the state calls work on this.
GUIManager& GUIState()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        return *manager;
    static GUIManager detached;
    return detached;
}

IDList* GetLiveIDList(MonoObject* list, const char* call)
{
    IDList* record = nullptr;
    if (list)
        std::memcpy(&record, reinterpret_cast<char*>(list) + sizeof(MonoObject), sizeof(record));
    if (!IDList::IsLive(record))
    {
        RaiseNullExceptionFormatted("%s accessing GUI state from destroyed monobehaviour", call);
        return nullptr;
    }
    return record;
}

int gSkinInstanceID = 0;
} // namespace

InputEvent* GetManagedEventRecord(MonoObject* event)
{
    if (!event)
    {
        RaiseNullException();
        return nullptr;
    }
    return reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(event) + sizeof(MonoObject));
}

// --- GUI ---

void GUI_CUSTOM_INTERNAL_CALL_Internal_UpdateColors(const ColorRGBAf* tint, const ColorRGBAf* backgroundTint,
                                                    const ColorRGBAf* contentTint)
{
    GUIDrawingState& state = GetGUIDrawingState();
    state.tint = *tint;
    state.backgroundTint = *backgroundTint;
    state.contentTint = *contentTint;
}

void GUI_CUSTOM_Internal_SetEnabled(MonoBoolean enabled)
{
    GetGUIDrawingState().enabled = enabled != 0;
}

int GUI_Get_Custom_PropDepth()
{
    return GUIState().depth;
}

void GUI_Set_Custom_PropDepth(int depth)
{
    GUIState().depth = depth;
}

MonoBoolean GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

void GUI_CUSTOM_InternalRepaintEditorWindow()
{
}

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

// --- GUIClip ---

void GUIClip_CUSTOM_Begin(MonoObject* event, int type)
{
    if (InputEvent* record = GetManagedEventRecord(event))
        GetGUIClip().Begin(*record, type);
}

void GUIClip_CUSTOM_End(int type)
{
    GetGUIClip().End(type);
}

void GUIClip_CUSTOM_EndThroughException()
{
    GetGUIClip().EndThroughException();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Push(MonoObject* event, int type, const Rectf* screenRect,
                                       const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                       MonoBoolean resetOffset)
{
    if (InputEvent* record = GetManagedEventRecord(event))
        GetGUIClip().Push(*record, type, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop(MonoObject* event, int type)
{
    if (InputEvent* record = GetManagedEventRecord(event))
        GetGUIClip().Pop(*record, type);
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* event, int type, const Matrix4x4f* matrix)
{
    if (InputEvent* record = GetManagedEventRecord(event))
        GetGUIClip().SetMatrix(*record, type, *matrix);
}

Matrix4x4f GUIClip_CUSTOM_GetMatrix()
{
    return GetGUIClip().GetMatrix();
}

MonoBoolean GUIClip_Get_Custom_PropEnabled()
{
    return GetGUIClip().GetEnabled();
}

void GUIClip_CUSTOM_INTERNAL_GetAbsoluteMousePosition(Vector2f* out)
{
    *out = GetGUIClip().GetAbsoluteMousePosition();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = GetGUIClip().Clip(*point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = GetGUIClip().Unclip(*point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    *rect = GetGUIClip().Unclip(*rect);
}

// --- GUIUtility ---

void GUIUtility_CUSTOM_SetHasKeyboardControl(MonoBoolean value)
{
    // Only ever raised; nothing in the dispatch reads it.
    if (value)
        GUIState().hasKeyboardControl = true;
}

MonoBoolean GUIUtility_CUSTOM_GetMouseUsed()
{
    return GUIState().mouseUsed;
}

void GUIUtility_CUSTOM_SetMouseUsed(MonoBoolean used)
{
    GUIState().SetMouseUsed(used != 0);
}

void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(MonoBoolean ate)
{
    GUIState().windowsAteLastEvent = ate != 0;
}

void GUIUtility_CUSTOM_SetKeyboardScriptInstanceID(int instanceID)
{
    GUIState().keyboardControlBehaviour = instanceID;
}

MonoBoolean GUIUtility_CUSTOM_CurrentScriptHasKeyboardFocus()
{
    return GUIState().CurrentScriptHasKeyboardFocus();
}

int GUIUtility_CUSTOM_GetKeyboardDirection()
{
    return GUIState().keyboardDirection;
}

void GUIUtility_CUSTOM_SetKeyboardDirection(int direction)
{
    GUIState().keyboardDirection = direction;
}

MonoObject* GUIUtility_CUSTOM_GetInGameWindowsIDList()
{
    const uint32_t handle = GetInGameWindowsIDList().managedHandle;
    return handle ? mono_gchandle_get_target(handle) : nullptr;
}

MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int index)
{
    if (index != 0)
        return nullptr;
    if (!Object::InstanceIDToObject(gSkinInstanceID))
    {
        Object* skin = GetBuiltinResourceTable().GetResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin");
        gSkinInstanceID = skin ? skin->GetInstanceID() : 0;
    }
    MonoBehaviour* skin = ObjectCast<MonoBehaviour>(Object::InstanceIDToObject(gSkinInstanceID));
    return skin ? skin->GetInstance() : nullptr;
}

void GUIUtility_CUSTOM_Internal_ExitGUI()
{
}

MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    return CreateManagedString(GetSystemCopyBuffer());
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* text)
{
    SetSystemCopyBuffer(text ? ConvertManagedString(text) : std::string());
}

MonoBoolean GUIUtility_Get_Custom_PropTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input && input->GetTextFieldInput();
}

void GUIUtility_Set_Custom_PropTextFieldInput(MonoBoolean value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value != 0);
}

void GUIUtility_CUSTOM_INTERNAL_get_textFieldCursorPos(Vector2f* out)
{
    InputManager* input = GetInputManagerPtr();
    *out = input ? input->GetTextFieldCursorPos() : Vector2f(0.0f, 0.0f);
}

void GUIUtility_CUSTOM_INTERNAL_set_textFieldCursorPos(const Vector2f* position)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldCursorPos(*position);
}

MonoString* GUIUtility_Get_Custom_PropCompositionString()
{
    InputManager* input = GetInputManagerPtr();
    return CreateManagedString(input ? input->GetCompositionString() : std::string());
}

// --- IDList ---

void IDList_CUSTOM_ResetIdx(MonoObject* list)
{
    if (IDList* record = GetLiveIDList(list, "ResetIDx"))
        record->ResetIdx();
}

int IDList_CUSTOM_CalculateNextFromHintList(MonoObject* list, int hint)
{
    IDList* record = GetLiveIDList(list, "CalculateNextFromHintList");
    return record ? record->CalculateNextFromHintList(hint) : 0;
}

void IDList_CUSTOM_Internal_SkipToControlID(MonoObject* list, int controlID)
{
    if (IDList* record = GetLiveIDList(list, "SkipToControlID"))
        record->SkipToControlID(controlID);
}

} // namespace Mirel
