/*
 * Compares the memory layout of managed types with the native records that share their bytes and
 * describes the first difference found in one sentence. A static table gives each pair's size and
 * its fields in declaration order, with offsets the compiler works out, so a change to a native
 * struct moves the expected values along with it. The assembly check looks up each table entry by
 * name and passes the class it finds to the per-class check, which tests the kind of type, then
 * the size, then the fields one by one. An empty string means no difference, at both levels.
 */
#include "Runtime/Mono/ManagedValueLayout.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>

namespace Mirel
{

// The table is built on the first call and then shared, so the returned reference stays valid for
// later callers. The order of fields within an entry matters, because the check compares them by
// position.
const std::vector<ManagedValueLayout>& GetManagedValueLayouts()
{
    static const std::vector<ManagedValueLayout> layouts = {
        {"Touch",
         "TouchRecord",
         sizeof(TouchRecord),
         {{"m_FingerId", offsetof(TouchRecord, fingerId)},
          {"m_Position", offsetof(TouchRecord, position)},
          {"m_PositionDelta", offsetof(TouchRecord, deltaPosition)},
          {"m_TimeDelta", offsetof(TouchRecord, deltaTime)},
          {"m_TapCount", offsetof(TouchRecord, tapCount)},
          {"m_Phase", offsetof(TouchRecord, phase)}}},
        {"Event",
         "InputEvent",
         sizeof(InputEvent),
         {{"m_Type", offsetof(InputEvent, type)},
          {"m_MousePosition", offsetof(InputEvent, mousePosition)},
          {"m_Delta", offsetof(InputEvent, delta)},
          {"m_Button", offsetof(InputEvent, button)},
          {"m_Modifiers", offsetof(InputEvent, modifiers)},
          {"m_Pressure", offsetof(InputEvent, pressure)},
          {"m_ClickCount", offsetof(InputEvent, clickCount)},
          {"m_KeyCode", offsetof(InputEvent, keyCode)},
          {"m_Character", offsetof(InputEvent, character)},
          {"m_EventString", offsetof(InputEvent, eventString)}},
         true},
        // Networking: a player is its 32-bit ID; a view ID the engine's
        // three words; a message info the engine's record; a bit stream
        // holds the native packer's pointer first.
        {"NetworkPlayer", "int32_t player ID", sizeof(int32_t), {{"m_Index", 0}}},
        {"NetworkViewID",
         "NetworkViewID",
         sizeof(NetworkViewID),
         {{"m_LevelPrefix", NetworkViewID::OffsetOfLevelPrefix()},
          {"m_ID", NetworkViewID::OffsetOfID()},
          {"m_Type", NetworkViewID::OffsetOfType()}}},
        {"NetworkMessageInfo",
         "NetworkMessageInfo",
         sizeof(NetworkMessageInfo),
         {{"m_TimeStamp", offsetof(NetworkMessageInfo, timestamp)},
          {"m_Sender", offsetof(NetworkMessageInfo, sender)},
          {"m_ViewID", offsetof(NetworkMessageInfo, viewID)}}},
        {"BitStream", "StatePacker pointer", sizeof(void*), {{"m_Ptr", 0}}, true},
    };
    return layouts;
}

std::string CheckManagedValueLayout(MonoClass* klass, const ManagedValueLayout& layout)
{
    // The messages are joined from these two parts. A NetworkPlayer of 8 bytes would give "The
    // managed value type MirelEngine.NetworkPlayer is 8 bytes, the engine's int32_t player ID 4".
    const std::string type =
        std::string(layout.isClass ? "The managed class MirelEngine." : "The managed value type MirelEngine.") +
        layout.className;
    const std::string native = std::string(" the engine's ") + layout.nativeName;
    // The kind is settled first because the size below is asked of a different Mono call for a
    // class than for a value type.
    if (layout.isClass)
    {
        if (mono_class_is_valuetype(klass))
            return type + " is a value type; it should be a class holding" + native;
    }
    else if (!mono_class_is_valuetype(klass))
        return type + " is not a value type, as" + native + " is";
    // Mono fills this in with the size; the check makes no further use of it. With a 16-byte
    // object header, a BitStream instance of 24 bytes leaves 8, the size of its one pointer.
    uint32_t alignment = 0;
    // Both sizes and offsets count the object header.
    const size_t size = layout.isClass ? size_t(mono_class_instance_size(klass)) - sizeof(MonoObject)
                                       : size_t(mono_class_value_size(klass, &alignment));
    if (size != layout.size)
        return type + " is " + std::to_string(size) + " bytes," + native + " " + std::to_string(layout.size);
    // Offsets of a value type's fields count its boxed form's object header,
    // a class's its own.
    const size_t header = sizeof(MonoObject);
    size_t count = 0;
    // A null iterator starts the walk; Mono advances it on each call and returns null after the
    // last field.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields take no room in an instance, so they are passed over without advancing the
        // position in the table.
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        const std::string name = mono_field_get_name(field);
        const size_t offset = size_t(mono_field_get_offset(field)) - header;
        // This test comes before the indexing below, so a surplus managed field is reported
        // instead of reading past the end of the table entry.
        if (count >= layout.fields.size())
            return type + " has the field " + name + " at byte " + std::to_string(offset) + " that" + native + " lacks";
        // Matching by position means that two swapped fields are reported even when they have the
        // same type and the total size is unchanged.
        const ManagedValueLayout::Field& expected = layout.fields[count++];
        if (name != expected.name || offset != expected.offset)
            return type + " has " + name + " at byte " + std::to_string(offset) + " where" + native + " has " +
                   expected.name + " at byte " + std::to_string(expected.offset);
    }
    // All the fields seen so far matched, so the entry at count is the first one that the managed
    // type does not have.
    if (count != layout.fields.size())
        return type + " lacks the field " + layout.fields[count].name + " of" + native;
    return std::string();
}

std::string CheckManagedValueLayouts(MonoImage* engine)
{
    // No image gives the same empty result as a full match, so a caller cannot tell the two apart.
    if (!engine)
        return std::string();
    for (const ManagedValueLayout& layout : GetManagedValueLayouts())
    {
        MonoClass* klass = mono_class_from_name(engine, "MirelEngine", layout.className);
        if (!klass)
            continue;
        const std::string fault = CheckManagedValueLayout(klass, layout);
        // The first mismatch ends the check; later entries of the table are then not looked at.
        if (!fault.empty())
            return fault;
    }
    return std::string();
}

} // namespace Mirel
