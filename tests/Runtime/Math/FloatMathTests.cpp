/*
 * Pins the degree and radian conversions to exact bit patterns, using two helpers that move bits
 * between integers and floats so that a result one unit off fails.
 */
#include "Runtime/Math/FloatMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

using namespace Mirel;

// Copies the bit pattern; a plain cast would convert the numeric value instead.
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(FloatMathTest, AngleConversionsRoundAsTheirStepsDo)
{
    // Exact results; a single product with pi / 180 (or 180 / pi) misses
    // most of these by one unit in the last place.
    const std::pair<float, uint32_t> toRadians[] = {
        {1.0f, 0x3c8efa36u},   {57.0f, 0x3f7eadafu}, {100.0f, 0x3fdf66f4u},
        {359.0f, 0x40c880e1u}, {90.0f, 0x3fc90fdbu}, {180.0f, 0x40490fdbu},
    };
    for (const auto& [degrees, bits] : toRadians)
        EXPECT_EQ(bits, Bits(Deg2Rad(degrees))) << degrees << " degrees";

    // Inputs are given as bits so no decimal rounding enters. The result for 180 degrees above,
    // 0x40490fdb, must come back as exactly 180.
    const std::pair<uint32_t, uint32_t> toDegrees[] = {
        {0x40551eb8u, 0x433ecb80u}, {0x40823d71u, 0x4369319fu}, {0x40e0f5c3u, 0x43c96509u},
        {0x40490fdbu, 0x43340000u}, {0x3f800000u, 0x42652ee0u},
    };
    for (const auto& [radians, bits] : toDegrees)
        EXPECT_EQ(bits, Bits(Rad2Deg(FromBits(radians)))) << FromBits(radians) << " radians";
}

} // namespace
