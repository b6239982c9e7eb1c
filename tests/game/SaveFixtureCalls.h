/*
 * Looks up a managed method by name and argument count in a fixture assembly loaded on first use,
 * then hands it to the MirelTest invokers. CallBytes and CallText copy the managed result into C++
 * values, while Thrown reports an expected exception. The Mono domain must exist beforehand,
 * because the lookup and the argument conversions run before the invoker does.
 */
#pragma once

// Calls of the save-file fixtures (VexilSaveFixtures.dll, over the game's
// scripts) with byte arrays and texts converted both ways.

#include "tests/support/FixtureCall.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace SaveFixtureCalls
{

using Bytes = std::vector<uint8_t>;

inline MonoImage* FixtureImage()
{
    // Initialised once, so a failed load stays null for the whole process and later calls don't
    // retry it.
    static MonoImage* image = []
    {
        const char* folder = getenv("MIREL_TEST_MANAGED_DIR");
        const std::string path = std::string(folder ? folder : ".") + "/VexilSaveFixtures.dll";
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        return assembly ? mono_assembly_get_image(assembly) : nullptr;
    }();
    return image;
}

// "Class.Method" of the fixtures' namespace, by its number of arguments.
inline MonoMethod* Method(const std::string& name, int arguments)
{
    MonoImage* image = FixtureImage();
    const size_t dot = name.find('.');
    // For "SaveFileFixtures.TextBytes" the dot is at 16: the class is the first 16 characters and
    // the method starts at 17.
    MonoClass* klass = image ? mono_class_from_name(image, "VexilTests", name.substr(0, dot).c_str()) : nullptr;
    return klass ? mono_class_get_method_from_name(klass, name.substr(dot + 1).c_str(), arguments) : nullptr;
}

inline MonoArray* ToArray(const Bytes& bytes)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        memcpy(mono_array_addr(array, uint8_t, 0), bytes.data(), bytes.size());
    return array;
}

inline Bytes FromArray(MonoObject* object)
{
    // A null result and an empty array both come back as empty Bytes.
    if (!object)
        return Bytes();
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    const uint8_t* first = mono_array_addr(array, uint8_t, 0);
    return Bytes(first, first + mono_array_length(array));
}

inline MonoString* ToText(const std::string& text)
{
    // Takes a C string, so text after an embedded zero byte is dropped.
    return mono_string_new(mono_domain_get(), text.c_str());
}

inline std::string FromText(MonoObject* object)
{
    if (!object)
        return "(no result)";
    // Mono allocates this buffer, so it is copied and then released with mono_free.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(object));
    std::string text = utf8;
    mono_free(utf8);
    return text;
}

// The fixture's result; an exception fails the test.
inline MonoObject* Call(const std::string& name, std::vector<void*> arguments)
{
    return MirelTest::CallFixture(Method(name, int(arguments.size())), name, arguments);
}

// What the fixture threw, "Namespace.Class|message"; "" when it returned.
inline std::string Thrown(const std::string& name, std::vector<void*> arguments)
{
    return MirelTest::InvokeFixture(Method(name, int(arguments.size())), name, arguments).ExceptionClassAndMessage();
}

inline std::string CallText(const std::string& name, std::vector<void*> arguments)
{
    return FromText(Call(name, std::move(arguments)));
}

inline Bytes CallBytes(const std::string& name, std::vector<void*> arguments)
{
    return FromArray(Call(name, std::move(arguments)));
}

} // namespace SaveFixtureCalls
