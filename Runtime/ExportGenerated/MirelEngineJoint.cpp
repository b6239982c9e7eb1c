/*
 * Passes script access to joint properties on to the native joint. Each call first resolves self,
 * raising if that fails, and then does nothing more; a getter returns null in that case. The
 * connected body is a reference between objects, while the other properties are plain values.
 */
#include "Runtime/ExportGenerated/MirelEngineJoint.h"

#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    Joint* joint = ScriptingObjectToObjectOrRaise<Joint>(self);
    return joint ? GetManagedWrapper(static_cast<Rigidbody*>(joint->GetConnectedBody())) : nullptr;
}

// The body is passed by instance ID, unresolved: a dead body's ID is stored
// as it is and connects to the world.
void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body)
{
    // A null body becomes ID 0, the empty reference, which detaches the joint from any body.
    if (Joint* joint = ScriptingObjectToObjectOrRaise<Joint>(self))
        joint->SetConnectedBody(PPtr<Rigidbody>(body ? GetEngineObjectInstanceID(body) : 0));
}

// The vector comes by pointer and is read only once self has resolved; value must not be null
// then.
void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f* value)
{
    if (Joint* joint = ScriptingObjectToObjectOrRaise<Joint>(self))
        joint->SetAnchor(*value);
}

// Resolved as SpringJoint and not as Joint, because the spring settings exist only on the derived
// class.
void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value)
{
    if (SpringJoint* joint = ScriptingObjectToObjectOrRaise<SpringJoint>(self))
        joint->SetSpring(value);
}

void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value)
{
    if (SpringJoint* joint = ScriptingObjectToObjectOrRaise<SpringJoint>(self))
        joint->SetDamper(value);
}

void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value)
{
    if (SpringJoint* joint = ScriptingObjectToObjectOrRaise<SpringJoint>(self))
        joint->SetMaxDistance(value);
}

} // namespace Mirel
