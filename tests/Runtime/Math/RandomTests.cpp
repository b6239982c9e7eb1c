// The xorshift-128 generator behind the scripts' random numbers: exact
// sequences from known seeds and the range rules at their edges.

#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iomanip>

namespace Mirel
{
namespace
{

TEST(RandomTest, KnownSeedsGiveTheXorshiftSequence)
{
    // Worked out by hand from the seeding and step formulas.
    Random random(12345);
    const uint32_t expected[] = {692788716u, 3673367756u, 558115199u, 1391799970u, 589364589u, 1622567041u};
    for (uint32_t value : expected)
        EXPECT_EQ(value, random.Get()) << "the sequence of seed 12345";

    random.SetSeed(0);
    EXPECT_EQ(1900725526u, random.Get()) << "seed 0 still gives non-zero state";
    EXPECT_EQ(1900725046u, random.Get());
    EXPECT_EQ(559298752u, random.Get());

    random.SetSeed(12345);
    EXPECT_EQ(692788716u, random.Get()) << "reseeding restarts the sequence";
}

TEST(RandomTest, FloatRangeMixesTheEndsByTwentyThreeBits)
{
    Random random(12345);
    EXPECT_EQ(0.8591718077659607f, RangedRandom(random, -1.0f, 3.5f));
    EXPECT_EQ(-0.5480225682258606f, RangedRandom(random, -1.0f, 3.5f));
    EXPECT_EQ(1.1036760807037354f, RangedRandom(random, -1.0f, 3.5f))
        << "f * min + (1 - f) * max in single precision, f = (value & 0x7FFFFF) * 1.1920930e-7";

    // Seeds whose first value has the low 23 bits all clear / all set.
    random.SetSeed(3351175);
    EXPECT_EQ(3.5f, RangedRandom(random, -1.0f, 3.5f)) << "23 zero bits give max exactly";
    random.SetSeed(7597963);
    EXPECT_EQ(-1.0f, RangedRandom(random, -1.0f, 3.5f))
        << "23 set bits give min exactly: the scale is one unit above 2^-23, so the product rounds to 1";
    random.SetSeed(7597963);
    EXPECT_EQ(3.5f, RangedRandom(random, 3.5f, -1.0f)) << "min above max is allowed";
}

// The two products are rounded apart, so their sum can stray a unit in the
// last place past a bound: the draw stays inside [min, max], and equal
// bounds give the bound itself.
TEST(RandomTest, FloatDrawsNeverLeaveTheirBounds)
{
    Random random(4242);
    const struct
    {
        float min, max;
    } ranges[] = {{2.5f, 2.5f}, {-0.3f, -0.3f}, {0.1f, 0.7f}, {0.7f, 0.1f}, {-1e-7f, 3e-7f}, {1000.1f, 1000.3f}};
    for (const auto& range : ranges)
    {
        const float low = std::min(range.min, range.max), high = std::max(range.min, range.max);
        int outside = 0;
        float example = 0.0f;
        for (int i = 0; i < 200000; ++i)
        {
            const float value = RangedRandom(random, range.min, range.max);
            if (!(value >= low && value <= high) && outside++ == 0)
                example = value;
        }
        EXPECT_EQ(0, outside) << std::setprecision(9) << "[" << range.min << ", " << range.max << "] gave " << example;
    }
}

TEST(RandomTest, IntegerRangeEdges)
{
    Random random(12345);
    EXPECT_EQ(6, RangedRandom(random, 0, 10)) << "692788716 mod 10";
    EXPECT_EQ(6, RangedRandom(random, 0, 10));
    EXPECT_EQ(9, RangedRandom(random, 0, 10));
    EXPECT_EQ(0, RangedRandom(random, 0, 10));

    random.SetSeed(12345);
    EXPECT_EQ(5, RangedRandom(random, 5, 5));
    EXPECT_EQ(692788716u, random.Get()) << "equal ends return min without a step";

    random.SetSeed(12345);
    const int descending[] = {5, 3, 3, 4};
    for (int value : descending)
        EXPECT_EQ(value, RangedRandom(random, 5, 2)) << "min > max gives (max, min]: min - (value mod 3)";

    random.SetSeed(12345);
    EXPECT_EQ(-2147483648 + 692788716, RangedRandom(random, INT_MIN, INT_MAX))
        << "the whole int range: span and sum on unsigned words, no overflow";
    EXPECT_EQ(-1525884109, RangedRandom(random, INT_MAX, INT_MIN)) << "INT_MAX - 3673367756, wrapped";

    random.SetSeed(99);
    for (int i = 0; i < 1000; ++i)
    {
        const int value = RangedRandom(random, -3, 4);
        ASSERT_TRUE(value >= -3 && value < 4) << value << " lies in [-3, 4)";
    }
}

} // namespace
} // namespace Mirel
