/*
 * Gives the managed GUI classes their native side: drawing state, styles, clipping, control IDs
 * and a few system utilities. Style and ID-list calls take a native pointer from the word after
 * the managed object's header and check that its record is live, while event calls treat the bytes
 * at that place as the event itself. A style goes through Init, then Internal_ApplyToCache copies
 * its managed fields into the record that drawing and measuring use, until Cleanup frees it. Other
 * calls read or set the shared GUI manager, GUI clip and input manager.
 */
#include "Runtime/ExportGenerated/MirelEngineGUI.h"

#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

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
    // Made on first use and owned by the scripting state, so a value set by one call is still
    // there for the next. Once a GUI manager exists it is used instead, and nothing is carried
    // over to it.
    std::unique_ptr<GUIManager>& detached = gScriptingState->detachedGUI;
    if (!detached)
        detached.reset(new GUIManager());
    return *detached;
}

// Reads the native pointer stored straight after the managed object's header. A null list leaves
// the pointer null and goes through the same check as a destroyed one. The call's name only serves
// the message, as in "ResetIDx accessing GUI state from destroyed monobehaviour".
IDList* GetLiveIDList(MonoObject* list, const char* call)
{
    IDList* record = nullptr;
    if (list)
        std::memcpy(&record, reinterpret_cast<char*>(list) + sizeof(MonoObject), sizeof(record));
    // Checked before the pointer is dereferenced, because the managed list can outlive the native
    // one.
    if (!IDList::IsLive(record))
    {
        RaiseNullExceptionFormatted("%s accessing GUI state from destroyed monobehaviour", call);
        return nullptr;
    }
    return record;
}

// The native style record of a managed style (its first field), or null
// after raising NullReferenceException when it is not a style that exists.
GUIStyle* GetLiveStyle(MonoObject* style)
{
    GUIStyle* record = nullptr;
    if (style)
        std::memcpy(&record, reinterpret_cast<char*>(style) + sizeof(MonoObject), sizeof(record));
    if (!GUIStyle::IsLive(record))
    {
        RaiseNullException();
        return nullptr;
    }
    return record;
}

// Null text counts as empty text, so a style can be drawn or measured with an image alone. The
// length is passed along, so a zero character does not end the text.
UTF16String ManagedText(MonoString* text)
{
    if (!text)
        return UTF16String();
    return UTF16String(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text));
}

// Uses the resolving call that does not raise, because the image is optional.
Texture* ManagedImage(MonoObject* image)
{
    return ScriptingObjectToObject<Texture>(image);
}

// Finds a field's byte offset by name. A missing field sets the flag to false and gives 0, and
// success never sets it back to true, so one flag can gather a whole run of lookups and be tested
// once at the end.
int GUIFieldOffset(MonoClass* klass, const char* name, bool& ok)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (!field)
    {
        ok = false;
        return 0;
    }
    return int(mono_field_get_offset(field));
}

// Finds out where the managed style's fields lie and keeps the offsets in the scripting state's
// domain part, so that later calls skip the lookups by name. If a class or field is missing it
// returns null and stays unready; the next call then starts over and overwrites the offsets left
// by the failed try.
const ManagedStyleLayout* GetManagedStyleLayout(MonoObject* style)
{
    ManagedStyleLayout& layout = gScriptingState->domain.styleLayout;
    if (layout.ready)
        return &layout;
    bool ok = true;
    // Mono's lookup by name also searches parent classes, so an object of a class derived from the
    // style gives the same offsets.
    MonoClass* styleClass = mono_object_get_class(style);
    // The order is that of the record's states array, since index i here ends up in states[i]:
    // m_Normal is 0, m_OnNormal is 4.
    static const char* const kLooks[GUIStyle::kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                              "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        layout.looks[i] = GUIFieldOffset(styleClass, kLooks[i], ok);
    // The order must match the offsets table in Internal_ApplyToCache, where 0 is the border and 3
    // the overflow. Changing one alone would put insets in the wrong place without any error.
    static const char* const kInsets[4] = {"m_Border", "m_Padding", "m_Margin", "m_Overflow"};
    for (int i = 0; i < 4; ++i)
        layout.insets[i] = GUIFieldOffset(styleClass, kInsets[i], ok);
    layout.font = GUIFieldOffset(styleClass, "m_Font", ok);
    layout.imagePosition = GUIFieldOffset(styleClass, "m_ImagePosition", ok);
    layout.alignment = GUIFieldOffset(styleClass, "m_Alignment", ok);
    layout.wordWrap = GUIFieldOffset(styleClass, "m_WordWrap", ok);
    layout.clipping = GUIFieldOffset(styleClass, "m_Clipping", ok);
    layout.contentOffset = GUIFieldOffset(styleClass, "m_ContentOffset", ok);
    layout.clipOffset = GUIFieldOffset(styleClass, "m_ClipOffset", ok);
    layout.fixedWidth = GUIFieldOffset(styleClass, "m_FixedWidth", ok);
    layout.fixedHeight = GUIFieldOffset(styleClass, "m_FixedHeight", ok);
    layout.fontSize = GUIFieldOffset(styleClass, "m_FontSize", ok);
    layout.fontStyle = GUIFieldOffset(styleClass, "m_FontStyle", ok);
    // Looks and insets are objects of their own classes, so their fields need separate lookups.
    // Both classes are searched for in the image that holds the style's class.
    MonoImage* image = mono_class_get_image(styleClass);
    MonoClass* lookClass = mono_class_from_name(image, "MirelEngine", "GUIStyleLook");
    MonoClass* insetsClass = mono_class_from_name(image, "MirelEngine", "RectInsets");
    if (!lookClass || !insetsClass)
        return nullptr;
    layout.lookBackground = GUIFieldOffset(lookClass, "m_Background", ok);
    layout.lookTextColor = GUIFieldOffset(lookClass, "m_TextColor", ok);
    layout.insetLeft = GUIFieldOffset(insetsClass, "m_Left", ok);
    layout.insetRight = GUIFieldOffset(insetsClass, "m_Right", ok);
    layout.insetTop = GUIFieldOffset(insetsClass, "m_Top", ok);
    layout.insetBottom = GUIFieldOffset(insetsClass, "m_Bottom", ok);
    if (!ok)
        return nullptr;
    // Set last, because this flag alone makes later calls trust the stored offsets.
    layout.ready = true;
    return &layout;
}

// Mono counts a field's offset from the start of the object, header included, so no header size is
// added here, unlike in the first-field reads above. The bytes are copied out, so T must be a
// plain type of the same layout as the managed field.
template <typename T>
T ReadField(MonoObject* object, int offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(T));
    return value;
}
} // namespace

// The managed event holds the record itself after its header, not a pointer to one. The result
// therefore points into the managed object: a write through it changes the script's event, and it
// must not be kept longer than that object lives. Null raises NullReferenceException and gives
// null.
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

void GUI_CUSTOM_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

MonoObject* GUI_Get_Custom_PropBlendMaterial()
{
    return GetManagedWrapper(GetGUIBlendMaterial());
}

MonoObject* GUI_Get_Custom_PropBlitMaterial()
{
    return GetManagedWrapper(GetGUIBlitMaterial());
}

// --- GUIStyle ---

void GUIStyle_CUSTOM_Init(MonoObject* style)
{
    if (!style)
    {
        RaiseNullException();
        return;
    }
    // The record belongs to the managed style until Cleanup deletes it. Its pointer goes into the
    // slot that GetLiveStyle reads, so drawing and measuring need this call first. The style's
    // managed fields are not read here; Internal_ApplyToCache does that.
    GUIStyle* record = new GUIStyle();
    std::memcpy(reinterpret_cast<char*>(style) + sizeof(MonoObject), &record, sizeof(record));
}

void GUIStyle_CUSTOM_Cleanup(MonoObject* style)
{
    GUIStyle* record = nullptr;
    if (style)
        std::memcpy(&record, reinterpret_cast<char*>(style) + sizeof(MonoObject), sizeof(record));
    // Returns quietly where GetLiveStyle would raise, so cleaning up a null style, or one already
    // cleaned up, does nothing.
    if (!GUIStyle::IsLive(record))
        return;
    delete record;
    // Clearing the slot keeps this style from reaching another record that is later allocated at
    // the same address, which the liveness check alone would let through.
    record = nullptr;
    std::memcpy(reinterpret_cast<char*>(style) + sizeof(MonoObject), &record, sizeof(record));
}

// Copies the whole managed style into its native record: looks, insets, font, then the plain
// fields. Drawing and measuring calls are handed the record and not the managed style, so a
// changed managed field reaches them only after this has run again.
void GUIStyle_CUSTOM_Internal_ApplyToCache(MonoObject* style)
{
    GUIStyle* record = GetLiveStyle(style);
    if (!record)
        return;
    const ManagedStyleLayout* layout = GetManagedStyleLayout(style);
    // Without a complete layout nothing is copied: the record keeps its earlier values and no
    // exception is raised here.
    if (!layout)
        return;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // A fresh default for each state, so a look that is null resets its entry instead of
        // keeping values from an earlier call.
        GUIStyleState state;
        if (MonoObject* look = ReadField<MonoObject*>(style, layout->looks[i]))
        {
            // The record refers to the texture by instance ID rather than by managed reference, so
            // it does not keep the managed object alive.
            state.background =
                PPtr<Texture2D>(GetEngineObjectInstanceID(ReadField<MonoObject*>(look, layout->lookBackground)));
            state.textColor = ReadField<ColorRGBAf>(look, layout->lookTextColor);
        }
        record->states[i] = state;
    }
    // Same order as layout.insets, so one loop serves all four: for i = 1 the object in m_Padding
    // is read into record->padding.
    GUIRectOffset* offsets[4] = {&record->border, &record->padding, &record->margin, &record->overflow};
    for (int i = 0; i < 4; ++i)
    {
        // As with the looks, a null insets object gives default offsets and not those of the
        // previous call.
        GUIRectOffset offset;
        if (MonoObject* insets = ReadField<MonoObject*>(style, layout->insets[i]))
        {
            offset.left = ReadField<int32_t>(insets, layout->insetLeft);
            offset.right = ReadField<int32_t>(insets, layout->insetRight);
            offset.top = ReadField<int32_t>(insets, layout->insetTop);
            offset.bottom = ReadField<int32_t>(insets, layout->insetBottom);
        }
        *offsets[i] = offset;
    }
    record->font = PPtr<Font>(GetEngineObjectInstanceID(ReadField<MonoObject*>(style, layout->font)));
    record->imagePosition = ReadField<int32_t>(style, layout->imagePosition);
    record->alignment = ReadField<int32_t>(style, layout->alignment);
    // A managed bool field takes one byte; it is read as a number and compared, since a C++ bool
    // may only hold 0 or 1.
    record->wordWrap = ReadField<uint8_t>(style, layout->wordWrap) != 0;
    record->clipping = ReadField<int32_t>(style, layout->clipping);
    // The vectors are value types lying inside the style object, so they are read in one step,
    // without the extra reference that looks and insets need.
    record->contentOffset = ReadField<Vector2f>(style, layout->contentOffset);
    record->clipOffset = ReadField<Vector2f>(style, layout->clipOffset);
    record->fixedWidth = ReadField<float>(style, layout->fixedWidth);
    record->fixedHeight = ReadField<float>(style, layout->fixedHeight);
    record->fontSize = ReadField<int32_t>(style, layout->fontSize);
    record->fontStyle = ReadField<int32_t>(style, layout->fontStyle);
}

void GUIStyle_CUSTOM_Internal_Draw(MonoObject* style, const Rectf* position, MonoString* text, MonoObject* image,
                                   MonoBoolean isHover, MonoBoolean isActive, MonoBoolean on,
                                   MonoBoolean hasKeyboardFocus)
{
    if (GUIStyle* record = GetLiveStyle(style))
        record->Draw(*position, ManagedText(text), ManagedImage(image), isHover != 0, isActive != 0, on != 0,
                     hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* style, const Rectf* position, MonoString* text,
                                                    MonoObject* image, MonoBoolean isHover, MonoBoolean isActive,
                                                    MonoBoolean on, MonoBoolean hasKeyboardFocus,
                                                    MonoBoolean drawSelectionAsComposition, int firstSelected,
                                                    int lastSelected, const ColorRGBAf* cursorColor,
                                                    const ColorRGBAf* selectionColor)
{
    // The selection's two ends are passed on as they come; neither their order nor their range
    // within the text is checked here.
    if (GUIStyle* record = GetLiveStyle(style))
        record->DrawWithTextSelection(*position, ManagedText(text), ManagedImage(image), isHover != 0, isActive != 0,
                                      on != 0, hasKeyboardFocus != 0, drawSelectionAsComposition != 0, firstSelected,
                                      lastSelected, *cursorColor, *selectionColor);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(MonoObject* style, const Rectf* position, MonoString* text,
                                                       MonoObject* image, int index, const ColorRGBAf* cursorColor)
{
    if (GUIStyle* record = GetLiveStyle(style))
        record->DrawCursor(*position, ManagedText(text), ManagedImage(image), index, *cursorColor);
}

// The size is set before the style is checked, so a call that raises still leaves a defined (0,
// 0).
void GUIStyle_CUSTOM_Internal_CalcSize(MonoObject* style, MonoString* text, MonoObject* image, Vector2f* size)
{
    *size = Vector2f(0.0f, 0.0f);
    if (GUIStyle* record = GetLiveStyle(style))
        *size = record->CalcSize(ManagedText(text), ManagedImage(image));
}

// Both widths are zeroed first for the same reason as the size in Internal_CalcSize; the native
// call then fills them in place.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(MonoObject* style, MonoString* text, MonoObject* image, float* minWidth,
                                              float* maxWidth)
{
    *minWidth = *maxWidth = 0.0f;
    if (GUIStyle* record = GetLiveStyle(style))
        record->CalcMinMaxWidth(ManagedText(text), ManagedImage(image), *minWidth, *maxWidth);
}

// A dead style raises and leaves the point at (0, 0). The index is not checked against the text
// here.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(MonoObject* style, const Rectf* position,
                                                                   MonoString* text, MonoObject* image, int index,
                                                                   Vector2f* point)
{
    *point = Vector2f(0.0f, 0.0f);
    if (GUIStyle* record = GetLiveStyle(style))
        *point = record->GetCursorPixelPosition(*position, ManagedText(text), ManagedImage(image), index);
}

int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(MonoObject* style, const Rectf* position,
                                                                MonoString* text, MonoObject* image,
                                                                const Vector2f* point)
{
    GUIStyle* record = GetLiveStyle(style);
    // Index 0 is also a possible real answer; after a dead style it is only a filler beside the
    // raised exception.
    return record ? record->GetCursorStringIndex(*position, ManagedText(text), ManagedImage(image), *point) : 0;
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(MonoObject* style)
{
    GUIStyle* record = GetLiveStyle(style);
    return record ? record->GetLineHeight() : 0.0f;
}

// Gives the stored time of the last input itself, not the time that has passed since. It needs no
// style, so it cannot raise for a dead one.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    return GUIState().lastInputTime;
}

void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    SetGUIDefaultFont(ScriptingObjectToObject<Font>(font));
}

// --- GUIClip ---

void GUIClip_CUSTOM_Begin(MonoObject* event, int type)
{
    // A null event raises and the clip is left untouched; the same holds for Push, Pop and
    // SetMatrix.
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

// The point is both input and result: its old value is read, converted, and then overwritten. The
// two Unclip calls work the same way.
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
    // Goes through the manager's method instead of writing the field that GetMouseUsed reads, so
    // anything more the method does is not bypassed.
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
    // Handle 0 means that there is no managed list, and gives null without asking Mono. Otherwise
    // the handle's current target is returned.
    return handle ? mono_gchandle_get_target(handle) : nullptr;
}

// Index 0 is the one skin offered; others give null. The skin is remembered by instance ID instead
// of by pointer, so that a destroyed one is noticed when its ID no longer resolves. The script
// receives the behaviour's managed instance, or null if there is none.
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int index)
{
    if (index != 0)
        return nullptr;
    // The built-in resources do not change while the player runs: a skin
    // they lack is looked up once, one that was destroyed again.
    ScriptingState& state = *gScriptingState;
    // On the first call the ID is 0 and the flag false, so the lookup runs. If it finds nothing,
    // the ID stays 0 with the flag set, and later calls skip it. If it finds a skin that is later
    // destroyed, the nonzero ID no longer resolves and the lookup runs again.
    if (!Object::InstanceIDToObject(state.builtinSkinInstanceID) &&
        (state.builtinSkinInstanceID != 0 || !state.builtinSkinLookedUp))
    {
        state.builtinSkinLookedUp = true;
        Object* skin = GetBuiltinResourceTable().GetResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin");
        state.builtinSkinInstanceID = skin ? skin->GetInstanceID() : 0;
    }
    // Resolved from the ID because the lookup above is skipped while the remembered skin is alive.
    // The cast gives null for an object that is not a MonoBehaviour.
    MonoBehaviour* skin = ObjectCast<MonoBehaviour>(Object::InstanceIDToObject(state.builtinSkinInstanceID));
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
    // Null is stored as an empty string, so a script can empty the buffer by assigning null.
    SetSystemCopyBuffer(text ? ConvertManagedString(text) : std::string());
}

// The input manager may be absent. The text-input getters then answer false, (0, 0) or an empty
// string, and the setters drop their value without raising.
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
    // The name passed here appears only in the exception's message.
    if (IDList* record = GetLiveIDList(list, "ResetIDx"))
        record->ResetIdx();
}

int IDList_CUSTOM_CalculateNextFromHintList(MonoObject* list, int hint)
{
    IDList* record = GetLiveIDList(list, "CalculateNextFromHintList");
    // The 0 after a failed check only fills the return value; the exception is already raised.
    return record ? record->CalculateNextFromHintList(hint) : 0;
}

void IDList_CUSTOM_Internal_SkipToControlID(MonoObject* list, int controlID)
{
    if (IDList* record = GetLiveIDList(list, "SkipToControlID"))
        record->SkipToControlID(controlID);
}

} // namespace Mirel
