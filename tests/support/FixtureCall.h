#pragma once

// Calls of the static methods of the test scripts' fixture classes: the
// result, or the managed exception the method threw, by class name and with
// its message.

#include "Runtime/Mono/MonoIncludes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MirelTest
{

// What a fixture method gave: its result, or the exception it threw.
struct FixtureOutcome
{
    MonoObject* result = nullptr; // null after an exception
    MonoObject* exception = nullptr;

    // "Namespace.Class" of the exception; empty when none was thrown.
    std::string ExceptionClass() const
    {
        if (!exception)
            return std::string();
        MonoClass* klass = mono_object_get_class(exception);
        return std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
    }
    // "Namespace.Class|message"; empty when none was thrown.
    std::string ExceptionClassAndMessage() const
    {
        if (!exception)
            return std::string();
        MonoClass* klass = mono_object_get_class(exception);
        MonoProperty* property = mono_class_get_property_from_name(klass, "Message");
        MonoObject* text = property ? mono_property_get_value(property, exception, nullptr, nullptr) : nullptr;
        std::string message;
        if (text)
        {
            char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
            message = utf8;
            mono_free(utf8);
        }
        return ExceptionClass() + "|" + message;
    }
};

// Invokes the static fixture method (name, "Class.Method", names it in
// failures). A null method (one the scripts do not have) fails the test and
// gives nothing.
inline FixtureOutcome InvokeFixture(MonoMethod* target, const std::string& name, std::vector<void*> arguments)
{
    FixtureOutcome outcome;
    EXPECT_NE(nullptr, target) << "fixture method " << name;
    if (!target)
        return outcome;
    outcome.result = mono_runtime_invoke(target, nullptr, arguments.data(), &outcome.exception);
    if (outcome.exception)
        outcome.result = nullptr;
    return outcome;
}

// The same; an exception fails the test.
inline MonoObject* CallFixture(MonoMethod* target, const std::string& name, std::vector<void*> arguments)
{
    const FixtureOutcome outcome = InvokeFixture(target, name, std::move(arguments));
    EXPECT_EQ("", outcome.ExceptionClassAndMessage()) << "fixture method " << name << " lets no exception escape";
    return outcome.result;
}

// The value a fixture method returned, unboxed; zeros where it gave nothing
// (after an exception).
template <typename T>
T UnboxedFixtureValue(MonoObject* boxed)
{
    T value{};
    if (boxed)
        std::memcpy(&value, mono_object_unbox(boxed), sizeof(T));
    return value;
}

} // namespace MirelTest
