#pragma once

// Registers a test's engine classes (and through them their bases) and
// builds the derived-from matrix.

#include "Runtime/BaseClasses/BaseObject.h"

namespace Mirel
{

// Does nothing (and returns false) when every class is registered already,
// so a fixture calls it in each SetUp and runs its own class set-up (message
// identifiers, handlers) only when it returns true; after a reset of the
// registry (EngineTestReset.h) it registers them again. A class-ID bound,
// when given, is the least the derived-from matrix covers.
template <typename... Classes>
bool RegisterClassesForTest(unsigned maxClassID = 0)
{
    if ((Object::ClassIDToRTTI(Classes::kClassID) && ...))
        return false;
    if (Object::GetMaxClassID() < maxClassID)
        Object::SetMaxClassID(maxClassID);
    ((Object::ClassIDToRTTI(Classes::kClassID) ? void() : void(RegisterClassStartup<Classes>())), ...);
    Object::InitializeAllClasses();
    return true;
}

} // namespace Mirel
