/*
 * Decides whether one boxed argument can be handed straight to a managed parameter, and yields the
 * pointer that the invoke needs. MatchArgumentToParameter first treats primitive parameters, where
 * a number may be converted by way of a double, and then value types and references by class.
 * Nothing is allocated: the result points into the argument, at the argument, or at the caller's
 * storage, so both must outlive the call.
 */
#include "Runtime/Mono/ManagedArgumentMatcher.h"

#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

// Other integer kinds, bool and char are left out, so a short does not fit an int parameter even
// when conversion is allowed.
bool IsConvertibleNumber(int kind)
{
    return kind == MONO_TYPE_I4 || kind == MONO_TYPE_R4 || kind == MONO_TYPE_R8;
}

// Expects a kind that IsConvertibleNumber accepted; the default branch reads the data as a double.
// A double holds every 32-bit int and float exactly, so this step loses nothing.
double NumberOf(MonoObject* argument, int kind)
{
    void* raw = mono_object_unbox(argument);
    switch (kind)
    {
    case MONO_TYPE_I4:
        return double(*static_cast<int32_t*>(raw));
    case MONO_TYPE_R4:
        return double(*static_cast<float*>(raw));
    default:
        return *static_cast<double*>(raw);
    }
}

} // namespace

// Examples: 3.9 gives 3, -3.9 gives -3, and 3e9 gives 2147483647.
int32_t TruncateToInt32(double number)
{
    // NaN fails both comparisons below and would reach the cast, so it is handled first.
    if (std::isnan(number))
        return 0;
    if (number <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (number >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(number);
}

// On false, passed and storage are left untouched.
bool MatchArgumentToParameter(MonoObject* argument, MonoType* parameter, ArgumentNumberPolicy policy,
                              ConvertedArgument& storage, void*& passed)
{
    if (!argument || !parameter)
        return false;
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int parameterKind = mono_type_get_type(parameter);
    if (parameterKind >= MONO_TYPE_BOOLEAN && parameterKind <= MONO_TYPE_R8)
    {
        if (!mono_class_is_valuetype(argumentClass))
            return false;
        const int argumentKind = mono_type_get_type(mono_class_get_type(argumentClass));
        if (argumentKind == parameterKind)
        {
            passed = mono_object_unbox(argument);
            return true;
        }
        // Both sides must be convertible: an int fits a float parameter, but not a long one.
        if (policy != kArgumentNumbersConverted || !IsConvertibleNumber(argumentKind) ||
            !IsConvertibleNumber(parameterKind))
            return false;
        const double number = NumberOf(argument, argumentKind);
        // An int of 16777217 becomes 16777216 for a float parameter, the nearest value a float
        // has.
        if (parameterKind == MONO_TYPE_I4)
            storage.i4 = TruncateToInt32(number);
        else if (parameterKind == MONO_TYPE_R4)
            storage.r4 = float(number);
        else
            storage.r8 = number;
        passed = &storage;
        return true;
    }
    switch (parameterKind)
    {
    case MONO_TYPE_VALUETYPE:
        // The classes must be identical, because the callee reads the raw bytes with its own
        // layout.
        if (argumentClass != mono_class_from_mono_type(parameter))
            return false;
        passed = mono_object_unbox(argument);
        return true;
    case MONO_TYPE_CLASS:
    {
        // Interfaces count: an argument that implements the parameter's
        // interface is passed as it is.
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        if (!parameterClass || !mono_class_is_subclass_of(argumentClass, parameterClass, true))
            return false;
        passed = argument;
        return true;
    }
    case MONO_TYPE_STRING:
        if (argumentClass != mono_get_string_class())
            return false;
        passed = argument;
        return true;
    case MONO_TYPE_OBJECT:
        passed = argument;
        return true;
    // Kinds not listed, such as arrays and generic instances, are refused here.
    default:
        return false;
    }
}

} // namespace Mirel
