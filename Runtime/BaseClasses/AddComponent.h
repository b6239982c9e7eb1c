#pragma once

#include <string>

namespace Mirel
{

class Component;
class GameObject;
class Object;

// Produces a component of the class and attaches it to the game object with
// no rule check (requirements, duplicates and scripts are the checked add's
// business): Reset, attach, the script for a script component, Reset again,
// ResetFromContext, AwakeObject (4). Null, with the reason in error when
// given, when the class cannot be produced or is not a component.
Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error);

// How a new script component gets its script (installed by the scripting
// bridge): called with the component and the script's instance ID, 0 for none.
typedef void AttachScriptFunction(Component& component, int scriptInstanceID);
void SetAttachScriptFunction(AttachScriptFunction* function);

} // namespace Mirel
