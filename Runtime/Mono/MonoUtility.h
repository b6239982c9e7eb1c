#pragma once

// Where native code and managed code meet: strings, arrays, class queries,
// direct calls, the exceptions native code raises into scripts, and the
// logging of managed exceptions that reach native code.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace Mirel
{

// --- strings ---

// A new managed string from UTF-8 text; text the runtime rejects gives an
// empty managed string, never null.
MonoString* CreateManagedString(const char* utf8);
MonoString* CreateManagedString(const std::string& text);
MonoString* CreateManagedStringFromUTF16(const char16_t* text, size_t length);

// The UTF-8 text of a managed string; null gives the empty string. Short
// ASCII strings are copied without the runtime's converter.
std::string ConvertManagedString(MonoString* text);
std::u16string ManagedStringToUTF16(MonoString* text);

// The copy used for strings of at most kManagedStringFastPathLength code
// units that are all below 128; false (and out untouched) for any other.
constexpr int kManagedStringFastPathLength = 256;
bool ConvertManagedStringFast(MonoString* text, std::string& out);

// --- arrays ---

// The element count; 0 for a null array.
int GetManagedArrayLength(MonoArray* array);
// Element 0 of an array whose elements are T; null for a null array.
template <typename T>
T* GetManagedArrayElements(MonoArray* array)
{
    return array ? reinterpret_cast<T*>(mono_array_addr_with_size(array, sizeof(T), 0)) : nullptr;
}
// A new array of count elements of the class, filled with count elements
// copied from the source; a null source or a count below 1 gives an empty
// array.
MonoArray* CreateManagedArrayFromMemory(const void* source, int count, MonoClass* elementClass);

// --- classes and types ---

MonoClass* GetClassFromManagedType(MonoObject* typeObject);
// The engine class ID of the first class on the way from the class through
// its bases that is a MirelEngine class named like a registered engine class
// ("ScriptableObject" counts as "MonoBehaviour"); -1 when none qualifies.
int GetClassIDOfManagedClass(MonoClass* klass);
// True for classes of the engine assembly that do not derive from
// MirelEngine.MonoBehaviour.
bool IsEngineClass(MonoClass* klass);
// The item array field of a core-library List`1 (its second field); null for
// anything else.
MonoClassField* GetListItemsField(int elementType, MonoType* type);
bool IsManagedBooleanTrue(MonoObject* object);
// The byte offset of the first instance field that the class itself declares
// (its bases' fields not counted): where a native-handle class keeps its
// native pointer and a wait instruction its value.
size_t GetFirstFieldOffset(MonoClass* klass);
template <typename T>
T ReadFirstField(MonoObject* object, MonoClass* declaringClass)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + GetFirstFieldOffset(declaringClass), sizeof(T));
    return value;
}
template <typename T>
void WriteFirstField(MonoObject* object, MonoClass* declaringClass, T value)
{
    std::memcpy(reinterpret_cast<char*>(object) + GetFirstFieldOffset(declaringClass), &value, sizeof(T));
}
// A new object of the class in the current domain, no constructor run.
MonoObject* CreateManagedObject(MonoClass* klass);
// Runs the parameterless constructor declared by the object's own class;
// nothing when it has none.
void InvokeDefaultConstructor(MonoObject* object, MonoObject** exceptionOut);
void CallDefaultConstructor(MonoObject* object);

// --- direct calls ---

// The code address that InvokeMethodFast can call for the method, or null.
void* GetAOTMethodPointer(MonoMethod* method);
// With a code address, calls it with the object and the exception slot;
// without one, invokes the method on the object with no arguments.
MonoObject* InvokeMethodFast(MonoMethod* method, void* codeAddress, MonoObject* object, MonoObject** exceptionOut);

// Watches one call into a script for a stack overflow, whether the script
// caught it or not. An overflow that an earlier call left unanswered (one
// made outside the watched calls) is settled when the watch is made, so that
// only the call's own counts; a watched call nested in this one answers its
// own first. Overflowed, after the call, also re-arms the stack's guard.
class StackOverflowWatch
{
public:
    StackOverflowWatch();
    bool Overflowed();
};

// --- exceptions raised into managed code ---
// These make the exception pending and return: the runtime throws it when the
// internal call returns, so the caller returns at once (destructors of the
// call's native locals still run). Messages are printf-style, cut at
// kManagedExceptionMessageSize - 1 bytes.

constexpr int kManagedExceptionMessageSize = 5120;

void RaiseNullException();
void RaiseNullExceptionFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSystemException(const char* className, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RaiseMonoException(const char* namespaceName, const char* className, const char* format, va_list arguments);
void RaiseMirelException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- managed exceptions that reach native code ---

// One exception entry of the log: the message, the post-processed trace with
// the file and line of the first project frame, and the raw trace, for the
// object with the instance ID (0 for none).
void LogManagedException(MonoObject* exception, int instanceID = 0, const std::string& prefix = std::string());
// The engine's managed post-processing of a raw trace; out stays unchanged
// when it fails.
void PostprocessStackTrace(const char* rawTrace, std::string& out);
// The path and line of the frame that names the location: the first frame
// when it is under the player's base folder or relative, else the first
// relative frame after it, else the first frame. Line and file stay
// unchanged when the trace has no frame.
void ExtractFileAndLineFromStackTrace(const char* trace, int& line, std::string& file);

// The current domain, or the root domain before one is current.
MonoDomain* GetManagedDomain();

} // namespace Mirel
