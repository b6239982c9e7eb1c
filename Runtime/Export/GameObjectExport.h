#pragma once

// The script-facing services that create game objects, add components by
// name and destroy objects for scripts.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

class GameObject;

// Adds the engine class or script class of that name through the checked
// add; the component's wrapper. A refusal is logged (log mode 4, the game
// object's instance ID) and gives null.
MonoObject* AddComponentByName(GameObject& gameObject, MonoString* name);

// A new active game object named by the string ("New Game Object" for null)
// with a Transform; null when it could not be made.
GameObject* CreateGameObjectWithTransform(MonoString* name);

// Destroys the object of the instance ID after the delay through the delayed
// calls. With a delay of 0 or less a behaviour, or every behaviour of a game
// object and of its direct children, is disabled at once. A dead instance ID
// does nothing; outside play mode it is refused with an error.
void DestroyObjectFromScript(int instanceID, float delay);

} // namespace Mirel
