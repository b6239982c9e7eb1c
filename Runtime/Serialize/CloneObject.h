#pragma once

// Copies of engine objects: a game object with its whole transform
// sub-hierarchy and all components, or a single asset. Each source object is
// written with the binary write transfer into an in-memory block cache and
// read back into an empty object of its class; references between the source
// objects are then pointed at the copies. Main thread only.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/RemapFunctorVectorMap.h"

namespace Mirel
{

class Object;
class GameObject;
class Component;

// The copy of the source object, or null. The table receives (source ID, copy
// ID) for every object copied, sorted by source ID. The copies are registered
// but not awoken.
Object* CloneObject(Object& source, RemapTable& remappedIDs);
// CloneObject, the "(Clone)" suffix on the copy's name and, for a game object
// or a component, the world position and rotation of the copy's transform.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          RemapTable& remappedIDs);
// InstantiateObject, then the copies are awoken.
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
// CloneObject, the "(Clone)" suffix, then the copies are awoken.
Object* CloneObjectNamed(Object& source);
// Clears the object flags of every copy of the table and awakes the copies as
// one batch (awake mode 4, in class order).
void AwakeClonedObjects(const RemapTable& remappedIDs);

GameObject* CastToGameObject(Object* object);
Component* CastToComponent(Object* object);

} // namespace Mirel
