/*
 * Checks that a triangle list can be turned into one strip and back with its triangles and their
 * windings intact. Stripify replaces its output when it succeeds and leaves it alone when it
 * returns 0, whereas Destripify appends to what the output holds. For the round trip,
 * TrianglesOfStrip expands a strip again and Canonical rotates each triangle to a common start, so
 * that results compare whatever vertex the strip began with. The radix sorter and the growable
 * array are tested by themselves at the end.
 */
#include "Runtime/Geometry/GrowableDwordArray.h"
#include "Runtime/Geometry/RadixSorter.h"
#include "Runtime/Geometry/TriangleStripifier.h"
#include "Runtime/Geometry/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace Mirel
{
namespace
{

typedef std::array<uint32_t, 3> Triangle;

// A triangle in a form that ignores where its winding starts.
Triangle Canonical(Triangle t)
{
    // Rotating keeps the winding, which sorting the indices would lose: {2, 0, 1} becomes {0, 1,
    // 2}, while {0, 2, 1} stays as it is and remains a different triangle.
    while (t[0] != std::min({t[0], t[1], t[2]}))
        t = {t[1], t[2], t[0]};
    return t;
}

std::vector<Triangle> TrianglesOfStrip(const std::vector<uint32_t>& strip)
{
    std::vector<uint32_t> flat;
    // The strip is narrowed to 16 bits, so its indices must stay below 65536. The largest grid
    // here has 13 * 13 = 169 vertices.
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    Destripify(narrow.data(), static_cast<int>(narrow.size()), flat);
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < flat.size(); i += 3)
        triangles.push_back({flat[i], flat[i + 1], flat[i + 2]});
    return triangles;
}

TEST(TriangleStripTest, CountsAndDestripifiesSkippingDegenerateTriangles)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        int count;
        std::vector<uint32_t> list;
    };
    // Every second triangle of a strip has its first two indices swapped, counted by its place in
    // the strip, degenerate ones included. In {0, 1, 2, 2, 3, 4} the triangles at places 1 and 2
    // are skipped and (2, 3, 4) at place 3 is odd, so it comes out as {3, 2, 4}.
    const Case cases[] = {
        {{0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, 2, {0, 1, 2, 3, 2, 4}},
        {{0, 1}, 0, {}},
        {{}, 0, {}},
        {{5, 5, 5}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.strip));
        const int n = static_cast<int>(c.strip.size());
        EXPECT_EQ(c.count, CountTrianglesInStrip(c.strip.data(), n));
        std::vector<uint32_t> wide(c.strip.begin(), c.strip.end());
        EXPECT_EQ(c.count, CountTrianglesInStrip(wide.data(), n));
        std::vector<uint32_t> list = {9, 9, 9};
        Destripify(c.strip.data(), n, list);
        std::vector<uint32_t> expected = {9, 9, 9};
        expected.insert(expected.end(), c.list.begin(), c.list.end());
        EXPECT_EQ(expected, list) << "the strip's triangles are appended after what the list held";
    }
}

TEST(TriangleStripTest, StripifierGivesTheKnownStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> list;
        std::vector<uint32_t> strip;
    };
    // The strips are compared index by index, so a change that yields another equally valid strip
    // fails too. In "two apart" the third 5 matters: it puts (5, 3, 4) at the even place 6, where
    // its winding is kept. With two of them it would start at place 5 and be flipped.
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"a quad", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"a fan of two", {0, 1, 2, 0, 2, 3}, {1, 2, 0, 3}},
        {"a row of three", {0, 1, 2, 1, 3, 2, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"two apart", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 42 must be gone afterwards, because a successful run replaces the content of the
        // output.
        std::vector<uint32_t> strip = {42};
        ASSERT_EQ(1, Stripify(c.list.data(), static_cast<int>(c.list.size()), strip));
        EXPECT_EQ(c.strip, strip);
    }
}

TEST(TriangleStripTest, ListsWithoutOneStripLeaveTheOutputAlone)
{
    // Three triangles on the edge (0, 1) and a triangle repeating an index.
    const std::vector<uint32_t> lists[] = {{0, 1, 2, 1, 0, 3, 0, 1, 4}, {0, 0, 1}};
    for (const std::vector<uint32_t>& list : lists)
    {
        std::vector<uint32_t> strip = {7, 8};
        EXPECT_EQ(0, Stripify(list.data(), static_cast<int>(list.size()), strip));
        EXPECT_EQ((std::vector<uint32_t>{7, 8}), strip);
    }

    TriangleStripifier stripifier;
    StripifierOutput output;
    EXPECT_FALSE(stripifier.Run(output)) << "a run without a build has no adjacency";
}

TEST(TriangleStripTest, NeighboursOfOppositeWindingAreNotJoined)
{
    // The second triangle runs along the shared edge (1, 2) the same way as
    // the first: a strip through both would flip one of them.
    const std::vector<uint32_t> list = {0, 1, 2, 1, 2, 3};
    std::vector<uint32_t> strip;
    ASSERT_EQ(1, Stripify(list.data(), 6, strip));
    // With matching windings the second triangle would run along the edge from 2 to 1, as {2, 1,
    // 3} does in the quad above. Here both run from 1 to 2, so the strip has to restart for the
    // second one, and both must come back unflipped.
    std::vector<Triangle> got = TrianglesOfStrip(strip);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(Canonical({0, 1, 2}), Canonical(got[0]));
    EXPECT_EQ(Canonical({1, 2, 3}), Canonical(got[1]));
}

// Grid patches (one winding) with some triangles dropped, and triangle soups
// over a few vertices with random windings: every triangle comes back once
// with its own winding.
TEST(TriangleStripTest, SeededMeshesKeepEveryTriangleAndItsWinding)
{
    // A fixed seed and plain remainders, rather than the library's distributions, give the same
    // meshes with every standard library.
    std::mt19937 random(1234);
    int stripified = 0;
    for (int run = 0; run < 300; ++run)
    {
        std::vector<uint32_t> list;
        if (run % 2 == 0)
        {
            const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 12);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // A row of w cells has w + 1 vertices. For w = 3, the cell x = 1, y = 2 has v
                    // = 2 * 4 + 1 = 9, right = 10, up = 13 and diagonal = 14. The two triangles of
                    // a cell run along the edge between right and up in opposite directions, which
                    // is what lets them be joined.
                    const uint32_t v = static_cast<uint32_t>(y * (w + 1) + x), right = v + 1,
                                   up = v + static_cast<uint32_t>(w + 1), diagonal = up + 1;
                    if (random() % 5 != 0)
                        list.insert(list.end(), {v, right, up});
                    if (random() % 5 != 0)
                        list.insert(list.end(), {right, diagonal, up});
                }
        }
        else
        {
            const uint32_t vertices = 4 + random() % 20;
            const int count = 1 + static_cast<int>(random() % 30);
            for (int t = 0; t < count; ++t)
            {
                uint32_t a = random() % vertices, b = random() % vertices, c = random() % vertices;
                // A triangle that repeats an index would make Stripify refuse the whole list, so
                // it is left out here.
                if (a == b || b == c || a == c)
                    continue;
                list.insert(list.end(), {a, b, c});
            }
        }
        SCOPED_TRACE(::testing::PrintToString(list));
        std::vector<uint32_t> strip;
        if (!Stripify(list.data(), static_cast<int>(list.size()), strip))
            continue; // an edge of three triangles
        ++stripified;
        // The maps count occurrences, so a triangle that a soup contains twice must also come back
        // twice.
        std::map<Triangle, int> expected, got;
        for (size_t i = 0; i < list.size(); i += 3)
            ++expected[Canonical({list[i], list[i + 1], list[i + 2]})];
        for (const Triangle& t : TrianglesOfStrip(strip))
            ++got[Canonical(t)];
        ASSERT_EQ(expected, got);
    }
    // This keeps the test from passing by skipping its meshes. Grids make up only 150 of the 300
    // runs, so more than 50 soups must have given a strip as well.
    EXPECT_GT(stripified, 200) << "most seeded meshes have one strip";
}

TEST(TriangleStripTest, RadixSorterSortsSignedKeysAndChainsStably)
{
    RadixSorter sorter;
    const std::vector<int32_t> values = {5, -3, 0, 70000, -70000, 5, 2, -1};
    std::vector<uint32_t> keys(values.begin(), values.end());
    // The result holds indices into the input, not sorted keys, and is read through values below.
    // As unsigned numbers the negative keys would be the largest; the last argument, true, makes
    // them sort first.
    const uint32_t* ranks = sorter.SortInts(keys.data(), keys.size(), true);
    std::vector<int32_t> sorted;
    for (size_t i = 0; i < keys.size(); ++i)
        sorted.push_back(values[ranks[i]]);
    EXPECT_EQ((std::vector<int32_t>{-70000, -3, -1, 0, 2, 5, 5, 70000}), sorted);
    EXPECT_LT(std::find(ranks, ranks + 8, 0u), std::find(ranks, ranks + 8, 5u)) << "equal keys keep their order";

    // Two keys: the second call's key leads, ties keep the first call's order.
    const std::vector<uint32_t> minor = {3, 1, 2, 0}, major = {1, 0, 1, 0};
    RadixSorter chained;
    chained.SortInts(minor.data(), 4, true);
    // The zeros of major are at 1 and 3, and the first call ranked 3 before 1; the ones are at 0
    // and 2, and it ranked 2 before 0. That gives 3, 1, 2, 0, while a sort that began from the
    // input order would give 1, 3, 0, 2.
    const uint32_t* both = chained.SortInts(major.data(), 4, true);
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 2, 0}), std::vector<uint32_t>(both, both + 4));

    // A shorter input afterwards ranks only its own keys.
    const std::vector<uint32_t> two = {9, 4};
    // The sorter still holds four ranks from the call before. They must not carry over, since
    // ranks 2 and 3 would point past the two keys.
    const uint32_t* shortRanks = chained.SortInts(two.data(), 2, false);
    EXPECT_EQ((std::vector<uint32_t>{1, 0}), std::vector<uint32_t>(shortRanks, shortRanks + 2));
}

TEST(TriangleStripTest, GrowableArrayKeepsOrderAcrossBlocks)
{
    GrowableDwordArray empty;
    ASSERT_TRUE(empty.Flatten());
    EXPECT_EQ(nullptr, empty.GetFlattened());

    GrowableDwordArray array(16); // blocks of 4, 8, 16 ... values
    // Blocks of 4, 8, 16 and 32 hold 60 values, so 100 values reach into a fifth block and the
    // flattened copy has to join them in order.
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(array.Append(i * 3));
    ASSERT_TRUE(array.Flatten());
    ASSERT_EQ(100u, array.GetFlattenedCount());
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(i * 3, array.GetFlattened()[i]);
}

} // namespace
} // namespace Mirel
