/*
 * Wraps Mono's embedding interface for the engine: it converts text, arrays and classes between
 * native and managed form, runs constructors and methods, and carries exceptions in both
 * directions. New strings, arrays and objects are made in the domain that GetManagedDomain picks.
 * Exceptions meant for scripts pass through RaisePending, which leaves them pending so that native
 * frames return normally. Exceptions that come out of managed code go to LogManagedException,
 * which extracts message and trace, has the trace processed, takes a file and line from it and
 * writes one log entry.
 */
#include "Runtime/Mono/MonoUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace Mirel
{

MonoDomain* GetManagedDomain()
{
    // A thread that is not attached to the runtime has no current domain, so the root domain
    // stands in.
    MonoDomain* domain = mono_domain_get();
    return domain ? domain : mono_get_root_domain();
}

// --- strings ---

MonoString* CreateManagedString(const char* utf8)
{
    MonoDomain* domain = GetManagedDomain();
    MonoString* result = utf8 ? mono_string_new(domain, utf8) : nullptr;
    // Null text, or text Mono makes no string from, becomes an empty managed string.
    if (!result)
        result = mono_string_new(domain, "");
    return result;
}

MonoString* CreateManagedStringFromUTF16(const char16_t* text, size_t length)
{
    // The length counts UTF-16 units. It must drop to 0 with null text, or Mono would read past
    // the empty literal used instead.
    if (!text)
        length = 0;
    return mono_string_new_utf16(GetManagedDomain(), reinterpret_cast<const mono_unichar2*>(text ? text : u""),
                                 int32_t(length));
}

// Handles short ASCII text without an allocation by Mono. The text must not be null, and out is
// written only when the result is true.
bool ConvertManagedStringFast(MonoString* text, std::string& out)
{
    const int length = mono_string_length(text);
    if (length > kManagedStringFastPathLength)
        return false;
    char buffer[kManagedStringFastPathLength];
    const mono_unichar2* chars = mono_string_chars(text);
    for (int i = 0; i < length; ++i)
    {
        // Units below 128 are the same single byte in UTF-8. Anything higher, such as é (0xE9),
        // needs several bytes and is left to the full conversion.
        if (chars[i] >= 128)
            return false;
        buffer[i] = char(chars[i]);
    }
    // The explicit length keeps embedded zero characters, which the slow path in
    // ConvertManagedString would cut at.
    out.assign(buffer, size_t(length));
    return true;
}

MonoString* CreateManagedString(const std::string& text)
{
    // Passing a C string ends the text at its first zero character.
    return CreateManagedString(text.c_str());
}

std::string ConvertManagedString(MonoString* text)
{
    std::string result;
    if (!text)
        return result;
    if (ConvertManagedStringFast(text, result))
        return result;
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (!mono_error_ok(&error))
    {
        // Text that cannot be UTF-8 (an unpaired surrogate) gives what the
        // runtime could not convert: nothing.
        mono_error_cleanup(&error);
        // The error holds resources of its own, so it is cleaned up before returning the empty
        // result.
        return result;
    }
    if (utf8)
    {
        result = utf8;
        // Mono allocated this buffer, so it goes back through mono_free once copied.
        mono_free(utf8);
    }
    return result;
}

std::u16string ManagedStringToUTF16(MonoString* text)
{
    if (!text)
        return std::u16string();
    // Copies the units as they are, so an unpaired surrogate survives here, unlike in
    // ConvertManagedString.
    return std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(text)), size_t(mono_string_length(text)));
}

// --- arrays ---

int GetManagedArrayLength(MonoArray* array)
{
    return array ? int(mono_array_length(array)) : 0;
}

MonoArray* CreateManagedArrayFromMemory(const void* source, int count, MonoClass* elementClass)
{
    // A null source or a negative count gives an empty array, not null.
    if (!source || count < 0)
        count = 0;
    MonoArray* array = mono_array_new(GetManagedDomain(), elementClass, uintptr_t(count));
    if (!array || count == 0)
        return array;
    // The size is read from the array's class, so value types count unboxed. Three elements of 12
    // bytes copy 36 bytes, and the source must already have the managed element layout.
    const int elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    std::memcpy(mono_array_addr_with_size(array, elementSize, 0), source, size_t(elementSize) * size_t(count));
    return array;
}

// --- classes and types ---

MonoClass* GetClassFromManagedType(MonoObject* typeObject)
{
    if (!typeObject)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject));
    return type ? mono_class_from_mono_type(type) : nullptr;
}

int GetClassIDOfManagedClass(MonoClass* klass)
{
    // Climbs from the class to its bases until an engine class with a known ID turns up. A script
    // class Player derived from MonoBehaviour lies outside the namespace, so its base gives the
    // ID.
    for (; klass; klass = mono_class_get_parent(klass))
    {
        if (std::strcmp(mono_class_get_namespace(klass), "MirelEngine") != 0)
            continue;
        const char* name = mono_class_get_name(klass);
        // ScriptableObject is looked up under MonoBehaviour's name, so both give the same ID.
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = Object::CStringToClassID(name);
        // An unknown name does not end the search; the base class is tried next, and -1 is
        // returned past the root.
        if (classID != -1)
            return classID;
    }
    return -1;
}

bool IsEngineClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!klass || !manager)
        return false;
    MonoImage* engineImage = manager->GetAssemblyImage(MonoManager::kEngineAssembly);
    if (!engineImage || mono_class_get_image(klass) != engineImage)
        return false;
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    // MonoBehaviour and classes derived from it do not count, even inside the engine assembly. If
    // that class was not found, the assembly alone decides.
    return !(monoBehaviour && mono_class_is_subclass_of(klass, monoBehaviour, false));
}

MonoClassField* GetListItemsField(int elementType, MonoType* type)
{
    if (elementType != MONO_TYPE_GENERICINST || !type)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // The image test keeps out a class of the same name that a script assembly defines.
    if (!klass || std::strcmp(mono_class_get_name(klass), "List`1") != 0 ||
        mono_class_get_image(klass) != mono_get_corlib())
        return nullptr;
    void* iterator = nullptr;
    // The first field is stepped over and the second returned, so this depends on the field order
    // in the core library's List`1.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

size_t GetFirstFieldOffset(MonoClass* klass)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields live outside the object, so their offsets say nothing about its layout.
        // Without an instance field the result is the end of the object header.
        if (!(mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC))
            return mono_field_get_offset(field);
    }
    return sizeof(MonoObject);
}

bool IsManagedBooleanTrue(MonoObject* object)
{
    // The class is checked before unboxing, since the bytes of another type would be misread as a
    // Boolean.
    if (!object || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}

MonoObject* CreateManagedObject(MonoClass* klass)
{
    // mono_object_new only allocates zeroed memory; the constructor has to be run separately, as
    // InvokeDefaultConstructor does.
    return klass ? mono_object_new(GetManagedDomain(), klass) : nullptr;
}

void InvokeDefaultConstructor(MonoObject* object, MonoObject** exceptionOut)
{
    // An exception always needs a slot: without one it would unwind through
    // native frames.
    MonoObject* ignored = nullptr;
    if (!exceptionOut)
        exceptionOut = &ignored;
    *exceptionOut = nullptr;
    // The slot is already cleared at this point, so the caller can read it even when there was no
    // object.
    if (!object)
        return;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    // Only the class's own methods are walked, which is enough because constructors are not
    // inherited. A class without a parameterless constructor is left as allocated, and no
    // exception is reported.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        // Overloaded constructors share the name .ctor, so the parameter count picks the right
        // one.
        if (signature && mono_signature_get_param_count(signature) == 0)
        {
            mono_runtime_invoke(method, object, nullptr, exceptionOut);
            return;
        }
    }
}

void CallDefaultConstructor(MonoObject* object)
{
    MonoObject* exception = nullptr;
    InvokeDefaultConstructor(object, &exception);
    if (exception)
        LogManagedException(exception);
}

// --- direct calls ---

void* GetAOTMethodPointer(MonoMethod* method)
{
    return MonoCompat::GetPrecompiledCodeAddress(method);
}

MonoObject* InvokeMethodFast(MonoMethod* method, void* codeAddress, MonoObject* object, MonoObject** exceptionOut)
{
    MonoObject* ignored = nullptr;
    if (!exceptionOut)
        exceptionOut = &ignored;
    if (codeAddress)
    {
        // The code receives just the object and the exception slot, so this path fits only
        // instance methods without parameters.
        typedef MonoObject* (*Code)(MonoObject*, MonoObject**);
        return reinterpret_cast<Code>(codeAddress)(object, exceptionOut);
    }
    return mono_runtime_invoke(method, object, nullptr, exceptionOut);
}

StackOverflowWatch::StackOverflowWatch()
{
    // The result is dropped on purpose: Overflowed is meant to answer for the time since the watch
    // began.
    MonoCompat::TakeStackOverflow();
}

bool StackOverflowWatch::Overflowed()
{
    return MonoCompat::TakeStackOverflow();
}

// --- exceptions raised into managed code ---

namespace
{

void RaisePending(MonoImage* image, const char* namespaceName, const char* className, const char* message)
{
    if (!image || !mono_class_from_name(image, namespaceName, className))
    {
        // Without the class (no engine assembly, an unknown name) the script
        // still gets an exception, of the core library's base class.
        image = mono_get_corlib();
        namespaceName = "System";
        className = "Exception";
    }
    MonoException* exception = mono_exception_from_name_msg(image, namespaceName, className, message);
    // Mono throws a pending exception once the native call returns to managed code. Execution goes
    // on here, so callers must still return normally. The false argument keeps an exception that
    // is already pending.
    mono_runtime_set_pending_exception(exception, false);
}

void RaiseFormatted(MonoImage* image, const char* namespaceName, const char* className, const char* format,
                    va_list arguments)
{
    char message[kManagedExceptionMessageSize];
    // Longer messages are cut to the buffer size, terminator included.
    vsnprintf(message, sizeof(message), format, arguments);
    RaisePending(image, namespaceName, className, message);
}

} // namespace

void RaiseNullException()
{
    RaisePending(mono_get_corlib(), "System", "NullReferenceException", "");
}

void RaiseNullExceptionFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // This returns like any other call because the exception is only pending, so va_end below is
    // still reached.
    RaiseFormatted(mono_get_corlib(), "System", "NullReferenceException", format, arguments);
    va_end(arguments);
}

void RaiseOutOfRangeException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(mono_get_corlib(), "System", "IndexOutOfRangeException", format, arguments);
    va_end(arguments);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(mono_get_corlib(), "System.Security", "SecurityException", format, arguments);
    va_end(arguments);
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The class must be in the System namespace; an unknown name ends up as System.Exception with
    // the same message.
    RaiseFormatted(mono_get_corlib(), "System", className, format, arguments);
    va_end(arguments);
}

void RaiseMonoException(const char* namespaceName, const char* className, const char* format, va_list arguments)
{
    // The caller started the argument list and also has to end it.
    RaiseFormatted(mono_get_corlib(), namespaceName, className, format, arguments);
}

void RaiseMirelException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // Without a manager the image is null, and RaisePending then falls back to System.Exception.
    MonoImage* engineImage = manager ? manager->GetAssemblyImage(MonoManager::kEngineAssembly) : nullptr;
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(engineImage, "MirelEngine", "MirelException", format, arguments);
    va_end(arguments);
}

// --- managed exceptions that reach native code ---

void LogManagedException(MonoObject* exception, int instanceID, const std::string& prefix)
{
    if (!exception)
        return;
    MonoManager* manager = GetMonoManagerIfExists();
    MonoMethod* extract = manager ? manager->GetCommonClasses().extractStringFromExceptionInternal : nullptr;

    MonoString* managedMessage = nullptr;
    MonoString* managedTrace = nullptr;
    if (extract)
    {
        // The exception is passed as an object pointer, while the two strings are out parameters
        // and are passed by address.
        void* arguments[3] = {exception, &managedMessage, &managedTrace};
        MonoObject* second = nullptr;
        mono_runtime_invoke(extract, nullptr, arguments, &second);
        if (second)
        {
            std::string text = "Couldn't extract exception string from exception (another exception of class '";
            text += mono_class_get_name(mono_object_get_class(second));
            text += "' was thrown while processing the stack trace)";
            // Logged as a plain error instead of through this method, which could fail the same
            // way again. The first exception is then not logged.
            ReportLogMessageString(text, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeError, 0, 0);
            return;
        }
    }

    std::string message = ConvertManagedString(managedMessage);
    if (!extract)
    {
        // Without the engine's extraction the exception's class is all
        // there is to say.
        message = mono_class_get_name(mono_object_get_class(exception));
    }
    const std::string rawTrace = ConvertManagedString(managedTrace);
    if (!prefix.empty())
        message = prefix + message;

    // Line -1 and an empty file mean that the place is unknown; they stay so when there is no
    // trace.
    int line = -1;
    std::string file;
    std::string processedTrace;
    if (!rawTrace.empty())
    {
        // If processing fails, processedTrace stays empty and no place is found, but the raw trace
        // still reaches the log.
        PostprocessStackTrace(rawTrace.c_str(), processedTrace);
        ExtractFileAndLineFromStackTrace(processedTrace.c_str(), line, file);
    }
    ReportLogMessageImpl(message.c_str(), processedTrace.c_str(), rawTrace.c_str(), 0, file.c_str(), line,
                         kLogModeManagedException, instanceID, 0);
}

void PostprocessStackTrace(const char* rawTrace, std::string& out)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoMethod* postprocess = manager ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
    if (!postprocess)
        return;
    MonoBoolean strip = 1;
    // A Boolean is a value type, so Mono wants its address; the string goes in as the object
    // itself.
    void* arguments[2] = {CreateManagedString(rawTrace), &strip};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(postprocess, nullptr, arguments, &exception);
    if (exception)
    {
        PrintConsoleLevel5("Failed to postprocess stacktrace\n");
        return;
    }
    out = ConvertManagedString(reinterpret_cast<MonoString*>(result));
}

void ExtractFileAndLineFromStackTrace(const char* trace, int& line, std::string& file)
{
    if (!trace)
        return;
    static const char kFrameOpener[] = "(at ";

    // Finds the frame at or after position: its path and line; the next
    // search starts at its ":".
    auto nextFrame = [](const char*& position, std::string& path, int& number)
    {
        const char* opener = std::strstr(position, kFrameOpener);
        if (!opener)
            return false;
        // sizeof counts the terminator: the opener takes 5 bytes, so 4 characters are skipped to
        // reach the path.
        const char* pathStart = opener + sizeof(kFrameOpener) - 1;
        const char* colon = std::strchr(pathStart, ':');
        if (!colon)
            return false;
        // In "(at Assets/Player.cs:12)" the path ends at the colon, and strtol stops at the
        // bracket and gives 12.
        path.assign(pathStart, colon);
        number = int(std::strtol(colon + 1, nullptr, 10));
        position = colon;
        return true;
    };
    auto isAbsolute = [](const std::string& path) { return !path.empty() && path[0] == '/'; };

    const char* position = trace;
    std::string path;
    int number = 0;
    if (!nextFrame(position, path, number))
        return;
    // The first frame is kept as the answer in case no better one follows.
    file = path;
    line = number;
    const std::string& base = GetPlayerBaseFolder();
    // A frame inside the player's base folder or with a relative path settles it. An absolute path
    // elsewhere starts the search below.
    if ((!base.empty() && path.compare(0, base.size(), base) == 0) || !isAbsolute(path))
        return;
    while (nextFrame(position, path, number))
    {
        if (!isAbsolute(path))
        {
            file = path;
            line = number;
            return;
        }
    }
}

} // namespace Mirel
