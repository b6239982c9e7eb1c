/*
 * Declares the script entry points for a joint's connected body and anchor and for a spring
 * joint's spring, damper and maximum distance; self is the managed joint in each.
 */
#pragma once

// Internal calls of MirelEngine.Joint and MirelEngine.SpringJoint.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self);
void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body);
void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f* value);

void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value);
void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value);
void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value);

} // namespace Mirel
