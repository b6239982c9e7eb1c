#include "Runtime/Utilities/UTF8.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(UTF8Test, ConversionTable)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        std::vector<uint16_t> units;
    } cases[] = {
        {"five characters, one of two bytes", "h\xC3\xA9llo", true, {'h', 0xE9, 'l', 'l', 'o'}},
        {"three-byte character", "\xE2\x82\xAC", true, {0x20AC}},
        {"four-byte character as a surrogate pair", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
        {"overlong two-byte NUL", std::string("\xC0\x80", 2), false, {}},
        {"overlong three-byte form", "\xE0\x80\xAF", false, {}},
        {"encoded surrogate", "ab\xED\xA0\x80", false, {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, {}},
        {"five-byte sequence", "\xF8\x88\x80\x80\x80", false, {}},
        {"lone continuation byte", "a\x80", false, {}},
        {"truncated sequence at the end is dropped", "ab\xE2\x82", true, {'a', 'b'}},
        {"empty", "", true, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> out;
        EXPECT_EQ(ConvertUTF8ToUTF16String(c.bytes, out), c.ok) << c.what;
        EXPECT_EQ(out, c.units) << c.what;
    }
}

TEST(UTF8Test, CursorsStopAtTheFirstUnconvertedByte)
{
    const std::string text = "ab\xF0\x9F\x98\x80";
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = source + 3; // cut inside the four-byte sequence
    uint16_t buffer[8];
    uint16_t* target = buffer;
    EXPECT_EQ(ConvertUTF8ToUTF16(&source, end, &target, buffer + 8), kUTF8SourceExhausted);
    EXPECT_EQ(source - reinterpret_cast<const uint8_t*>(text.data()), 2);
    EXPECT_EQ(target - buffer, 2);

    // Room for one unit only: no half of a pair is written.
    source = reinterpret_cast<const uint8_t*>(text.data()) + 2;
    target = buffer;
    EXPECT_EQ(ConvertUTF8ToUTF16(&source, source + 4, &target, buffer + 1), kUTF8TargetExhausted);
    EXPECT_EQ(target, buffer);
}

} // namespace
} // namespace Mirel
