/*
 * Walks the fields of a script class, from its bases down, and hands each stored one to a transfer
 * that describes a type tree, writes or reads binary data, or remaps references.
 * TransferScriptFields drives the walk; TransferField decides whether a field is stored and picks
 * a path by its type, and nested objects lead back into TransferScriptFields one level deeper.
 * Binary data follows this walk, so the rules for skipping and ordering fields must be the same
 * for all transfers. ScriptFieldContext carries the instance, the class level, the private-field
 * rule and the depth; its instance may be null while a type tree is built.
 */
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptFieldArrayTransfer.h"

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/MirelEngineAnimationCurve.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <type_traits>

namespace Mirel
{

namespace
{

// The low three bits hold one access value, not separate flags: private is 1 and internal is 3, so
// the bits must be masked out and compared as a number.
constexpr uint32_t kFieldAccessMask = 0x7;
// Static, readonly and NonSerialized fields are never stored. Constants are covered as well, since
// they are static in metadata.
constexpr uint32_t kSkippedFieldAttributes =
    MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_INIT_ONLY | MONO_FIELD_ATTR_NOT_SERIALIZED;
// The Serializable mark is a bit in the type's flags, not an entry among its custom attributes, so
// AttributesHoldClass cannot find it.
constexpr uint32_t kTypeAttributeSerializable = 0x2000;

// Recognises an attribute by the class of its constructor, so no attribute object is created and
// no script code runs. Attributes derived from the wanted class count too. It takes over the list
// it is given and frees it.
bool AttributesHoldClass(MonoCustomAttrInfo* attributes, MonoClass* wanted)
{
    if (!attributes)
        return false;
    bool found = false;
    // A null wanted class ends the loop at once instead of returning early, so that the list is
    // still freed below.
    for (int i = 0; wanted && i < attributes->num_attrs && !found; ++i)
    {
        MonoMethod* constructor = attributes->attrs[i].ctor;
        MonoClass* klass = constructor ? mono_method_get_class(constructor) : nullptr;
        found = klass && (klass == wanted || mono_class_is_subclass_of(klass, wanted, false));
    }
    // A cached list belongs to the runtime and must not be freed.
    if (!attributes->cached)
        mono_custom_attrs_free(attributes);
    return found;
}

// The branches in this file count on PPtrRemapTransfer being neither a reading nor a writing
// transfer, which is why it is recognised by its type.
template <class TransferFunction>
constexpr bool IsRemap()
{
    return std::is_same<TransferFunction, PPtrRemapTransfer>::value;
}

template <class TransferFunction>
bool IsThreaded(TransferFunction& transfer)
{
    return (transfer.GetOptions() & kReadOnLoadingThread) != 0;
}

// A value transferred in place at the field's offset; a type tree without an
// instance describes a zeroed scratch value.
template <class T, class TransferFunction>
void TransferInPlace(const ScriptFieldContext& context, MonoClassField* field, const char* name, int flags,
                     TransferFunction& transfer, bool align)
{
    // Zeroed so that a type tree never copies from uninitialised memory; the buffer has at least
    // 64 bytes and grows with larger types.
    alignas(16) unsigned char scratch[sizeof(T) < 64 ? 64 : sizeof(T)] = {};
    // For an instance field the offset counts from the start of the object, its header included,
    // so it is added to the object pointer as it is.
    void* address = context.instance
                        ? static_cast<void*>(reinterpret_cast<char*>(context.instance) + mono_field_get_offset(field))
                        : static_cast<void*>(scratch);
    // The runtime's layouts of these values are the engine's, field for field.
    T value;
    // The transfer works on a copy, which keeps a failed read from leaving half a value in the
    // object. The copy starts with the current value, which is what a write needs.
    std::memcpy(&value, address, sizeof(T));
    transfer.Transfer(value, name, flags);
    if (align)
        transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Only a read copies back; other transfers leave the field's memory untouched.
        if (!transfer.HasError() && context.instance)
            std::memcpy(address, &value, sizeof(T));
    }
}

// Needs an instance unless a type tree is built; TransferField makes sure of that. A null string
// is written as empty text and so reads back as an empty string.
template <class TransferFunction>
void TransferStringField(const ScriptFieldContext& context, MonoClassField* field, const char* name,
                         TransferFunction& transfer)
{
    if constexpr (IsRemap<TransferFunction>())
        return;
    std::string text;
    if constexpr (TransferFunction::IsWriting())
    {
        MonoString* value = nullptr;
        mono_field_get_value(context.instance, field, &value);
        text = ConvertManagedString(value);
    }
    transfer.Transfer(text, name, kScriptFieldFlags);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        if (!transfer.HasError())
            mono_field_set_value(context.instance, field, CreateManagedString(text));
    }
}

template <class TransferFunction>
void TransferReferenceField(const ScriptFieldContext& context, MonoClassField* field, MonoClass* fieldClass,
                            const char* name, TransferFunction& transfer)
{
    // A reference is described as a file ID and a path ID under a type name made from the field's
    // class; the zeros only stand for the two integers.
    if constexpr (TransferFunction::IsTypeTree())
    {
        transfer.BeginNode(name, MakePPtrTypeName(fieldClass).c_str(), nullptr, kScriptFieldFlags);
        int fileID = 0;
        int pathID = 0;
        transfer.TransferWithTypeString(fileID, "m_FileID", "SInt32", kMarkedFieldFlag);
        transfer.TransferWithTypeString(pathID, "m_PathID", "SInt32", kMarkedFieldFlag);
        transfer.EndNode();
    }
    else
    {
        MonoObject* value = nullptr;
        // A read does not look at the old value, so the reference starts with ID 0 and the field
        // is set from the data alone.
        if constexpr (!TransferFunction::IsReading())
            mono_field_get_value(context.instance, field, &value);
        const int before = GetScriptReferenceInstanceID(value);
        PPtr<Object> reference(before);
        transfer.Transfer(reference, name, kScriptFieldFlags);
        if constexpr (TransferFunction::IsReading())
        {
            if (!transfer.HasError())
                mono_field_set_value(
                    context.instance, field,
                    ResolveScriptReference(reference.GetInstanceID(), fieldClass, name, IsThreaded(transfer)));
        }
        else if constexpr (IsRemap<TransferFunction>())
        {
            // An unchanged ID keeps the object already in the field. If 40 becomes 52, the field
            // gets the object for 52; if it stays 40, nothing is looked up or stored.
            if (transfer.ReadsBack() && reference.GetInstanceID() != before)
                mono_field_set_value(
                    context.instance, field,
                    ResolveScriptReference(reference.GetInstanceID(), fieldClass, name, IsThreaded(transfer)));
        }
    }
}

// The nested object of a class-typed field: the field's value, a new
// default-constructed one stored in a null field, or (without an instance)
// an object that only serves the type tree.
MonoObject* GetOrCreateNestedObject(const ScriptFieldContext& context, MonoClassField* field, MonoClass* fieldClass)
{
    // No constructor runs here, so building a type tree does not execute script code at this
    // point.
    if (!context.instance)
        return CreateManagedObject(fieldClass);
    MonoObject* value = nullptr;
    mono_field_get_value(context.instance, field, &value);
    if (!value)
    {
        // The binary form has no mark for a null nested object, so there must be one to walk. It
        // is stored in the script's field even on a write, and its constructor supplies the
        // defaults.
        value = CreateScriptFieldObject(fieldClass);
        if (value)
            mono_field_set_value(context.instance, field, value);
    }
    return value;
}

// The nested object is walked by the field's declared class. A field of type Weapon that holds a
// derived Sword transfers the fields of Weapon and its bases only.
template <class TransferFunction>
void TransferNestedField(const ScriptFieldContext& context, MonoClassField* field, MonoClass* fieldClass,
                         const char* name, TransferFunction& transfer)
{
    if (!IsNestableScriptClass(fieldClass))
        return;
    MonoObject* object = GetOrCreateNestedObject(context, field, fieldClass);
    if (!object)
        return;
    // The private-field rule comes from the nested class, not from the owner, and the depth counts
    // this step into another object.
    ScriptFieldContext nested{object, fieldClass, ClassHasSerializePrivateVariables(fieldClass, *context.classTable),
                              context.classTable, context.depth + 1};
    if constexpr (TransferFunction::IsTypeTree())
    {
        transfer.BeginNode(name, mono_class_get_name(fieldClass), nullptr, kScriptFieldFlags);
        TransferScriptFields(nested, transfer);
        transfer.EndNode();
    }
    else if constexpr (IsRemap<TransferFunction>())
    {
        // The remap sees no node for the nested object, so the field's flags are pushed for the
        // time of the walk and popped right after it.
        transfer.PushMetaFlag(kScriptFieldFlags);
        TransferScriptFields(nested, transfer);
        transfer.PopMetaFlag(kScriptFieldFlags);
    }
    else
        TransferScriptFields(nested, transfer);
}

// A curve field: the native curve behind the managed AnimationCurve goes
// through the curve's own transfer. A null field gets a new curve first, so
// that what is read has somewhere to go.
template <class TransferFunction>
void TransferCurveField(const ScriptFieldContext& context, MonoClassField* field, MonoClass* fieldClass,
                        const char* name, TransferFunction& transfer)
{
    if constexpr (IsRemap<TransferFunction>())
        return; // a curve holds no references
    else
    {
        AnimationCurve scratch;
        AnimationCurve* curve = &scratch;
        if (context.instance)
        {
            MonoObject* object = GetOrCreateNestedObject(context, field, fieldClass);
            // The native curve is used in place, so a read changes the script's existing curve
            // object. Without a native curve a type tree can still describe the empty scratch one,
            // while the other transfers skip the field.
            if (AnimationCurve* native = object ? GetNativeAnimationCurve(object) : nullptr)
                curve = native;
            else if (!TransferFunction::IsTypeTree())
                return;
        }
        transfer.Transfer(*curve, name, kScriptFieldFlags);
    }
}

template <class TransferFunction>
void TransferValueTypeField(const ScriptFieldContext& context, MonoClassField* field, MonoClass* fieldClass,
                            const char* name, TransferFunction& transfer)
{
    const EngineManagedClassTable& table = *context.classTable;
    // Enums come first because they share MONO_TYPE_VALUETYPE with structs. Byte enums are aligned
    // like other single bytes, int enums are not, and an enum over any other type is reported and
    // skipped.
    if (mono_class_is_enum(fieldClass))
    {
        const int underlying = GetEnumUnderlyingKind(fieldClass);
        if (underlying == MONO_TYPE_U1)
            TransferInPlace<uint8_t>(context, field, name, kScriptFieldFlags, transfer, true);
        else if (underlying == MONO_TYPE_I4)
            TransferInPlace<int32_t>(context, field, name, kScriptFieldFlags, transfer, false);
        else
            ReportUnsupportedEnum(name);
        return;
    }
    // Only these engine structs have a stored form. Any other struct, a script's own included,
    // matches no branch and is passed over without a message.
    if (fieldClass == table.vector3)
        TransferInPlace<Vector3f>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.vector2)
        TransferInPlace<Vector2f>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.vector4)
        TransferInPlace<Vector4f>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.rect)
        TransferInPlace<Rectf>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.quaternion)
        TransferInPlace<Quaternionf>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.matrix4x4)
        TransferInPlace<Matrix4x4f>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.color)
        TransferInPlace<ColorRGBAf>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.color32)
        TransferInPlace<ColorRGBA32>(context, field, name, kScriptFieldFlags, transfer, false);
    else if (fieldClass == table.layerMask)
        TransferInPlace<ScriptBitField>(context, field, name, kScriptFieldFlags, transfer, false);
}

// False when the rest of this class level is not walked.
template <class TransferFunction>
bool TransferField(const ScriptFieldContext& context, MonoClassField* field, TransferFunction& transfer)
{
    // A skipped field returns true, since the walk goes on with the next one; false is kept for
    // the depth limit further down.
    const uint32_t attributes = mono_field_get_flags(field);
    if (attributes & kSkippedFieldAttributes)
        return true;
    // Which accesses need the attribute decides the stored field list and so
    // the binary layout of every saved script: private, internal, protected
    // and protected internal do; public, "private protected" and compiler-
    // controlled fields are stored as they are.
    const uint32_t access = attributes & kFieldAccessMask;
    const bool isPrivate = access == MONO_FIELD_ATTR_PRIVATE || access == MONO_FIELD_ATTR_ASSEMBLY ||
                           access == MONO_FIELD_ATTR_FAMILY || access == MONO_FIELD_ATTR_FAM_OR_ASSEM;
    // Custom attributes are looked up last, and only for a non-public field of a class without the
    // class-wide attribute.
    if (isPrivate && !context.serializePrivate && !FieldHasSerializeField(context.klass, field, *context.classTable))
        return true;

    const char* name = mono_field_get_name(field);
    MonoType* type = mono_field_get_type(field);
    const int kind = mono_type_get_type(type);
    switch (kind)
    {
    case MONO_TYPE_BOOLEAN:
        TransferInPlace<uint8_t>(context, field, name, kScriptByteFieldFlags, transfer, true);
        // Any stored byte other than 0 or 1 would be an invalid managed bool.
        if constexpr (TransferFunction::IsReading())
        {
            // Runs after a failed read too, where the byte is still the script's own 0 or 1 and
            // does not change.
            if (context.instance)
            {
                unsigned char* value =
                    reinterpret_cast<unsigned char*>(context.instance) + mono_field_get_offset(field);
                *value = *value != 0;
            }
        }
        return true;
    case MONO_TYPE_U1:
        TransferInPlace<uint8_t>(context, field, name, kScriptByteFieldFlags, transfer, true);
        return true;
    case MONO_TYPE_I4:
        TransferInPlace<int32_t>(context, field, name, kScriptFieldFlags, transfer, false);
        return true;
    case MONO_TYPE_R4:
        TransferInPlace<float>(context, field, name, kScriptFieldFlags, transfer, false);
        return true;
    case MONO_TYPE_R8:
        TransferInPlace<double>(context, field, name, kScriptFieldFlags, transfer, false);
        return true;
    case MONO_TYPE_STRING:
        // The numeric cases above can do without an instance thanks to the scratch value in
        // TransferInPlace; strings and references read their field directly and need this test.
        if (context.instance || TransferFunction::IsTypeTree())
            TransferStringField(context, field, name, transfer);
        return true;
    case MONO_TYPE_VALUETYPE:
        TransferValueTypeField(context, field, mono_class_from_mono_type(type), name, transfer);
        return true;
    case MONO_TYPE_CLASS:
    {
        MonoClass* fieldClass = mono_class_from_mono_type(type);
        // References come before everything else of class type, so an engine object is stored as
        // an ID and its fields are never walked as nested data.
        if (GetReferenceFieldClassID(fieldClass) != -1)
        {
            if (context.instance || TransferFunction::IsTypeTree())
                TransferReferenceField(context, field, fieldClass, name, transfer);
            return true;
        }
        if (fieldClass == context.classTable->animationCurve)
        {
            TransferCurveField(context, field, fieldClass, name, transfer);
            return true;
        }
        // A field of the class being walked, such as next in a Node class, is passed over. Nested
        // objects are created for null fields, so following it would keep adding new nodes until
        // the depth limit.
        if (fieldClass == context.klass)
            return true;
        // Ends cycles over several classes, such as A holding B holding A. A level at exactly
        // kMaxScriptFieldDepth still descends; one level deeper, the first field to get here ends
        // its class level, even if its class could not be nested, and the fields after it are not
        // stored.
        if (context.depth > kMaxScriptFieldDepth)
            return false;
        TransferNestedField(context, field, fieldClass, name, transfer);
        return true;
    }
    case MONO_TYPE_SZARRAY:
    // Any generic class gets here, but only List<T> is accepted by ResolveArrayElementType; a
    // dictionary field is skipped there.
    case MONO_TYPE_GENERICINST:
        TransferScriptFieldArray(context.instance, context, field, name, transfer, type, kind, kScriptFieldFlags);
        return true;
    // Kinds without a case, such as long, short and char, are not stored and do not stop the walk.
    default:
        return true;
    }
}

} // namespace

// Each class level is asked by itself: TransferScriptFields calls this again for every base, so a
// result must not be carried from one level to another.
bool ClassHasSerializePrivateVariables(MonoClass* klass, const EngineManagedClassTable& table)
{
    if (!klass || !table.serializePrivateVariables)
        return false;
    return AttributesHoldClass(mono_custom_attrs_from_class(klass), table.serializePrivateVariables);
}

// The class must be the one that declares the field, which holds in TransferField because the walk
// goes over one class's own fields at a time.
bool FieldHasSerializeField(MonoClass* klass, MonoClassField* field, const EngineManagedClassTable& table)
{
    if (!table.serializeField)
        return false;
    return AttributesHoldClass(mono_custom_attrs_from_field(klass, field), table.serializeField);
}

// A class Enemy gives PPtr<$Enemy>. The name is cut at 120 bytes, so with the 6 before it and the
// 1 after it the result has at most 127.
std::string MakePPtrTypeName(MonoClass* klass)
{
    constexpr size_t kMaxClassName = 120;
    std::string name = mono_class_get_name(klass);
    if (name.size() > kMaxClassName)
        name.resize(kMaxClassName);
    return "PPtr<$" + name + ">";
}

// A class must carry the serializable mark and come from an assembly the MonoManager knows.
// Core-library classes can carry the mark too and are refused. Without a manager nothing is
// nestable.
bool IsNestableScriptClass(MonoClass* klass)
{
    if (!klass || !(mono_class_get_flags(klass) & kTypeAttributeSerializable))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    return manager && manager->GetAssemblyIndex(image) != -1;
}

int GetReferenceFieldClassID(MonoClass* klass)
{
    return klass ? GetClassIDOfManagedClass(klass) : -1;
}

// Turns a stored ID into the object to put in a field or array slot. Null is the answer for ID 0,
// for an ID without a wrapper and for an object of the wrong class.
MonoObject* ResolveScriptReference(int instanceID, MonoClass* fieldClass, const char* fieldName, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    MonoObject* wrapper = GetManagedWrapperForPPtr(instanceID, threaded);
    if (!wrapper)
        return nullptr;
    MonoClass* wrapperClass = mono_object_get_class(wrapper);
    // mono_field_set_value does not check types, so an object of another class would end up in the
    // field and be used as what it is not. The last argument lets a field of interface type accept
    // its implementers.
    if (wrapperClass == fieldClass || mono_class_is_subclass_of(wrapperClass, fieldClass, true))
        return wrapper;
    WarningString(Format("The field '%s' refers to an object of class %s where a %s is expected; the field is left "
                         "empty.",
                         fieldName, mono_class_get_name(wrapperClass), mono_class_get_name(fieldClass)));
    return nullptr;
}

// Null becomes 0, and ResolveScriptReference turns 0 back into null, so empty references survive a
// write and a read.
int GetScriptReferenceInstanceID(MonoObject* value)
{
    return value ? GetEngineObjectInstanceID(value) : 0;
}

// The constructor is script code and gives the fields their initial values, which remain wherever
// the data holds nothing for them. For a list it also sets up the item array.
MonoObject* CreateScriptFieldObject(MonoClass* klass)
{
    MonoObject* object = CreateManagedObject(klass);
    if (object)
        CallDefaultConstructor(object);
    return object;
}

// Used for single fields and for arrays; in both cases the field is left out and the walk goes on.
void ReportUnsupportedEnum(const char* fieldName)
{
    ErrorString(Format("Unsupported enum type: %s", fieldName));
}

// A byte enum gives MONO_TYPE_U1 and a plain one MONO_TYPE_I4. The 0 for anything that is not an
// enum matches neither of the kinds that callers accept.
int GetEnumUnderlyingKind(MonoClass* klass)
{
    if (!klass || !mono_class_is_enum(klass))
        return 0;
    MonoType* underlying = mono_class_enum_basetype(klass);
    return underlying ? mono_type_get_type(underlying) : 0;
}

// Bases are finished before the class's own fields: for Boss deriving from Enemy deriving from
// MonoBehaviour, Enemy's fields come first, then Boss's. This order is part of the binary layout.
template <class TransferFunction>
void TransferScriptFields(const ScriptFieldContext& context, TransferFunction& transfer)
{
    const EngineManagedClassTable& table = *context.classTable;
    MonoClass* base = mono_class_get_parent(context.klass);
    if (base && base != table.monoBehaviour && base != table.scriptableObject)
    {
        // The instance and the depth stay the same, because a base is another level of the same
        // object; only the class and its private-field rule change.
        ScriptFieldContext baseContext = context;
        baseContext.klass = base;
        baseContext.serializePrivate = ClassHasSerializePrivateVariables(base, table);
        TransferScriptFields(baseContext, transfer);
    }
    void* iterator = nullptr;
    // The runtime gives only the fields that this class declares itself, so none is visited twice
    // across the levels.
    while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
    {
        // A read that ran out leaves the remaining fields as they are.
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.HasError())
                return;
        }
        // Leaves the loop but not the function, so the step for GUIStyle below still runs.
        if (!TransferField(context, field, transfer))
            break;
    }
    // Apply is called once the fields have new values: after a read without error or a remap that
    // reads back. A write or a type tree changes nothing and calls no script code here.
    if (context.instance && table.guiStyle && context.klass == table.guiStyle)
    {
        bool apply = false;
        if constexpr (TransferFunction::IsReading())
            apply = !transfer.HasError();
        else if constexpr (IsRemap<TransferFunction>())
            apply = transfer.ReadsBack();
        if (apply)
            CallInstanceMethodByName(context.instance, "Apply", nullptr, nullptr);
    }
}

// The array code instantiates its templates for the same four transfers and calls these; a new
// transfer type has to be added in both places.
template void TransferScriptFields<TypeTreeTransfer>(const ScriptFieldContext&, TypeTreeTransfer&);
template void TransferScriptFields<BinaryWriteTransfer>(const ScriptFieldContext&, BinaryWriteTransfer&);
template void TransferScriptFields<BinaryReadTransfer>(const ScriptFieldContext&, BinaryReadTransfer&);
template void TransferScriptFields<PPtrRemapTransfer>(const ScriptFieldContext&, PPtrRemapTransfer&);

} // namespace Mirel
