/*
 * Moves one array or List field of a script between its managed object and a transfer, which may
 * describe a type tree, write or read binary data, or remap object references.
 * TransferScriptFieldArray reduces both kinds of field to one ScriptArray, then
 * TransferByElementKind picks a path by element type: plain values through a native vector,
 * strings, references as instance IDs, or nested objects walked field by field. The nested path
 * calls TransferScriptFields, which can come back here for inner arrays, bounded by the depth in
 * the context. On a read, the first three paths store a new managed array only after the transfer
 * reports no error.
 */
#include "Runtime/Mono/ScriptFieldArrayTransfer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Mirel
{

namespace
{

// The array a field's transfer works on: a plain array field of its owner,
// or a list's item array with the list's count.
struct ScriptArray
{
    // The object whose field holds the array: the script object for T[], the list itself for
    // List<T>. Null means a T[] without an instance; GetArray then gives null and StoreArray does
    // nothing.
    MonoObject* owner = nullptr;
    MonoClassField* field = nullptr;
    MonoClass* elementClass = nullptr;
    // The MONO_TYPE_ value of elementClass. An enum appears as MONO_TYPE_VALUETYPE, not as its
    // underlying integer, so the integer cases never catch it.
    int elementKind = 0;
    // Set for lists only, together with countField. A null list tells GetCount and StoreArray that
    // the array's own length is the count.
    MonoObject* list = nullptr;
    MonoClassField* countField = nullptr;
};

// Known at compile time, so if constexpr can choose the branch. Paths whose elements cannot refer
// to an engine object use it to return at once.
template <class TransferFunction>
constexpr bool IsArrayRemap()
{
    return std::is_same<TransferFunction, PPtrRemapTransfer>::value;
}

// Brings both field kinds to one shape. For int[] scores the owner is the script and the field is
// scores; for List<int> scores the owner is the list and the field is its item array, with _size
// as the count. False leaves the field out of the transfer.
bool ResolveArrayElementType(int kind, MonoType* type, MonoClassField* field, MonoObject* owner, ScriptArray& out)
{
    if (kind == MONO_TYPE_SZARRAY)
    {
        out.owner = owner;
        out.field = field;
        out.elementClass = mono_class_get_element_class(mono_class_from_mono_type(type));
    }
    else
    {
        MonoClassField* items = GetListItemsField(kind, type);
        if (!items)
            return false;
        MonoClass* listClass = mono_class_from_mono_type(type);
        MonoClassField* countField = mono_class_get_field_from_name(listClass, "_size");
        MonoType* itemsType = mono_field_get_type(items);
        // Both parts are needed: _size carries the count, and only a one-dimensional item array
        // yields the element class and the addresses used later.
        if (!countField || mono_type_get_type(itemsType) != MONO_TYPE_SZARRAY)
            return false;
        MonoObject* list = nullptr;
        if (owner)
            mono_field_get_value(owner, field, &list);
        // A null list field gets a list for any transfer, a write included;
        // TransferScriptFieldArray puts it into the field later. With an owner the list's
        // constructor runs. Without one it does not, so the item array stays null and counts as 0
        // elements.
        if (!list)
            list = owner ? CreateScriptFieldObject(listClass) : CreateManagedObject(listClass);
        if (!list)
            return false;
        out.owner = list;
        out.field = items;
        out.list = list;
        out.countField = countField;
        out.elementClass = mono_class_get_element_class(mono_class_from_mono_type(itemsType));
    }
    if (!out.elementClass)
        return false;
    out.elementKind = mono_type_get_type(mono_class_get_type(out.elementClass));
    return true;
}

MonoArray* GetArray(const ScriptArray& array)
{
    MonoArray* value = nullptr;
    if (array.owner)
        mono_field_get_value(array.owner, array.field, &value);
    return value;
}

// The list's count where there is one (never past the item array), else the
// array's length; 0 for a null array.
int GetCount(const ScriptArray& array, MonoArray* managed)
{
    // An item array can have spare room: with _size 3 and a length of 4 the count is 3. A _size of
    // 6 over the same array gives 4, and a negative one gives 0, so loops and copies stay inside
    // the array.
    const int length = GetManagedArrayLength(managed);
    if (!array.list)
        return length;
    int32_t count = 0;
    mono_field_get_value(array.list, array.countField, &count);
    return count < 0 ? 0 : (count > length ? length : count);
}

void StoreArray(const ScriptArray& array, MonoArray* managed, int count)
{
    if (!array.owner)
        return;
    // For a field of reference type mono_field_set_value takes the reference itself; for a value
    // type, such as the count below, it takes the address of the value.
    mono_field_set_value(array.owner, array.field, managed);
    // Array and count must change together. A shorter item array with the old count left in place
    // would let the list index past its end.
    if (array.list)
    {
        int32_t value = count;
        mono_field_set_value(array.list, array.countField, &value);
    }
}

// mono_array_new clears the elements, so reference slots start as null and the collector can scan
// the array while it is still being filled.
MonoArray* NewArray(MonoClass* elementClass, size_t count)
{
    return mono_array_new(GetManagedDomain(), elementClass, count);
}

// "vector" > "Array" > the element the callback adds.
template <class AddElement>
void VectorTypeTree(TypeTreeTransfer& transfer, const char* name, int flags, bool align, AddElement addElement)
{
    // Nodes close in reverse order: EndVariableSizeNode ends the array node, EndNode the vector
    // node. The element is described once, whatever number of elements an instance holds.
    transfer.BeginNode(name, "vector", nullptr, flags);
    transfer.BeginArrayNode("Array", "Array", 0);
    addElement();
    transfer.EndVariableSizeNode();
    if (align)
        transfer.Align();
    transfer.EndNode();
}

// Rows of plain values copied between the managed array and a native vector
// of T: numbers, bytes, bools, enums and engine value types.
template <class T, class TransferFunction>
void TransferPlainArray(const ScriptArray& array, const char* name, int flags, bool align, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTree())
    {
        // Only a default T is described and the managed array is not touched, so this works
        // without an owner.
        VectorTypeTree(transfer, name, flags, align,
                       [&]
                       {
                           T element{};
                           transfer.Transfer(element, "data");
                       });
    }
    else if constexpr (IsArrayRemap<TransferFunction>())
    {
        return;
    }
    else
    {
        // The runtime's element layout must be the engine's.
        if (mono_class_array_element_size(array.elementClass) != int(sizeof(T)))
            return;
        // The vector stands between the transfer and the managed array, so a read that fails
        // halfway has not changed what the script sees.
        std::vector<T> values;
        if constexpr (TransferFunction::IsWriting())
        {
            MonoArray* managed = GetArray(array);
            const int count = GetCount(array, managed);
            values.resize(size_t(count));
            // With a count of 0 the managed array may be null, and no element address may be
            // formed from it.
            if (count)
                std::memcpy(values.data(), mono_array_addr_with_size(managed, sizeof(T), 0), count * sizeof(T));
        }
        transfer.Transfer(values, name, flags);
        if (align)
            transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.HasError())
                return;
            // The array is replaced, not refilled: a script that kept a reference to the old one
            // still sees the old values. For a list the new array has no spare room, so length and
            // count are equal.
            MonoArray* managed = NewArray(array.elementClass, values.size());
            if (!values.empty())
                std::memcpy(mono_array_addr_with_size(managed, sizeof(T), 0), values.data(), values.size() * sizeof(T));
            if constexpr (std::is_same<T, uint8_t>::value)
            {
                // Bools read from data are 0 or 1, as the runtime expects.
                if (array.elementKind == MONO_TYPE_BOOLEAN)
                {
                    uint8_t* bytes = reinterpret_cast<uint8_t*>(mono_array_addr_with_size(managed, 1, 0));
                    for (size_t i = 0; i < values.size(); ++i)
                        bytes[i] = bytes[i] != 0;
                }
            }
            StoreArray(array, managed, int(values.size()));
        }
    }
}

template <class TransferFunction>
void TransferStringArray(const ScriptArray& array, const char* name, int flags, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTree())
    {
        VectorTypeTree(transfer, name, flags, false,
                       [&]
                       {
                           std::string element;
                           transfer.Transfer(element, "data");
                       });
    }
    else if constexpr (IsArrayRemap<TransferFunction>())
    {
        return;
    }
    else
    {
        std::vector<std::string> values;
        if constexpr (TransferFunction::IsWriting())
        {
            // A null string is written as an empty one, since ConvertManagedString gives empty
            // text for it, and so it comes back as an empty string, not as null.
            MonoArray* managed = GetArray(array);
            const int count = GetCount(array, managed);
            values.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                values.push_back(ConvertManagedString(mono_array_get(managed, MonoString*, i)));
        }
        transfer.Transfer(values, name, flags);
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.HasError())
                return;
            MonoArray* managed = NewArray(array.elementClass, values.size());
            // mono_array_setref tells the collector about the stored reference; a plain memory
            // copy, as used for number arrays, would not.
            for (size_t i = 0; i < values.size(); ++i)
                mono_array_setref(managed, i, CreateManagedString(values[i]));
            StoreArray(array, managed, int(values.size()));
        }
    }
}

// Elements travel as instance IDs. Writing and remapping collect the IDs from the managed array
// first; reading starts with an empty vector and turns each ID it gets into a managed object.
template <class TransferFunction>
void TransferReferenceArray(const ScriptArray& array, const char* name, int flags, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTree())
    {
        VectorTypeTree(transfer, name, flags, false,
                       [&]
                       {
                           transfer.BeginNode("data", MakePPtrTypeName(array.elementClass).c_str(), nullptr, 0);
                           int fileID = 0;
                           int pathID = 0;
                           transfer.TransferWithTypeString(fileID, "m_FileID", "SInt32", kMarkedFieldFlag);
                           transfer.TransferWithTypeString(pathID, "m_PathID", "SInt32", kMarkedFieldFlag);
                           transfer.EndNode();
                       });
    }
    else
    {
        const bool threaded = (transfer.GetOptions() & kReadOnLoadingThread) != 0;
        std::vector<PPtr<Object>> references;
        MonoArray* managed = nullptr;
        int count = 0;
        if constexpr (!TransferFunction::IsReading())
        {
            managed = GetArray(array);
            count = GetCount(array, managed);
            references.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                references.emplace_back(GetScriptReferenceInstanceID(mono_array_get(managed, MonoObject*, i)));
        }
        // Kept so that the remap below can tell which IDs the transfer changed.
        const std::vector<PPtr<Object>> before = references;
        transfer.Transfer(references, name, flags);
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.HasError())
                return;
            // An ID that resolves to nothing, or to an object of the wrong class, leaves a null in
            // its slot, so the other elements keep their indices.
            MonoArray* result = NewArray(array.elementClass, references.size());
            for (size_t i = 0; i < references.size(); ++i)
                mono_array_setref(
                    result, i,
                    ResolveScriptReference(references[i].GetInstanceID(), array.elementClass, name, threaded));
            StoreArray(array, result, int(references.size()));
        }
        else if constexpr (IsArrayRemap<TransferFunction>())
        {
            // A remap that does not read back only visits the references, and the script's array
            // must stay as it is.
            if (!transfer.ReadsBack())
                return;
            // After a remap that reads back, a null array field holds an empty array. The count is
            // 0 here, so the loop does not run.
            if (!managed)
                managed = NewArray(array.elementClass, 0);
            for (int i = 0; i < count; ++i)
            {
                // Only changed slots are looked up again. With IDs 10, 20, 30 turned into 10, 25,
                // 30, slot 1 alone is replaced and the others keep their objects.
                if (references[size_t(i)] != before[size_t(i)])
                    mono_array_setref(managed, i,
                                      ResolveScriptReference(references[size_t(i)].GetInstanceID(), array.elementClass,
                                                             name, threaded));
            }
            StoreArray(array, managed, count);
        }
    }
}

// The stored form has no mark for a null element, so each slot needs an object whose fields can be
// walked. The new object is put into the array itself, which means that even a write fills null
// slots of the script's array.
MonoObject* GetOrCreateScriptArrayElement(MonoArray* managed, int index, MonoClass* elementClass)
{
    MonoObject* element = mono_array_get(managed, MonoObject*, index);
    if (!element)
    {
        element = CreateScriptFieldObject(elementClass);
        if (element)
            mono_array_setref(managed, index, element);
    }
    return element;
}

// The array's elements, walked; a null element gets a new object first.
template <class TransferFunction>
void TransferNestedElements(MonoArray* managed, int count, const ScriptFieldContext& elementContext,
                            TransferFunction& transfer)
{
    for (int i = 0; i < count; ++i)
    {
        if constexpr (TransferFunction::IsReading())
        {
            // Checked before the next element is created, so that a read that ran out does not go
            // on constructing script objects.
            if (transfer.HasError())
                return;
        }
        // The walk uses the array's element class, not the object's own class: an element of a
        // derived class has only the fields of the declared class and its bases transferred.
        ScriptFieldContext context = elementContext;
        context.instance = GetOrCreateScriptArrayElement(managed, i, elementContext.klass);
        if (context.instance)
            TransferScriptFields(context, transfer);
    }
}

template <class TransferFunction>
void TransferNestedClassArray(const ScriptArray& array, const ScriptFieldContext& owning, const char* name, int flags,
                              TransferFunction& transfer)
{
    const EngineManagedClassTable& table = *owning.classTable;
    // Private fields are judged by the element class's own attribute, not by that of the class
    // owning the array. The depth grows by one per nesting level, which ends the walk of a class
    // that holds an array of itself.
    const ScriptFieldContext elementContext{nullptr, array.elementClass,
                                            ClassHasSerializePrivateVariables(array.elementClass, table), &table,
                                            owning.depth + 1};
    if constexpr (TransferFunction::IsTypeTree())
    {
        transfer.BeginNode(name, mono_class_get_name(array.elementClass), nullptr, flags);
        transfer.BeginArrayNode("Array", "Array", 0);
        transfer.BeginNode("data", "Generic Mono", nullptr, 0);
        // The context has no instance here, so one element is described from its class alone.
        TransferScriptFields(elementContext, transfer);
        transfer.EndNode();
        transfer.EndVariableSizeNode();
        transfer.EndNode();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        MonoArray* managed = GetArray(array);
        int32_t count = GetCount(array, managed);
        // The binary form is the count followed by the fields of each element, with nothing
        // between elements; the read below must take them in the same order.
        transfer.Transfer(count, "size");
        TransferNestedElements(managed, count, elementContext, transfer);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // Each element takes at least one byte of data: a count beyond the
        // bytes that remain is refused before anything is allocated.
        CacheReader& reader = transfer.GetCacheReader();
        int32_t count = 0;
        reader.ReadValue(count);
        if (reader.HasError())
            return;
        // A count of 50 with 20 bytes left is refused, as is a negative one. StoreArray has not
        // run at this point, so the old array stays in place.
        if (count < 0 || size_t(count) > reader.GetRemaining())
        {
            reader.CheckAvailable(SIZE_MAX);
            return;
        }
        MonoArray* managed = GetArray(array);
        // An array of the right length is reused, and its element objects keep their identity and
        // the fields that are not stored. The test uses the length: a list holding 3 elements in
        // an array of 4 gets a new array when 3 are read.
        if (!managed || GetManagedArrayLength(managed) != count)
        {
            managed = NewArray(array.elementClass, size_t(count));
            StoreArray(array, managed, count);
        }
        else if (array.list)
            StoreArray(array, managed, count);
        TransferNestedElements(managed, count, elementContext, transfer);
    }
    else
    {
        MonoArray* managed = GetArray(array);
        // The elements inherit the field's flags for the length of the walk; push and pop must
        // stay paired around it.
        transfer.PushMetaFlag(flags);
        TransferNestedElements(managed, GetCount(array, managed), elementContext, transfer);
        transfer.PopMetaFlag(flags);
    }
}

// False when the element type is not stored.
template <class TransferFunction>
bool TransferByElementKind(const ScriptArray& array, const ScriptFieldContext& context, const char* name, int flags,
                           TransferFunction& transfer)
{
    const EngineManagedClassTable& table = *context.classTable;
    MonoClass* element = array.elementClass;
    // Kinds that need no class comparison come first. Only one-byte elements ask for alignment
    // after the data, here and further down.
    switch (array.elementKind)
    {
    case MONO_TYPE_I4:
        TransferPlainArray<int32_t>(array, name, flags, false, transfer);
        return true;
    case MONO_TYPE_R4:
        TransferPlainArray<float>(array, name, flags, false, transfer);
        return true;
    case MONO_TYPE_U1:
        TransferPlainArray<uint8_t>(array, name, flags, true, transfer);
        return true;
    case MONO_TYPE_STRING:
        TransferStringArray(array, name, flags, transfer);
        return true;
    default:
        break;
    }
    // References are tested before nested objects, so a class that derives from an engine class is
    // stored as a reference even when it is marked serializable. What matches no branch gives
    // false: an array of arrays, for example, or one of doubles, although a single double field is
    // stored.
    if (element == table.vector3)
        TransferPlainArray<Vector3f>(array, name, flags, false, transfer);
    else if (element == table.vector2)
        TransferPlainArray<Vector2f>(array, name, flags, false, transfer);
    else if (element == table.vector4)
        TransferPlainArray<Vector4f>(array, name, flags, false, transfer);
    else if (element == table.quaternion)
        TransferPlainArray<Quaternionf>(array, name, flags, false, transfer);
    else if (element == table.matrix4x4)
        TransferPlainArray<Matrix4x4f>(array, name, flags, false, transfer);
    else if (element == table.color)
        TransferPlainArray<ColorRGBAf>(array, name, flags, false, transfer);
    else if (element == table.color32)
        TransferPlainArray<ColorRGBA32>(array, name, flags, false, transfer);
    else if (element == table.rect)
        TransferPlainArray<Rectf>(array, name, flags, false, transfer);
    else if (element == table.layerMask)
        TransferPlainArray<ScriptBitField>(array, name, flags, false, transfer);
    else if (array.elementKind == MONO_TYPE_BOOLEAN)
        TransferPlainArray<uint8_t>(array, name, flags | 0x100, true, transfer);
    else if (array.elementKind == MONO_TYPE_VALUETYPE && mono_class_is_enum(element))
    {
        // Only byte and int enums have a stored form. An enum over long is reported by field name
        // and the field is skipped.
        const int underlying = GetEnumUnderlyingKind(element);
        if (underlying == MONO_TYPE_U1)
            TransferPlainArray<uint8_t>(array, name, flags, true, transfer);
        else if (underlying == MONO_TYPE_I4)
            TransferPlainArray<int32_t>(array, name, flags, false, transfer);
        else
        {
            ReportUnsupportedEnum(name);
            return false;
        }
    }
    else if (array.elementKind == MONO_TYPE_CLASS && GetReferenceFieldClassID(element) != -1)
        TransferReferenceArray(array, name, flags, transfer);
    else if (array.elementKind == MONO_TYPE_CLASS && context.depth <= kMaxScriptFieldDepth &&
             IsNestableScriptClass(element))
        TransferNestedClassArray(array, context, name, flags, transfer);
    else
        return false;
    return true;
}

} // namespace

template <class TransferFunction>
void TransferScriptFieldArray(MonoObject* owner, const ScriptFieldContext& context, MonoClassField* field,
                              const char* name, TransferFunction& transfer, MonoType* type, int kind, int flags)
{
    ScriptArray array;
    // A field that cannot be resolved or whose element type is not stored is left without touching
    // its value; a list made for it is dropped.
    if (!ResolveArrayElementType(kind, type, field, owner, array))
        return;
    if (!TransferByElementKind(array, context, name, flags, transfer))
        return;
    // The list object goes (back) into its field once it was transferred.
    if (array.list && owner)
        mono_field_set_value(owner, field, array.list);
}

// The template's body is visible in this file only, so each transfer type that callers use must be
// instantiated here, or linking fails.
template void TransferScriptFieldArray<TypeTreeTransfer>(MonoObject*, const ScriptFieldContext&, MonoClassField*,
                                                         const char*, TypeTreeTransfer&, MonoType*, int, int);
template void TransferScriptFieldArray<BinaryWriteTransfer>(MonoObject*, const ScriptFieldContext&, MonoClassField*,
                                                            const char*, BinaryWriteTransfer&, MonoType*, int, int);
template void TransferScriptFieldArray<BinaryReadTransfer>(MonoObject*, const ScriptFieldContext&, MonoClassField*,
                                                           const char*, BinaryReadTransfer&, MonoType*, int, int);
template void TransferScriptFieldArray<PPtrRemapTransfer>(MonoObject*, const ScriptFieldContext&, MonoClassField*,
                                                          const char*, PPtrRemapTransfer&, MonoType*, int, int);

} // namespace Mirel
