/*
 * Decodes UTF-8 one sequence at a time: the lead byte gives the length, the legality test checks
 * the bytes, and the value is then summed up and written as one or two UTF-16 units. The
 * conversion moves its cursors past whole sequences only, so after a stop the caller can continue
 * from them. Replacing bad bytes uses the same length and legality tests but copies bytes instead
 * of converting.
 */
#include "Runtime/Utilities/UTF8.h"

namespace Mirel
{

namespace
{
// Trailing bytes that follow each lead byte.
int TrailingBytes(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Adding whole bytes with shifts also adds their marker bits; the entry for the number of trailing
// bytes takes them off again. C3 A9 sums to (0xC3 << 6) + 0xA9 = 0x3169, and less 0x3080 that is
// 0xE9.
const uint32_t kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                      0x03C82080UL, 0xFA082080UL, 0x82082080UL};

bool IsLegalUTF8(const uint8_t* source, int length)
{
    if (length > 4)
        return false;
    const uint8_t* p = source + length;
    uint8_t a;
    // Goes from the last byte back to the lead, each case falling into the next shorter one;
    // *source stays the lead byte.
    switch (length)
    {
    case 4:
        if ((a = *--p) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = *--p) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = *--p) > 0xBF)
            return false;
        // The second byte's range depends on the lead: after E0 a value under A0 would be an
        // overlong form, since E0 9F BF encodes only U+07FF.
        switch (*source)
        {
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        case 0xED:
            if (a > 0x9F)
                return false;
            break;
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        case 0xF4:
            if (a > 0x8F)
                return false;
            break;
        default:
            if (a < 0x80)
                return false;
        }
        [[fallthrough]];
    case 1:
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    return *source <= 0xF4;
}
} // namespace

UTF8ConversionResult ConvertUTF8ToUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                        uint16_t* targetEnd)
{
    UTF8ConversionResult result = kUTF8ConversionOK;
    const uint8_t* source = *sourceStart;
    uint16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        int extra = TrailingBytes(*source);
        // Comes before the legality test, which would otherwise read past sourceEnd: with E2 82
        // left, extra is 2 and so is the remainder.
        if (extra >= sourceEnd - source)
        {
            result = kUTF8SourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extra + 1))
        {
            result = kUTF8SourceIllegal;
            break;
        }
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i)
        {
            ch += *source++;
            if (i < extra)
                ch <<= 6;
        }
        ch -= kOffsetsFromUTF8[extra];
        if (target >= targetEnd)
        {
            // Steps back to the lead byte, so the character is converted again once there is room.
            source -= extra + 1;
            result = kUTF8TargetExhausted;
            break;
        }
        if (ch <= 0xFFFF)
        {
            // Surrogates cannot get here: the legality test refuses them.
            *target++ = uint16_t(ch);
        }
        else
        {
            if (target + 1 >= targetEnd)
            {
                source -= extra + 1;
                result = kUTF8TargetExhausted;
                break;
            }
            // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
            ch -= 0x10000;
            *target++ = uint16_t(0xD800 + (ch >> 10));
            *target++ = uint16_t(0xDC00 + (ch & 0x3FF));
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8ToUTF16Characters(const char* bytes, size_t byteCount, uint16_t* out, size_t& outCount)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    uint16_t* target = out;
    // Room cannot run out: one to three bytes give one unit, and four give two.
    UTF8ConversionResult result = ConvertUTF8ToUTF16(&source, source + byteCount, &target, out + byteCount);
    if (result == kUTF8SourceIllegal)
    {
        outCount = 0;
        return false;
    }
    outCount = size_t(target - out);
    return true;
}

bool ConvertUTF8ToUTF16String(const std::string& text, std::vector<uint16_t>& out)
{
    out.resize(text.size());
    size_t count = 0;
    bool ok = ConvertUTF8ToUTF16Characters(text.data(), text.size(), out.data(), count);
    out.resize(count);
    return ok;
}

std::string ReplaceInvalidUTF8(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size())
    {
        const int length = TrailingBytes(bytes[i]) + 1;
        if (i + length <= text.size() && IsLegalUTF8(bytes + i, length))
        {
            result.append(text, i, length);
            i += length;
        }
        else
        {
            result += "\xEF\xBF\xBD";
            // Moves on by one byte, so a good character right after a broken one survives: E2 82
            // 41 gives two replacements and then "A".
            ++i;
        }
    }
    return result;
}

} // namespace Mirel
