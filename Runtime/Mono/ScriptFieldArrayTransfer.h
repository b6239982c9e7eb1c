#pragma once

// Array (T[]) and list (List<T>) fields of scripts: which element types are
// stored, their binary form and type-tree shape, how the managed array is
// replaced on read, how a list becomes its item array and count, and how
// arrays of nested serializable objects are walked.

#include "Runtime/Mono/ScriptFieldTransfer.h"

namespace Mirel
{

// One array or list field of the owner (null while a type tree is built for
// an array's element class). Unsupported element types are skipped.
template <class TransferFunction>
void TransferScriptFieldArray(MonoObject* owner, const ScriptFieldContext& context, MonoClassField* field,
                              const char* name, TransferFunction& transfer, MonoType* type, int kind, int flags);

} // namespace Mirel
