#pragma once

// Internal calls of MirelEngine.Input: the frame's input as the input step
// left it: touches, the emulated mouse, keys by code and by name, named
// axes and the accelerometer.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// A key name that names no key raises MirelException "Input Key named: %s is
// unknown".
MonoBoolean Input_CUSTOM_GetKeyString(MonoString* name);
MonoBoolean Input_CUSTOM_GetKeyDownString(MonoString* name);
MonoBoolean Input_CUSTOM_GetKeyUpString(MonoString* name);
// Key code 0 is false; a code outside 0..529 raises MirelException "Invalid
// KeyCode enum.".
MonoBoolean Input_CUSTOM_GetKeyUpInt(int key);
// The value of largest magnitude among the axes of that name; 0 for none.
float Input_CUSTOM_GetAxis(MonoString* name);
// Mouse button n is key 323 + n; a button whose key is not a key code is
// never held.
MonoBoolean Input_CUSTOM_GetMouseButton(int button);
MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button);
MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button);
Vector3f Input_Get_Custom_PropMousePosition();
Vector3f Input_Get_Custom_PropAcceleration();
// An index outside the current touches raises MirelException
// "Index out of bounds.".
TouchRecord Input_CUSTOM_GetTouch(int index);

} // namespace Mirel
