#pragma once

// Bullet's dynamic-tree broad phase, with its search for the pairs of a new
// or moved body bounded by the scene's cap of pairs. Private to the kit.
//
// Bullet looks for the pairs of a body that was made or moved by walking the
// tree for every leaf its box meets, and offers each to the pair cache. With
// bodies piled in one place every body meets every other: 5,000 of them make
// 25 million offers a step, which the cap then refuses one by one. This
// broad phase walks the tree in the same order and offers the same pairs,
// but once the cache is full and the scene has said so (the pair filter
// says so at the first refusal) it offers no more: every offer would be
// refused. Below the cap nothing differs from Bullet's own broad phase:
// same pairs, same order.
//
// Its pair cache is Bullet's hashed one, counting the pairs of each proxy:
// a proxy that leaves the broad phase (a body removed, or re-entering it
// after a change of shape or mass) has its pairs looked for by a scan of the
// whole cache, twice. A body set up in a crowded place at the cap has no
// pairs, and the scans are skipped for it; they find nothing to remove, so
// nothing else differs.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Mirel
{

class PhysicsPairCache : public btHashedOverlappingPairCache
{
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // How many pairs of the cache hold proxy.
    int PairsOf(const btBroadphaseProxy* proxy) const;

private:
    void Count(btBroadphaseProxy* proxy, int change);

    std::unordered_map<const btBroadphaseProxy*, int> m_PairsOf;
};

namespace detail
{
// Made before the broad phase that is given it, and freed after it.
struct PhysicsPairCacheHolder
{
    std::unique_ptr<PhysicsPairCache> pairCache = std::make_unique<PhysicsPairCache>();
};
} // namespace detail

class PhysicsBroadphase : private detail::PhysicsPairCacheHolder, public btDbvtBroadphase
{
public:
    // capReported: the scene's flag, set once the cap was reached and said.
    PhysicsBroadphase(int maxPairs, const bool& capReported);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

private:
    // Offers the pairs of proxy with the leaves of tree that its leaf meets;
    // false when the walk stopped at the cap.
    bool OfferPairs(const btDbvt& tree, btDbvtProxy* proxy);
    bool AtCap() const;
    bool Full();

    int m_MaxPairs;
    const bool& m_CapReported;
    std::vector<const btDbvtNode*> m_Stack;
};

} // namespace Mirel
