#pragma once

#include <cstdarg>
#include <string>

namespace Mirel
{

// Formatted strings go through a fixed buffer of this size; longer results
// are cut to kFormatBufferSize - 1 characters.
constexpr int kFormatBufferSize = 10240;

std::string VFormat(const char* format, va_list args);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats one integer into a 255-byte buffer (at most 254 characters).
std::string FormatInt(int value, const char* format);

long StringToInt(const char* text);
long StringToInt(const std::string& text);

// ASCII only: just the 26 letters change.
inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
}
inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c & ~0x20) : c;
}

std::string ToLowerString(const std::string& text);
std::string ToUpperString(const std::string& text);
void ToUpperInPlace(std::string& text);

// Case-insensitive comparison: the difference of the first differing
// lower-cased characters as signed bytes, 0 when both end together.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str());
}

bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const std::string& text, const char* prefix)
{
    return BeginsWith(text.c_str(), prefix);
}

std::string ConcatCStrings(const char* a, const char* b);

} // namespace Mirel
