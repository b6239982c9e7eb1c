#pragma once

// Creates global managers for a test and puts them in their context slots;
// destroying them clears the slots again.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace Mirel
{

// Registers the classes once per process; later calls do nothing.
template <typename... Classes>
void RegisterTestClassesOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    (RegisterClassStartup<Classes>(), ...);
    Object::InitializeAllClasses();
}

// Produces a manager and installs it in its slot.
template <typename T>
T* CreateManagerInSlot(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::kClassID));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

} // namespace Mirel
