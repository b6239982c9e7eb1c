#pragma once

// Internal calls of MirelEngine.iPhoneKeyboard: a script's on-screen keyboard
// object owns one keyboard record (its first field); the keyboard it opens is
// the platform's one keyboard.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

// The managed constructor's argument record, passed by value.
struct iPhoneKeyboardConstructorArguments
{
    MonoString* text;
    MonoString* placeholder;
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

void iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper(MonoObject* self,
                                                                    iPhoneKeyboardConstructorArguments arguments);
// An object without a record (destroyed) reads "", false, and destroys
// nothing.
MonoString* iPhoneKeyboard_Get_Custom_PropText(MonoObject* self);
MonoBoolean iPhoneKeyboard_Get_Custom_PropDone(MonoObject* self);
// Open or on screen: false once it closed, with done or without.
MonoBoolean iPhoneKeyboard_Get_Custom_PropActive(MonoObject* self);
// Safe on the managed finalizer's thread: the record is then freed on the
// main thread.
void iPhoneKeyboard_CUSTOM_Destroy(MonoObject* self);
void iPhoneKeyboard_Set_Custom_PropAutorotateToPortrait(MonoBoolean allowed);
void iPhoneKeyboard_Set_Custom_PropAutorotateToPortraitUpsideDown(MonoBoolean allowed);
void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeLeft(MonoBoolean allowed);
void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeRight(MonoBoolean allowed);

} // namespace Mirel
