#pragma once

// Internal calls of MirelEngine.Component that find a sibling component.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The first component of the class ID on the call's component's game object;
// a component on no game object raises MirelException. The transform,
// camera and rigidbody properties are one table entry each.
MonoObject* Component_SiblingOfClassID(MonoObject* self, int classID);
template <int ClassID>
MonoObject* Component_SiblingOfClass(MonoObject* self)
{
    return Component_SiblingOfClassID(self, ClassID);
}
MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* managedType);

} // namespace Mirel
