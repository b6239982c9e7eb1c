/*
 * Gives a managed keyboard object a native record, kept in the first field of its declaring class.
 * The constructor helper opens the keyboard with a new record, the text read goes through that
 * record, and Destroy detaches it and gives it up. The done and active reads use the record only
 * as a sign that the object is still alive; their answers come from state that is not tied to one
 * object. The rotation setters take no object at all.
 */
#include "Runtime/ExportGenerated/MirelEngineiPhoneKeyboard.h"

#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The class that declares the record field, also for an object of a class
// derived from it.
MonoClass* KeyboardDeclaringClass(MonoObject* keyboard)
{
    MonoClass* klass = keyboard ? mono_object_get_class(keyboard) : nullptr;
    while (klass && std::strcmp(mono_class_get_name(klass), "iPhoneKeyboard") != 0)
        klass = mono_class_get_parent(klass);
    return klass;
}

// Null for an object of another class as well as for one whose record is gone, so the reads below
// need a single test.
KeyboardRecord* RecordOf(MonoObject* keyboard)
{
    MonoClass* klass = KeyboardDeclaringClass(keyboard);
    return klass ? ReadFirstField<KeyboardRecord*>(keyboard, klass) : nullptr;
}

} // namespace

void iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper(MonoObject* self,
                                                                    iPhoneKeyboardConstructorArguments arguments)
{
    MonoClass* klass = KeyboardDeclaringClass(self);
    if (!klass)
    {
        RaiseNullException();
        return;
    }
    // Allocated on the heap because the managed object keeps it beyond this call, until Destroy or
    // another run of this constructor.
    KeyboardRecord* record = new KeyboardRecord();
    // A keyboard type is a 32-bit value whatever the managed side made of it.
    OpenKeyboard(*record, ConvertManagedString(arguments.text), int32_t(arguments.keyboardType),
                 arguments.autocorrection != 0, arguments.multiline != 0, arguments.secure != 0, arguments.alert != 0,
                 ConvertManagedString(arguments.placeholder));
    // A repeated constructor call finds its earlier record here. The new one is stored before the
    // old one is destroyed, so the field never points at a destroyed record.
    KeyboardRecord* previous = ReadFirstField<KeyboardRecord*>(self, klass);
    WriteFirstField<KeyboardRecord*>(self, klass, record);
    DestroyKeyboardRecord(previous);
}

MonoString* iPhoneKeyboard_Get_Custom_PropText(MonoObject* self)
{
    KeyboardRecord* record = RecordOf(self);
    return CreateManagedString(record ? GetKeyboardText(*record) : std::string());
}

MonoBoolean iPhoneKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    // Without the record test, a destroyed object would report the state of a keyboard that
    // another object opened.
    return RecordOf(self) != nullptr && IsKeyboardDone();
}

MonoBoolean iPhoneKeyboard_Get_Custom_PropActive(MonoObject* self)
{
    return RecordOf(self) != nullptr && IsKeyboardActive();
}

void iPhoneKeyboard_CUSTOM_Destroy(MonoObject* self)
{
    MonoClass* klass = KeyboardDeclaringClass(self);
    KeyboardRecord* record = klass ? ReadFirstField<KeyboardRecord*>(self, klass) : nullptr;
    if (!record)
        return;
    // Cleared before the record is given up, so a repeated Destroy or a later text read finds null
    // instead of a stale pointer.
    WriteFirstField<KeyboardRecord*>(self, klass, nullptr);
    DestroyKeyboardRecord(record);
}

// This setter and the three after it differ only in the number passed, 1 to 4, which picks the
// orientation; the numbers must stay matched to the setters.
void iPhoneKeyboard_Set_Custom_PropAutorotateToPortrait(MonoBoolean allowed)
{
    SetKeyboardAutorotation(1, allowed != 0);
}

void iPhoneKeyboard_Set_Custom_PropAutorotateToPortraitUpsideDown(MonoBoolean allowed)
{
    SetKeyboardAutorotation(2, allowed != 0);
}

void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeLeft(MonoBoolean allowed)
{
    SetKeyboardAutorotation(3, allowed != 0);
}

void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeRight(MonoBoolean allowed)
{
    SetKeyboardAutorotation(4, allowed != 0);
}

} // namespace Mirel
