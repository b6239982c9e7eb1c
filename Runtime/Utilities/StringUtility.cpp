/*
 * Wraps C formatting, number parsing and comparison for std::string, with case changes limited to
 * ASCII whatever the locale. The functions keep no state between calls.
 */
#include "Runtime/Utilities/StringUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Mirel
{

// The call uses up args, so the caller must not read from it again and ends it itself, as Format
// does.
std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(buffer);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

std::string FormatInt(int value, const char* format)
{
    char buffer[255];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(buffer, sizeof(buffer), format, value);
#pragma GCC diagnostic pop
    buffer[254] = 0;
    return std::string(buffer);
}

// Skips leading white space and stops at the first character that is no digit: "12px" gives 12,
// "px" gives 0.
long StringToInt(const char* text)
{
    return atol(text);
}

long StringToInt(const std::string& text)
{
    return atol(text.c_str());
}

std::string ToLowerString(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

std::string ToUpperString(const std::string& text)
{
    std::string result(text);
    ToUpperInPlace(result);
    return result;
}

void ToUpperInPlace(std::string& text)
{
    for (char& c : text)
        c = ToUpper(c);
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Signed bytes put characters above 0x7F before the ASCII ones. A shorter text ends the
        // loop by its zero: "ab" against "ABC" gives 0 - 99 = -99.
        signed char ca = static_cast<signed char>(ToLower(*a));
        signed char cb = static_cast<signed char>(ToLower(*b));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

// An empty prefix matches; a text shorter than the prefix differs at its closing zero.
bool BeginsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

std::string ConcatCStrings(const char* a, const char* b)
{
    size_t lengthA = strlen(a);
    size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

} // namespace Mirel
