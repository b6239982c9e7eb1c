#pragma once

// Creates global managers for a test and puts them in their context slots;
// destroying them clears the slots again.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "support/ClassRegistration.h"

namespace Mirel
{

// Produces a manager and installs it in its slot.
template <typename T>
T* CreateManagerInSlot(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::kClassID));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

} // namespace Mirel
