/*
 * Connects the friction and combine properties of managed physic materials to the native
 * PhysicMaterial. Each call looks up the native object behind self first and touches it only when
 * that lookup gives one. No value is kept here; it passes straight through.
 */
#include "Runtime/ExportGenerated/MirelEnginePhysicMaterial.h"

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

float PhysicMaterial_Get_Custom_PropDynamicFriction(MonoObject* self)
{
    PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self);
    // Without a native object the getter gives 0, which looks the same as a real friction of 0.
    return material ? material->GetDynamicFriction() : 0.0f;
}

void PhysicMaterial_Set_Custom_PropDynamicFriction(MonoObject* self, float value)
{
    if (PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self))
        material->SetDynamicFriction(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction(MonoObject* self)
{
    PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self);
    return material ? material->GetStaticFriction() : 0.0f;
}

void PhysicMaterial_Set_Custom_PropStaticFriction(MonoObject* self, float value)
{
    if (PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self))
        material->SetStaticFriction(value);
}

void PhysicMaterial_Set_Custom_PropFrictionCombine(MonoObject* self, int value)
{
    // The combine mode goes on as a plain int, with no range check at this level.
    if (PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self))
        material->SetFrictionCombine(value);
}

void PhysicMaterial_Set_Custom_PropBounceCombine(MonoObject* self, int value)
{
    if (PhysicMaterial* material = ScriptingObjectToObjectOrRaise<PhysicMaterial>(self))
        material->SetBounceCombine(value);
}

} // namespace Mirel
