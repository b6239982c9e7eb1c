#include "Runtime/Utilities/GUID.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

TEST(GUID, ToStringWritesEachWordFromItsMostSignificantNibble)
{
    const GUID guid = {{1, 0, 0, 171}};
    EXPECT_EQ(GUIDToString(guid), "00000001"
                                  "0000000000000000"
                                  "000000ab");
    const GUID mixed = {{0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u}};
    EXPECT_EQ(GUIDToString(mixed), "0123456789abcdeffedcba9876543210");
}

TEST(GUID, CreateGivesNewRandomUUIDsInMemoryOrder)
{
    const GUID a = CreateGUID();
    const GUID b = CreateGUID();
    EXPECT_NE(a, b) << "two new GUIDs differ";
    // A random UUID carries version 4 in the high nibble of its byte 6, which
    // the second word holds in bits 16 to 23 when copied in memory order.
    EXPECT_EQ((a.data[1] >> 20) & 0xF, 4u) << "word 1 = UUID bytes 4 to 7, least significant first";
    // The variant bits 10 sit at the top of byte 8, the low byte of word 2.
    EXPECT_EQ((a.data[2] >> 6) & 0x3, 2u);
    EXPECT_EQ(GUIDToString(a).size(), 32u);
}

} // namespace
