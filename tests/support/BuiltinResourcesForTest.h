#pragma once

// The built-in resources table in a test executable without a resources
// file: every row is given an instance ID of its own, so that an object a
// test makes under that ID is what the engine's look-up by name finds.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ResourceManager.h"

#include <string>

namespace Mirel
{

inline int BuiltinResourceInstanceIDForTest(int localIdentifierInFile)
{
    return 2000000 + 2 * localIdentifierInFile;
}

// Fills the process's table once.
inline void InitializeBuiltinResourcesForTest()
{
    GetBuiltinResourceTable().Initialize([](const std::string&, int localID)
                                         { return BuiltinResourceInstanceIDForTest(localID); });
}

// An object that the look-up of the built-in row with this local identifier
// finds (until it is destroyed).
template <class T>
T* MakeBuiltinResourceForTest(int localIdentifierInFile)
{
    T* object = static_cast<T*>(Object::Produce(T::kClassID, BuiltinResourceInstanceIDForTest(localIdentifierInFile)));
    object->Reset();
    return object;
}

} // namespace Mirel
