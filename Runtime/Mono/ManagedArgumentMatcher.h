#pragma once

// Passing one boxed argument to a managed method's only parameter. Script
// messages, coroutine starts and the script manager's calls all go through
// this one matcher, so that they agree on what fits: a primitive of the same
// kind, the same value type, a reference whose class derives from or
// implements the parameter's class, a string for a string, anything for
// object. Where the argument does not fit, callers hand the call to the
// managed dispatcher, which converts through reflection.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

enum ArgumentNumberPolicy
{
    // Numbers pass only as their own kind.
    kArgumentNumbersExact,
    // An int, float or double argument also fits an int, float or double
    // parameter: toward zero and saturating for int, rounded for float. Script
    // messages and coroutines with a parameter convert this way.
    kArgumentNumbersConverted,
};

// Where a converted number lives while the call runs.
union ConvertedArgument
{
    int32_t i4;
    float r4;
    double r8;
};

// True when the argument (not null) fits the parameter; passed is then what
// goes into the invoke's argument array (the unboxed data for values, the
// object for references, or &storage for a converted number).
bool MatchArgumentToParameter(MonoObject* argument, MonoType* parameter, ArgumentNumberPolicy policy,
                              ConvertedArgument& storage, void*& passed);

// Toward zero, saturating: a double outside the 32-bit range (or NaN) has no
// defined conversion.
int32_t TruncateToInt32(double number);

} // namespace Mirel
