#include "Platform/physics/PhysicsBroadphase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Mirel
{

btBroadphasePair* PhysicsPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
{
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (getNumOverlappingPairs() != before)
    {
        Count(proxy0, 1);
        Count(proxy1, 1);
    }
    return pair;
}

void* PhysicsPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                              btDispatcher* dispatcher)
{
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    if (getNumOverlappingPairs() != before)
    {
        Count(proxy0, -1);
        Count(proxy1, -1);
    }
    return info;
}

void PhysicsPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    // Bullet's scan removes through removeOverlappingPair, which counts.
    if (PairsOf(proxy) > 0)
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

void PhysicsPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    if (PairsOf(proxy) > 0)
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

int PhysicsPairCache::PairsOf(const btBroadphaseProxy* proxy) const
{
    const auto found = m_PairsOf.find(proxy);
    return found == m_PairsOf.end() ? 0 : found->second;
}

void PhysicsPairCache::Count(btBroadphaseProxy* proxy, int change)
{
    int& count = m_PairsOf[proxy];
    count += change;
    if (count == 0)
        m_PairsOf.erase(proxy);
}

PhysicsBroadphase::PhysicsBroadphase(int maxPairs, const bool& capReported)
    : btDbvtBroadphase(pairCache.get())
    , m_MaxPairs(maxPairs)
    , m_CapReported(capReported)
{
}

namespace
{
// The sums of a box's least and greatest corners, axis by axis (twice its
// centre), added as Bullet's descent adds them.
btVector3 CornerSums(const btDbvtVolume& volume)
{
    return btVector3(volume.Mins().x() + volume.Maxs().x(), volume.Mins().y() + volume.Maxs().y(),
                     volume.Mins().z() + volume.Maxs().z());
}

bool Finite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
} // namespace

void PhysicsBroadphase::LookAtMovingTree()
{
    if (m_Moving.known)
        return;
    m_Moving = MovingTree();
    m_Moving.known = true;
    m_Moving.tied = true;
    btDbvtNode* root = m_sets[0].m_root;
    if (!root)
        return;
    // The leaves decide: every other node's box is the union of theirs.
    btDbvtNode* last = root;
    while (last->isinternal())
        last = last->childs[1];
    m_Moving.last = last;
    m_Moving.sums = CornerSums(last->volume);
    m_Moving.tied = Finite(m_Moving.sums);
    m_Stack.clear();
    m_Stack.push_back(root);
    while (m_Moving.tied && !m_Stack.empty())
    {
        const btDbvtNode* node = m_Stack.back();
        m_Stack.pop_back();
        if (node->isleaf())
        {
            m_Moving.tied = SameCentre(node->volume);
            continue;
        }
        m_Stack.push_back(node->childs[0]);
        m_Stack.push_back(node->childs[1]);
    }
}

bool PhysicsBroadphase::SameCentre(const btDbvtVolume& volume) const
{
    // Equal sums make Bullet's nearness of the two centres exactly 0 on both
    // sides of a choice; finite ones keep its comparisons plain.
    const btVector3 sums = CornerSums(volume);
    return Finite(sums) && sums.x() == m_Moving.sums.x() && sums.y() == m_Moving.sums.y() &&
           sums.z() == m_Moving.sums.z();
}

void PhysicsBroadphase::Leave(const btDbvtNode* leaf)
{
    const btDbvtNode* parent = leaf->parent;
    if (!parent)
    {
        // The tree is left empty, and so tied.
        m_Moving.tied = true;
        m_Moving.last = nullptr;
        return;
    }
    if (!m_Moving.tied || leaf != m_Moving.last)
        return;
    // The sibling takes the parent's place, and its own last leaf ends the
    // tree.
    const btDbvtNode* end = parent->childs[leaf == parent->childs[0] ? 1 : 0];
    while (end->isinternal())
        end = end->childs[1];
    m_Moving.last = const_cast<btDbvtNode*>(end);
}

btDbvtNode* PhysicsBroadphase::Enter(const btDbvtVolume& volume) const
{
    if (!m_Moving.tied || !m_Moving.last || !SameCentre(volume))
        return nullptr;
    return m_Moving.last;
}

void PhysicsBroadphase::Entered(btDbvtNode* leaf, const btDbvtVolume& volume, bool beside)
{
    if (!m_Moving.tied)
        return;
    if (!m_Moving.last)
    {
        m_Moving.sums = CornerSums(volume);
        m_Moving.tied = Finite(m_Moving.sums);
    }
    else if (!beside)
    {
        m_Moving.tied = false;
    }
    m_Moving.last = leaf;
}

template <class Insert>
void PhysicsBroadphase::DescendFrom(btDbvtNode* from, Insert insert)
{
    // Handed a leaf with a parent as the root, Bullet's descent ends at once
    // and links the new leaf beside it, refitting upwards through the
    // parents. It writes the root only when the leaf it links beside has no
    // parent, so the real root is put back as it was.
    btDbvtNode* root = m_sets[0].m_root;
    if (from)
        m_sets[0].m_root = from;
    insert();
    if (from)
        m_sets[0].m_root = root;
}

btBroadphaseProxy* PhysicsBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher)
{
    // Bullet inserts the leaf and, unless its search is deferred, searches
    // the moving set and then the resting one.
    LookAtMovingTree();
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btDbvtNode* beside = Enter(volume);
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    btBroadphaseProxy* proxy = nullptr;
    // A last leaf that is the root has no descent to skip.
    DescendFrom(beside && beside->parent ? beside : nullptr,
                [&]
                {
                    proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                          collisionFilterMask, dispatcher);
                });
    m_deferedcollide = deferred;
    btDbvtProxy* leafProxy = static_cast<btDbvtProxy*>(proxy);
    Entered(leafProxy->leaf, volume, beside != nullptr);
    if (!deferred && OfferPairs(m_sets[0], leafProxy))
        OfferPairs(m_sets[1], leafProxy);
    return proxy;
}

void PhysicsBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher)
{
    btDbvtProxy* leafProxy = static_cast<btDbvtProxy*>(proxy);
    LookAtMovingTree();
    // What Bullet does with the leaf, worked out as it does: a resting leaf
    // enters the moving set; a moving one leaves it and enters again when
    // its new box is not inside its leaf's, with the box as it is when the
    // two do not meet (a jump), else with the box fattened (a move).
    const btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btDbvtVolume volume = aabb;
    const bool resting = leafProxy->stage == STAGECOUNT;
    bool enters = resting;
    if (!resting && !Intersect(leafProxy->leaf->volume, aabb))
    {
        enters = true;
    }
    else if (!resting && !leafProxy->leaf->volume.Contain(aabb))
    {
        const btVector3 delta = aabbMin - leafProxy->m_aabbMin;
        btVector3 velocity(((leafProxy->m_aabbMax - leafProxy->m_aabbMin) / 2) * m_prediction);
        for (int axis = 0; axis < 3; ++axis)
            if (delta[axis] < 0)
                velocity[axis] = -velocity[axis];
        volume.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
        volume.SignedExpand(velocity);
        enters = true;
    }
    btDbvtNode* beside = nullptr;
    btDbvtNode* from = nullptr;
    if (enters)
    {
        // A moving leaf whose parent is the root leaves its sibling as the
        // root, and Bullet descends from that one: nothing to skip then.
        const btDbvtNode* leaf = leafProxy->leaf;
        const bool rootStays = resting || (leaf->parent && leaf->parent->parent);
        if (!resting)
            Leave(leaf);
        beside = Enter(volume);
        if (beside && beside->parent && rootStays)
            from = beside;
    }
    // Bullet marks the cache for clean-up exactly when the body left its
    // leaf's box, which is when it searches for pairs: the resting set
    // first, then the moving one.
    const bool deferred = m_deferedcollide;
    const bool cleanup = m_needcleanup;
    m_deferedcollide = true;
    m_needcleanup = false;
    DescendFrom(from, [&] { btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher); });
    m_deferedcollide = deferred;
    const bool search = m_needcleanup && !deferred;
    m_needcleanup = m_needcleanup || cleanup;
    if (enters)
        Entered(leafProxy->leaf, volume, beside != nullptr);
    if (search && OfferPairs(m_sets[1], leafProxy))
        OfferPairs(m_sets[0], leafProxy);
}

void PhysicsBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    const btDbvtProxy* leafProxy = static_cast<const btDbvtProxy*>(proxy);
    if (leafProxy->stage != STAGECOUNT && m_Moving.known)
        Leave(leafProxy->leaf);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void PhysicsBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher)
{
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    m_Moving.known = false;
}

void PhysicsBroadphase::resetPool(btDispatcher* dispatcher)
{
    btDbvtBroadphase::resetPool(dispatcher);
    m_Moving.known = false;
}

bool PhysicsBroadphase::OfferPairs(const btDbvt& tree, btDbvtProxy* proxy)
{
    btOverlappingPairCache* cache = m_paircache;
    if (AtCap())
        return Full();
    if (tree.m_root == nullptr)
        return true;
    const btDbvtNode* leaf = proxy->leaf;
    m_Stack.clear();
    m_Stack.push_back(tree.m_root);
    while (!m_Stack.empty())
    {
        const btDbvtNode* node = m_Stack.back();
        m_Stack.pop_back();
        if (node == leaf || !Intersect(node->volume, leaf->volume))
            continue;
        if (node->isinternal())
        {
            m_Stack.push_back(node->childs[0]);
            m_Stack.push_back(node->childs[1]);
            continue;
        }
        cache->addOverlappingPair(static_cast<btDbvtProxy*>(node->data), proxy);
        ++m_newpairs;
        if (AtCap())
            return Full();
    }
    return true;
}

bool PhysicsBroadphase::AtCap() const
{
    return m_CapReported && m_paircache->getNumOverlappingPairs() >= m_MaxPairs;
}

bool PhysicsBroadphase::Full()
{
    // Every further offer would be refused. After so many offers Bullet's
    // clean-up at the end of the step looks at every pair, so that pairs that
    // parted leave room at once.
    m_newpairs = std::max(m_newpairs, m_paircache->getNumOverlappingPairs());
    return false;
}

} // namespace Mirel
