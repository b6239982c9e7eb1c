#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

enum UTF8ConversionResult
{
    kUTF8ConversionOK = 0,
    // The source ends inside a sequence.
    kUTF8SourceExhausted = 1,
    // No room left in the target.
    kUTF8TargetExhausted = 2,
    kUTF8SourceIllegal = 3,
};

// Strict UTF-8 to UTF-16: overlong forms, encoded surrogates, values above
// U+10FFFF and sequences longer than four bytes are illegal. The cursors are
// left at the first unconverted byte and the next free unit.
UTF8ConversionResult ConvertUTF8ToUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                        uint16_t* targetEnd);

// Converts into a buffer of at least byteCount units. An illegal sequence gives
// false and a count of 0; a sequence cut off at the end is dropped.
bool ConvertUTF8ToUTF16Characters(const char* bytes, size_t byteCount, uint16_t* out, size_t& outCount);
bool ConvertUTF8ToUTF16String(const std::string& text, std::vector<uint16_t>& out);

// The text with every byte that starts no legal sequence (and every sequence
// cut off at the end) replaced by U+FFFD, the replacement character.
std::string ReplaceInvalidUTF8(const std::string& text);

} // namespace Mirel
