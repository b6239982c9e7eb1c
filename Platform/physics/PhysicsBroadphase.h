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
//
// Bullet puts a leaf into the moving set's tree by a descent from the root
// that takes, at each node, the child whose centre is nearer the leaf's, the
// second child on a tie. Boxes made at one point share one centre: the tree
// they build is a chain, and every leaf that enters it (a body made, entering
// again after a change of shape or mass, or moved) walks the whole chain.
// While every leaf of the tree has one and the same centre, so has every
// node (a node's box is the union of its leaves' boxes, and the sum of its
// corners, rounded, lies between two of theirs), and a leaf with that centre
// ties at every node and lands beside the last leaf, the end of the second
// children from the root. The broad phase keeps a record of that case and
// hands Bullet the last leaf to descend from; Bullet still makes, links and
// refits the nodes itself, so the tree is the one its own descent builds,
// node for node. After Bullet's step, which moves resting leaves between the
// sets and rebalances the trees, the record is taken again from the tree.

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
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

private:
    // What the broad phase knows of the moving set's tree.
    struct MovingTree
    {
        bool known = false; // false: take the record from the tree before relying on it
        bool tied = false;  // every leaf's corners sum to sums (an empty tree is tied)
        btVector3 sums = btVector3(0, 0, 0);
        btDbvtNode* last = nullptr; // the end of the second children; null: empty
    };

    void LookAtMovingTree();
    bool SameCentre(const btDbvtVolume& volume) const;
    // The record once leaf is out of the tree, foreseen before Bullet takes
    // it out (a tree left empty is tied again).
    void Leave(const btDbvtNode* leaf);
    // Where Bullet's descent puts a leaf of volume entering the tree: beside
    // the last leaf when the tree is tied and the leaf has its centre, else
    // null (Bullet descends from the root and the tree is tied no more; an
    // empty tree takes the leaf as its root).
    btDbvtNode* Enter(const btDbvtVolume& volume) const;
    // The record once leaf (of volume) has entered.
    void Entered(btDbvtNode* leaf, const btDbvtVolume& volume, bool beside);
    // Runs insert, Bullet's own insertion into the moving set, handing it
    // from in place of the root when from is not null.
    template <class Insert>
    void DescendFrom(btDbvtNode* from, Insert insert);

    // Offers the pairs of proxy with the leaves of tree that its leaf meets;
    // false when the walk stopped at the cap.
    bool OfferPairs(const btDbvt& tree, btDbvtProxy* proxy);
    bool AtCap() const;
    bool Full();

    int m_MaxPairs;
    const bool& m_CapReported;
    std::vector<const btDbvtNode*> m_Stack;
    MovingTree m_Moving;
};

} // namespace Mirel
