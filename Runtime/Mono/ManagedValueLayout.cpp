#include "Runtime/Mono/ManagedValueLayout.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cstddef>

namespace Mirel
{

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
    };
    return layouts;
}

std::string CheckManagedValueLayout(MonoClass* klass, const ManagedValueLayout& layout)
{
    const std::string type = std::string("The managed value type MirelEngine.") + layout.className;
    const std::string native = std::string(" the engine's ") + layout.nativeName;
    if (!mono_class_is_valuetype(klass))
        return type + " is not a value type, as" + native + " is";
    uint32_t alignment = 0;
    const size_t size = size_t(mono_class_value_size(klass, &alignment));
    if (size != layout.size)
        return type + " is " + std::to_string(size) + " bytes," + native + " " + std::to_string(layout.size);
    // Offsets of a value type's fields count its boxed form's object header.
    const size_t header = sizeof(MonoObject);
    size_t count = 0;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        const std::string name = mono_field_get_name(field);
        const size_t offset = size_t(mono_field_get_offset(field)) - header;
        if (count >= layout.fields.size())
            return type + " has the field " + name + " at byte " + std::to_string(offset) + " that" + native + " lacks";
        const ManagedValueLayout::Field& expected = layout.fields[count++];
        if (name != expected.name || offset != expected.offset)
            return type + " has " + name + " at byte " + std::to_string(offset) + " where" + native + " has " +
                   expected.name + " at byte " + std::to_string(expected.offset);
    }
    if (count != layout.fields.size())
        return type + " lacks the field " + layout.fields[count].name + " of" + native;
    return std::string();
}

std::string CheckManagedValueLayouts(MonoImage* engine)
{
    if (!engine)
        return std::string();
    for (const ManagedValueLayout& layout : GetManagedValueLayouts())
    {
        MonoClass* klass = mono_class_from_name(engine, "MirelEngine", layout.className);
        if (!klass)
            continue;
        const std::string fault = CheckManagedValueLayout(klass, layout);
        if (!fault.empty())
            return fault;
    }
    return std::string();
}

} // namespace Mirel
