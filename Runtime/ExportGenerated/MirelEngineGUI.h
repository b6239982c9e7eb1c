/*
 * Declares the native entry points that managed GUI scripts call, grouped by the managed class
 * they serve. Managed objects and strings arrive as raw Mono pointers, while rectangles, vectors,
 * colours and matrices arrive as pointers to plain structs. A const pointer marks an input; a
 * non-const struct or float pointer carries a result back to the caller. Mono does not convert
 * arguments for internal calls, so parameter order and types here have to agree with the managed
 * declarations.
 */
#pragma once

// Internal calls of the immediate-mode GUI: MirelEngine.GUI, GUISettings,
// GUIClip, GUIUtility and IDList.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// A forward declaration is enough because only a pointer to the record appears here. Code that
// reads the record's fields has to include its full definition.
class InputEvent;

// The event record inside a managed Event; raises a null-reference
// exception (and gives null) for a null event.
InputEvent* GetManagedEventRecord(MonoObject* event);

// All three colours are const inputs and travel together in one call, so changing one tint means
// passing the other two as well.
void GUI_CUSTOM_INTERNAL_CALL_Internal_UpdateColors(const ColorRGBAf* tint, const ColorRGBAf* backgroundTint,
                                                    const ColorRGBAf* contentTint);
void GUI_CUSTOM_Internal_SetEnabled(MonoBoolean enabled);
// Neither the getter nor the setter takes an object, so the depth is shared state rather than a
// property of one control.
int GUI_Get_Custom_PropDepth();
void GUI_Set_Custom_PropDepth(int depth);
MonoBoolean GUI_Get_Custom_PropUsePageScrollbars();
void GUI_CUSTOM_InternalRepaintEditorWindow();
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed();

void GUIClip_CUSTOM_Begin(MonoObject* event, int type);
void GUIClip_CUSTOM_End(int type);
void GUIClip_CUSTOM_EndThroughException();
// The two offsets have the same type, so swapping scrollOffset and renderOffset still compiles.
// Keep the order in step with the managed caller.
void GUIClip_CUSTOM_INTERNAL_CALL_Push(MonoObject* event, int type, const Rectf* screenRect,
                                       const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                       MonoBoolean resetOffset);
void GUIClip_CUSTOM_Pop(MonoObject* event, int type);
void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* event, int type, const Matrix4x4f* matrix);
// The matrix comes back by value, whereas the setter above takes it by pointer. The managed
// declaration has to use the same form for each.
Matrix4x4f GUIClip_CUSTOM_GetMatrix();
MonoBoolean GUIClip_Get_Custom_PropEnabled();
void GUIClip_CUSTOM_INTERNAL_GetAbsoluteMousePosition(Vector2f* out);
// The point is both input and output: with no return value, the converted position can reach the
// caller only by overwriting it. A caller that still needs the original has to keep a copy.
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point);
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point);
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect);

void GUIUtility_CUSTOM_SetHasKeyboardControl(MonoBoolean value);
MonoBoolean GUIUtility_CUSTOM_GetMouseUsed();
void GUIUtility_CUSTOM_SetMouseUsed(MonoBoolean used);
void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(MonoBoolean ate);
void GUIUtility_CUSTOM_SetKeyboardScriptInstanceID(int instanceID);
MonoBoolean GUIUtility_CUSTOM_CurrentScriptHasKeyboardFocus();
int GUIUtility_CUSTOM_GetKeyboardDirection();
void GUIUtility_CUSTOM_SetKeyboardDirection(int direction);
MonoObject* GUIUtility_CUSTOM_GetInGameWindowsIDList();
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int index);
void GUIUtility_CUSTOM_Internal_ExitGUI();
MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer();
void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* text);
MonoBoolean GUIUtility_Get_Custom_PropTextFieldInput();
void GUIUtility_Set_Custom_PropTextFieldInput(MonoBoolean input);
// The getter fills a caller-supplied vector and the setter below reads one through a const
// pointer, so no vector is passed or returned by value.
void GUIUtility_CUSTOM_INTERNAL_get_textFieldCursorPos(Vector2f* out);
void GUIUtility_CUSTOM_INTERNAL_set_textFieldCursorPos(const Vector2f* position);
MonoString* GUIUtility_Get_Custom_PropCompositionString();

// GUIStyle: the style is the managed GUIStyle; its native record is checked
// against the styles that exist before it is used.
void GUI_CUSTOM_InitializeGUIClipTexture();
MonoObject* GUI_Get_Custom_PropBlendMaterial();
MonoObject* GUI_Get_Custom_PropBlitMaterial();
void GUIStyle_CUSTOM_Init(MonoObject* style);
void GUIStyle_CUSTOM_Cleanup(MonoObject* style);
void GUIStyle_CUSTOM_Internal_ApplyToCache(MonoObject* style);
// Four flags of one type stand in a row, so a swapped pair compiles silently. The order is hover,
// active, on, keyboard focus.
void GUIStyle_CUSTOM_Internal_Draw(MonoObject* style, const Rectf* position, MonoString* text, MonoObject* image,
                                   MonoBoolean isHover, MonoBoolean isActive, MonoBoolean on,
                                   MonoBoolean hasKeyboardFocus);
// Begins with the same eight parameters as the plain draw call, then adds the selection: a
// composition flag, two text indices and two colours. The indices share a type, as do the colours,
// so their order matters too.
void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* style, const Rectf* position, MonoString* text,
                                                    MonoObject* image, MonoBoolean isHover, MonoBoolean isActive,
                                                    MonoBoolean on, MonoBoolean hasKeyboardFocus,
                                                    MonoBoolean drawSelectionAsComposition, int firstSelected,
                                                    int lastSelected, const ColorRGBAf* cursorColor,
                                                    const ColorRGBAf* selectionColor);
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(MonoObject* style, const Rectf* position, MonoString* text,
                                                       MonoObject* image, int index, const ColorRGBAf* cursorColor);
void GUIStyle_CUSTOM_Internal_CalcSize(MonoObject* style, MonoString* text, MonoObject* image, Vector2f* size);
// Gives two results through separate float pointers, the minimum first and the maximum second.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(MonoObject* style, MonoString* text, MonoObject* image, float* minWidth,
                                              float* maxWidth);
// Goes from a text index to a pixel position, written to point. The next function goes the other
// way, taking a const point and returning the index.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(MonoObject* style, const Rectf* position,
                                                                   MonoString* text, MonoObject* image, int index,
                                                                   Vector2f* point);
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(MonoObject* style, const Rectf* position,
                                                                MonoString* text, MonoObject* image,
                                                                const Vector2f* point);
float GUIStyle_CUSTOM_Internal_GetLineHeight(MonoObject* style);
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset();
// Takes a font and no style, so the setting does not belong to one particular style.
void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font);

// The list is the managed IDList; its native record is checked against the
// lists that exist before it is used.
void IDList_CUSTOM_ResetIdx(MonoObject* list);
int IDList_CUSTOM_CalculateNextFromHintList(MonoObject* list, int hint);
void IDList_CUSTOM_Internal_SkipToControlID(MonoObject* list, int controlID);

} // namespace Mirel
