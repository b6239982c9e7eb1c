#pragma once

#include <cstdint>
#include <string>

namespace Mirel
{

// A 128-bit identifier as four 32-bit words.
struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// A new random GUID: the 16 bytes of a fresh UUID in memory order, so each
// word holds four of its bytes, least significant first.
GUID CreateGUID();
// Writes 32 lower-case hexadecimal digits (no terminator): each of the four
// words from its most significant nibble down.
void BytesToHexLowercase(const uint32_t* words, char* output);
std::string GUIDToString(const GUID& guid);

} // namespace Mirel
