/*
 * Declares the calls that read and write a physic material's friction and write its combine modes.
 */
#pragma once

// Internal calls of MirelEngine.PhysicMaterial.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// Gives 0 when self has no native material.
float PhysicMaterial_Get_Custom_PropDynamicFriction(MonoObject* self);
void PhysicMaterial_Set_Custom_PropDynamicFriction(MonoObject* self, float value);
float PhysicMaterial_Get_Custom_PropStaticFriction(MonoObject* self);
void PhysicMaterial_Set_Custom_PropStaticFriction(MonoObject* self, float value);
// Both combine modes pass as plain ints.
void PhysicMaterial_Set_Custom_PropFrictionCombine(MonoObject* self, int value);
void PhysicMaterial_Set_Custom_PropBounceCombine(MonoObject* self, int value);

} // namespace Mirel
