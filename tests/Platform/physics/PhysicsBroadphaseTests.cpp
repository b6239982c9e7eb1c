// The kit's broad phase against Bullet's own: below the cap of pairs the two
// find the same pairs in the same order and build the same trees, node for
// node; at the cap the kit's stops offering pairs once the scene has said so.

#include "Platform/physics/PhysicsBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Mirel;

namespace
{

// The proxies' unique IDs of every pair in the cache, in the cache's order.
std::vector<std::pair<int, int>> Pairs(btBroadphaseInterface& broadphase)
{
    std::vector<std::pair<int, int>> pairs;
    const btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        pairs.emplace_back(array[i].m_pProxy0->m_uniqueId, array[i].m_pProxy1->m_uniqueId);
    return pairs;
}

// A tree root first: a leaf as its proxy's unique ID, any other node as -1,
// each with its box.
std::vector<std::array<float, 7>> Tree(const btDbvt& tree)
{
    std::vector<std::array<float, 7>> nodes;
    std::vector<const btDbvtNode*> stack;
    if (tree.m_root)
        stack.push_back(tree.m_root);
    while (!stack.empty())
    {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        const btVector3& lo = node->volume.Mins();
        const btVector3& hi = node->volume.Maxs();
        const float id = node->isleaf() ? float(static_cast<btBroadphaseProxy*>(node->data)->m_uniqueId) : -1.0f;
        nodes.push_back({id, lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()});
        if (node->isinternal())
        {
            stack.push_back(node->childs[1]);
            stack.push_back(node->childs[0]);
        }
    }
    return nodes;
}

// Boxes made, moved, teleported and removed the same way in both broad
// phases, with Bullet's step in between.
struct TwinBroadphases
{
    bool capReported = false;
    PhysicsBroadphase kit{1 << 20, capReported};
    btDbvtBroadphase bullet;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> proxies;

    // The broad phases free only their trees, not the proxies left in them.
    ~TwinBroadphases()
    {
        while (!proxies.empty())
            Remove(proxies.size() - 1);
    }

    void Add(const btVector3& centre, float half)
    {
        const btVector3 h(half, half, half);
        AddBox(centre - h, centre + h);
    }
    void AddBox(const btVector3& lo, const btVector3& hi)
    {
        proxies.emplace_back(kit.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr),
                             bullet.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr));
    }
    void Move(size_t i, const btVector3& centre, float half)
    {
        const btVector3 h(half, half, half);
        MoveBox(i, centre - h, centre + h);
    }
    void MoveBox(size_t i, const btVector3& lo, const btVector3& hi)
    {
        kit.setAabb(proxies[i].first, lo, hi, nullptr);
        bullet.setAabb(proxies[i].second, lo, hi, nullptr);
    }
    // As the world removes a body: its pairs' algorithms, then its proxy.
    void Remove(size_t i)
    {
        kit.getOverlappingPairCache()->cleanProxyFromPairs(proxies[i].first, nullptr);
        bullet.getOverlappingPairCache()->cleanProxyFromPairs(proxies[i].second, nullptr);
        kit.destroyProxy(proxies[i].first, nullptr);
        bullet.destroyProxy(proxies[i].second, nullptr);
        proxies.erase(proxies.begin() + long(i));
    }
    void Step()
    {
        kit.calculateOverlappingPairs(nullptr);
        bullet.calculateOverlappingPairs(nullptr);
    }
    ::testing::AssertionResult Same() const
    {
        for (int set = 0; set < 2; ++set)
            if (Tree(kit.m_sets[set]) != Tree(bullet.m_sets[set]))
                return ::testing::AssertionFailure() << "the " << (set == 0 ? "moving" : "resting") << " trees differ";
        if (Pairs(const_cast<PhysicsBroadphase&>(kit)) != Pairs(const_cast<btDbvtBroadphase&>(bullet)))
            return ::testing::AssertionFailure() << "the pairs differ";
        return ::testing::AssertionSuccess();
    }
};

TEST(PhysicsBroadphaseTest, FindsBulletsPairsInBulletsOrder)
{
    // A crowd that drifts, jumps, rests and thins out: new leaves, moves
    // inside and outside a leaf's fattened box, teleports, boxes that rest
    // long enough to join the resting set and leave it again, removals of
    // boxes with pairs and of lone boxes without any.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-6.0f, 6.0f), nudge(-0.05f, 0.05f), size(0.2f, 1.2f);
    TwinBroadphases twins;
    std::vector<std::pair<btVector3, float>> boxes;
    for (int i = 0; i < 300; ++i)
    {
        boxes.emplace_back(btVector3(place(random), place(random), place(random)), size(random));
        twins.Add(boxes.back().first, boxes.back().second);
    }
    for (int step = 0; step < 60; ++step)
    {
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            if ((size_t(step) / 5 + i) % 3 == 0)
                continue;
            btVector3& centre = boxes[i].first;
            if (random() % 50 == 0)
                centre = btVector3(place(random), place(random), place(random));
            else
                centre += btVector3(nudge(random), nudge(random) - 0.02f, nudge(random));
            twins.Move(i, centre, boxes[i].second);
        }
        if (step % 10 == 9)
        {
            twins.Remove(size_t(step) % boxes.size());
            boxes.erase(boxes.begin() + step % long(boxes.size()));
        }
        if (step % 4 == 1)
        {
            twins.Add(btVector3(100.0f + float(step), 0, 0), 0.5f);
            twins.Remove(twins.proxies.size() - 1);
        }
        twins.Step();
        ASSERT_EQ(Pairs(twins.bullet), Pairs(twins.kit)) << "step " << step;
    }
    EXPECT_GT(Pairs(twins.kit).size(), 100u) << "the crowd should overlap";
}

// Boxes with one centre build a chain of ties in the moving set, which the
// kit's broad phase enters at its end without Bullet's descent. The twins
// make such piles the way the kit sets a body up (a static box, a body
// without shapes, the box gone, the body's box in, its box grown by the
// contact margin, out and in again), then scatter, teleport, rest and
// gather them, and must build the same trees and pairs after every change.
struct PileCase
{
    const char* name;
    btVector3 centre;
    bool sizes;  // boxes of many sizes about the centre, not one
    bool strays; // some boxes set up off the centre among the others
};

void PrintTo(const PileCase& c, std::ostream* out)
{
    *out << c.name;
}

class PhysicsBroadphaseTieTest : public ::testing::TestWithParam<PileCase>
{
};

// A box about centre, half its edge near half, whose corners add up to
// exactly twice the centre.
std::pair<btVector3, btVector3> PileBox(const btVector3& centre, float half)
{
    const btVector3 sums = centre * 2.0f;
    btVector3 lo, hi;
    for (int axis = 0; axis < 3; ++axis)
    {
        float h = half;
        // The nearest half edge whose corners add back to the sums exactly.
        while (true)
        {
            lo[axis] = centre[axis] - h;
            hi[axis] = sums[axis] - lo[axis];
            if (lo[axis] + hi[axis] == sums[axis])
                break;
            h = std::nextafter(h, 2.0f * h);
        }
    }
    return {lo, hi};
}

TEST_P(PhysicsBroadphaseTieTest, BuildsBulletsTreesAndPairs)
{
    const PileCase& c = GetParam();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> size(0.3f, 0.7f), place(-8.0f, 8.0f);
    TwinBroadphases twins;
    auto half = [&] { return c.sizes ? size(random) : 0.5f; };
    // As the kit sets a body up.
    auto setUp = [&](int i)
    {
        const float h = half();
        const auto shape = PileBox(c.centre, h);
        twins.AddBox(shape.first, shape.second); // the collider's static actor
        twins.AddBox(c.centre, c.centre);        // the body without shapes
        const size_t body = twins.proxies.size() - 1;
        twins.Remove(body - 1);
        twins.AddBox(shape.first, shape.second); // in again with its box
        twins.Remove(body - 1);
        const auto grown = PileBox(c.centre, h + 0.02f);
        twins.MoveBox(twins.proxies.size() - 1, grown.first, grown.second);
        twins.Remove(twins.proxies.size() - 1);
        if (c.strays && i % 7 == 3)
            twins.Add(btVector3(place(random), place(random), place(random)), 0.5f);
        else
            twins.AddBox(shape.first, shape.second);
    };
    for (int i = 0; i < 60; ++i)
    {
        setUp(i);
        ASSERT_TRUE(twins.Same()) << "body " << i;
        if (i % 10 == 9)
            twins.Step();
    }
    // A step, then boxes taken from the middle, the end and the front, and
    // set up again.
    twins.Step();
    twins.Remove(30);
    ASSERT_TRUE(twins.Same()) << "removing one from the middle";
    twins.Remove(twins.proxies.size() - 1);
    ASSERT_TRUE(twins.Same()) << "removing the last";
    twins.Remove(0);
    twins.Remove(0);
    ASSERT_TRUE(twins.Same()) << "removing the first two";
    for (int i = 0; i < 10; ++i)
    {
        setUp(i);
        ASSERT_TRUE(twins.Same()) << "body " << i << " after the step";
    }
    // Some boxes rest long enough to join the resting set, the others move
    // (inside their fattened boxes, out of them, or jumping clear); then
    // all gather at the centre again.
    for (int step = 0; step < 4; ++step)
    {
        for (size_t i = 0; i < twins.proxies.size(); ++i)
        {
            if (i % 3 == 0)
                continue;
            const btVector3 offset = i % 3 == 1 ? btVector3(0.01f, 0, 0) * float(step) : btVector3(place(random), 0, 0);
            const auto shape = PileBox(c.centre, half());
            twins.MoveBox(i, shape.first + offset, shape.second + offset);
            ASSERT_TRUE(twins.Same()) << "step " << step << ", moving " << i;
        }
        twins.Step();
    }
    for (size_t i = 0; i < twins.proxies.size(); ++i)
    {
        const auto shape = PileBox(c.centre, half());
        twins.MoveBox(i, shape.first, shape.second);
        ASSERT_TRUE(twins.Same()) << "gathering " << i;
    }
    twins.Step();
    for (int i = 0; i < 20; ++i)
        setUp(i);
    EXPECT_TRUE(twins.Same());
    // Down to an empty tree and up again.
    while (!twins.proxies.empty())
        twins.Remove(twins.proxies.size() / 2);
    for (int i = 0; i < 5; ++i)
        setUp(i);
    EXPECT_TRUE(twins.Same());
    // Grown: the first leaf of the chain (its parent the root), then the
    // last of two.
    const auto first = PileBox(c.centre, 0.8f);
    twins.MoveBox(0, first.first, first.second);
    EXPECT_TRUE(twins.Same());
    while (twins.proxies.size() > 2)
        twins.Remove(0);
    const auto last = PileBox(c.centre, 0.9f);
    twins.MoveBox(1, last.first, last.second);
    EXPECT_TRUE(twins.Same());
}

INSTANTIATE_TEST_SUITE_P(Piles, PhysicsBroadphaseTieTest,
                         ::testing::Values(PileCase{"OneBoxAtTheOrigin", btVector3(0, 0, 0), false, false},
                                           PileCase{"ManySizesAtTheOrigin", btVector3(0, 0, 0), true, false},
                                           PileCase{"ManySizesOffTheOrigin", btVector3(3.3f, -1.7f, 12.9f), true,
                                                    false},
                                           PileCase{"StraysAmongThePile", btVector3(0, 0, 0), true, true}),
                         [](const ::testing::TestParamInfo<PileCase>& info) { return std::string(info.param.name); });

TEST(PhysicsBroadphaseTest, OffersNoPairsAtTheCapOnceSaid)
{
    // 400 boxes at one point would make 79,800 pairs.
    struct CountingFilter : btOverlapFilterCallback
    {
        mutable int offers = 0;
        bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override
        {
            ++offers;
            return true;
        }
    } filter;
    bool capReported = false;
    PhysicsBroadphase broadphase(1000, capReported);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    std::vector<btBroadphaseProxy*> proxies;
    const btVector3 half(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 400; ++i)
        proxies.push_back(broadphase.createProxy(-half, half, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr));
    // Not yet said: every pair is offered, the filter alone refusing at
    // the cap (this one takes them all, so the cache passes it).
    EXPECT_EQ(400 * 399 / 2, filter.offers);
    capReported = true;
    filter.offers = 0;
    const int pairs = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    for (int i = 0; i < 400; ++i)
        proxies.push_back(broadphase.createProxy(-half, half, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr));
    for (btBroadphaseProxy* proxy : proxies)
        broadphase.setAabb(proxy, -half * 3.0f, half * 3.0f, nullptr);
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(0, filter.offers) << "said and full: nothing more is offered";
    EXPECT_EQ(pairs, broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    for (btBroadphaseProxy* proxy : proxies)
        broadphase.destroyProxy(proxy, nullptr);
}

} // namespace
