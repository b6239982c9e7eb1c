/*
 * Builds the managed collision object a script receives from one native collision record. The
 * receiving side picks the viewpoint: body and collider are taken from the opposite index, and
 * vectors are negated where the record holds them for the other side. Fields are found by name and
 * written straight into object memory, and a field the class lacks is skipped.
 */
#include "Runtime/Export/CollisionConversion.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsMessageRecords.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{

// Offset of a field in an object (with header) of the class.
int FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    // A field the class lacks gives -1, which SetVector and SetReference take as nothing to write.
    return field ? int(mono_field_get_offset(field)) : -1;
}

void SetVector(MonoObject* object, int offset, const Vector3f& value)
{
    if (offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(float) * 3);
}

// The collector does not move objects: storing a reference is a plain write.
void SetReference(char* base, int offset, MonoObject* value)
{
    if (offset >= 0)
        std::memcpy(base + offset, &value, sizeof(value));
}

} // namespace

MonoObject* ConvertCollisionToManaged(const CollisionRecord& record)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* collisionClass = manager ? manager->GetCommonClasses().collision : nullptr;
    MonoClass* contactClass = manager ? manager->GetCommonClasses().contactPoint : nullptr;
    if (!collisionClass || !contactClass)
        return nullptr;

    // The managed value describes the other side.
    const int side = record.receivingSide ? 1 : 0;
    const int other = 1 - side;
    MonoObject* collision = mono_object_new(GetManagedDomain(), collisionClass);
    // The record's velocity is as side 1 sees it: (0, -5, 0) stays so for side 1 and becomes (0,
    // 5, 0) for side 0.
    const Vector3f relativeVelocity = side == 1 ? record.relativeVelocity : -1.0f * record.relativeVelocity;
    SetVector(collision, FieldOffset(collisionClass, "m_RelativeVelocity"), relativeVelocity);
    char* base = reinterpret_cast<char*>(collision);
    SetReference(base, FieldOffset(collisionClass, "m_Rigidbody"), GetManagedWrapper(record.body[other]));
    SetReference(base, FieldOffset(collisionClass, "m_Collider"), GetManagedWrapper(record.collider[other]));

    // Fields of a value type sit after the object header in its boxed form.
    const int header = int(sizeof(MonoObject));
    // An array of a value type holds bare elements without headers. With a 16-byte header, a field
    // at 28 lands at 12 in its element; a missing field gives -17, still negative, so it is
    // skipped below.
    const int pointOffset = FieldOffset(contactClass, "m_Point") - header;
    const int normalOffset = FieldOffset(contactClass, "m_Normal") - header;
    const int thisOffset = FieldOffset(contactClass, "m_ThisCollider") - header;
    const int otherOffset = FieldOffset(contactClass, "m_OtherCollider") - header;
    const int elementSize = mono_class_value_size(contactClass, nullptr);
    MonoArray* contacts = mono_array_new(GetManagedDomain(), contactClass, uintptr_t(record.contacts.size()));
    for (size_t i = 0; i < record.contacts.size(); ++i)
    {
        const ContactPointRecord& contact = record.contacts[i];
        char* element = mono_array_addr_with_size(contacts, elementSize, i);
        // Normals are stored the other way round from the velocity: side 0 gets them unchanged,
        // side 1 negated.
        const Vector3f normal = side == 1 ? -1.0f * contact.normal : contact.normal;
        if (pointOffset >= 0)
            std::memcpy(element + pointOffset, &contact.point, sizeof(float) * 3);
        if (normalOffset >= 0)
            std::memcpy(element + normalOffset, &normal, sizeof(float) * 3);
        SetReference(element, thisOffset, GetManagedWrapper(contact.collider[side]));
        SetReference(element, otherOffset, GetManagedWrapper(contact.collider[other]));
    }
    // Without contacts this is an array of length 0, not null.
    SetReference(base, FieldOffset(collisionClass, "m_Contacts"), reinterpret_cast<MonoObject*>(contacts));
    return collision;
}

} // namespace Mirel
