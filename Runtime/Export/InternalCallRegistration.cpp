/*
 * Binds each entry of the internal-call table to its name in the Mono runtime, in one pass from
 * front to back.
 */
#include "Runtime/Export/InternalCallRegistration.h"

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void InvokeInternalCallRegistrars()
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    for (size_t i = 0; i < count; ++i)
        mono_add_internal_call(table[i].name, table[i].function);
}

void RegisterAllInternalCalls()
{
    InvokeInternalCallRegistrars();
}

} // namespace Mirel
