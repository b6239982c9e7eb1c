#include "Platform/physics/PhysicsBroadphase.h"

#include <algorithm>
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

btBroadphaseProxy* PhysicsBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher)
{
    // Bullet inserts the leaf and, unless its search is deferred, searches
    // the moving set and then the resting one.
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                             collisionFilterMask, dispatcher);
    m_deferedcollide = deferred;
    btDbvtProxy* leafProxy = static_cast<btDbvtProxy*>(proxy);
    if (!deferred && OfferPairs(m_sets[0], leafProxy))
        OfferPairs(m_sets[1], leafProxy);
    return proxy;
}

void PhysicsBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher)
{
    // Bullet marks the cache for clean-up exactly when the body left its
    // leaf's box, which is when it searches for pairs: the resting set
    // first, then the moving one.
    const bool deferred = m_deferedcollide;
    const bool cleanup = m_needcleanup;
    m_deferedcollide = true;
    m_needcleanup = false;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = deferred;
    const bool search = m_needcleanup && !deferred;
    m_needcleanup = m_needcleanup || cleanup;
    btDbvtProxy* leafProxy = static_cast<btDbvtProxy*>(proxy);
    if (search && OfferPairs(m_sets[1], leafProxy))
        OfferPairs(m_sets[0], leafProxy);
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
