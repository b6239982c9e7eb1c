// The kit's broad phase against Bullet's own: below the cap of pairs the two
// find the same pairs in the same order; at the cap the kit's stops offering
// pairs once the scene has said so.

#include "Platform/physics/PhysicsBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <gtest/gtest.h>

#include <random>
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
        proxies.emplace_back(kit.createProxy(centre - h, centre + h, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr),
                             bullet.createProxy(centre - h, centre + h, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, nullptr));
    }
    void Move(size_t i, const btVector3& centre, float half)
    {
        const btVector3 h(half, half, half);
        kit.setAabb(proxies[i].first, centre - h, centre + h, nullptr);
        bullet.setAabb(proxies[i].second, centre - h, centre + h, nullptr);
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
