#pragma once

// The walk over a managed instance's fields that the four transfer kinds run
// for script components: nothing is generated per script class; every walk
// asks the runtime for the class's fields, their attributes, types and
// offsets, and decides per field how to transfer it. Array and list fields go
// to TransferScriptFieldArray.

#include "Runtime/Mono/EngineManagedClassTable.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{

// Meta flags of every script field node; bool and byte fields add 0x100.
constexpr int kScriptFieldFlags = 0x800;
constexpr int kScriptByteFieldFlags = 0x900;
// Nested objects deeper than this end their class level's walk.
constexpr int kMaxScriptFieldDepth = 7;

// One class level of one walk.
struct ScriptFieldContext
{
    // Null only while a type tree is built for an array's element class.
    MonoObject* instance;
    MonoClass* klass;
    bool serializePrivate;
    const EngineManagedClassTable* classTable;
    int depth;
};

// A LayerMask as a script field stores it: the type name and bytes of the
// engine's BitField (Runtime/Utilities/BitField.h), with no version. A type
// of its own, so that the two never meet in one program under one name.
struct ScriptBitField
{
    uint32_t m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

// The class's custom attributes hold SerializePrivateVariables or a class
// derived from it.
bool ClassHasSerializePrivateVariables(MonoClass* klass, const EngineManagedClassTable& table);
// The field's custom attributes hold SerializeField or a class derived from it.
bool FieldHasSerializeField(MonoClass* klass, MonoClassField* field, const EngineManagedClassTable& table);
// "PPtr<$" + the class's name + ">"; names longer than 120 bytes are cut there.
std::string MakePPtrTypeName(MonoClass* klass);
// A class that may be nested: serializable, from one of the script manager's
// loaded assemblies, not from the core library.
bool IsNestableScriptClass(MonoClass* klass);
// The engine class ID of a reference field's class; -1 for a class that is
// not an engine object class.
int GetReferenceFieldClassID(MonoClass* klass);
// The wrapper for a reference read from data: null for 0, for an object
// that has none, and (with a warning naming the field) for an object of
// another class than the field's.
MonoObject* ResolveScriptReference(int instanceID, MonoClass* fieldClass, const char* fieldName, bool threaded);
// The instance ID of a reference field's value; 0 for null.
int GetScriptReferenceInstanceID(MonoObject* value);
// A new object of the class with its default constructor run (an exception
// is logged and the object still used).
MonoObject* CreateScriptFieldObject(MonoClass* klass);
// "Unsupported enum type: %s" with the field's name, as an error.
void ReportUnsupportedEnum(const char* fieldName);
// For an enum class: the kind of its underlying type; 0 for anything else.
int GetEnumUnderlyingKind(MonoClass* klass);

// Walks one class level (its base classes first) with the transfer.
template <class TransferFunction>
void TransferScriptFields(const ScriptFieldContext& context, TransferFunction& transfer);

} // namespace Mirel
