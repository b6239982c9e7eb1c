/*
 * Fills a GUID from libuuid and writes its words as text by value, so on a little-endian machine
 * the digits do not follow the bytes' order in memory.
 */
#include "Runtime/Utilities/GUID.h"

#include <cstring>
#include <uuid/uuid.h>

namespace Mirel
{

GUID CreateGUID()
{
    uuid_t bytes;
    uuid_generate(bytes);
    static_assert(sizeof(bytes) == sizeof(GUID::data), "a UUID fills the four words");
    GUID guid;
    memcpy(guid.data, bytes, sizeof(guid.data));
    return guid;
}

void BytesToHexLowercase(const uint32_t* words, char* output)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
    {
        // The shift runs from 28 down to 0 and keeps leading zeros: 0x1A gives "0000001a".
        for (int nibble = 0; nibble < 8; ++nibble)
            output[word * 8 + nibble] = kDigits[(words[word] >> (28 - 4 * nibble)) & 0xF];
    }
}

std::string GUIDToString(const GUID& guid)
{
    char text[32];
    BytesToHexLowercase(guid.data, text);
    return std::string(text, sizeof(text));
}

} // namespace Mirel
