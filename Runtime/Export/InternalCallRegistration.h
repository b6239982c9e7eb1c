#pragma once

// The engine's internal calls: managed methods without a body that the
// runtime binds, on their first call, to the native function registered under
// "MirelEngine.<Class>::<method>".
//
// Plain getters, setters and forwarding calls are made from the engine
// function by the templates of ScriptCall.h, straight from their table entry.
//
// Conventions every implementation follows:
// - The call's object is resolved from its wrapper (ScriptingObjectToObject);
//   a null result raises NullReferenceException (empty message) and the call
//   returns at once. Arguments converted before the object (names, texts)
//   are converted first, so that their failure wins.
// - Objects the engine stores as references pass on as the wrapper's
//   instance ID (0 for null); objects used at once go through the resolver.
// - Engine objects returned to scripts go through GetManagedWrapper.
// - Strings become engine strings through ConvertManagedString (null is
//   the empty string); string results are new managed strings.
// - Arrays pass on as element 0 and the count. A null array where the call
//   needs one (a mesh's vertices and tangents) raises NullReferenceException
//   with an empty message (RequireManagedArray); where a call takes null as
//   "nothing" (the other channels of a mesh) it is a count of 0. Array results are made by CreateManagedArrayFromMemory
//   (an empty array, never null).
// - Structures cross by address: getters fill the out-address, setters read
//   the in-address. A managed bool is one byte, true when non-zero.
// - Invalid input raises MirelException; the Raise functions make the
//   exception pending and the call returns normally.

#include <cstddef>

namespace Mirel
{

struct InternalCallEntry
{
    const char* name;
    const void* function;
};

// Every internal call of the engine, in registration order.
const InternalCallEntry* GetInternalCallTable(size_t& count);

// Registers every entry of the table with the runtime, once.
void InvokeInternalCallRegistrars();
// Called once by the runtime start, after the root domain exists.
void RegisterAllInternalCalls();

} // namespace Mirel
