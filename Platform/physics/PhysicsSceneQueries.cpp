// Ray casts against the scene and against one shape.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{
// Collects the closest (or any) hit of shapes the mask and flags allow.
struct KitRayCallback : btCollisionWorld::RayResultCallback
{
    const PhysicsScene::Impl& scene;
    PhysicsShapesType types;
    // Bit n lets in shapes of group n: a mask of 5 lets in groups 0 and 2.
    uint32_t groupMask;
    bool stopAtFirst;
    // Slot of the last accepted shape. It stays -1 until a hit is accepted, which is how CastRay
    // recognises a miss.
    int shape = -1;
    // In world space, and meaningful only once shape is 0 or higher.
    btVector3 normal;

    KitRayCallback(const PhysicsScene::Impl& s, PhysicsShapesType t, uint32_t mask, bool any)
        : scene(s)
        , types(t)
        , groupMask(mask)
        , stopAtFirst(any)
    {
    }

    // The final word on one shape: its group bit must be in the mask and raycasting must not be
    // disabled for it. A slot of -1, meaning no shape was found for the hit, is refused.
    bool Accepts(int shapeSlot) const
    {
        if (shapeSlot < 0)
            return false;
        const PhysicsShapeDesc& desc = scene.shapes[size_t(shapeSlot)].desc;
        return (groupMask >> desc.group & 1u) && !(desc.flags & kPhysicsShapeDisableRaycasting);
    }

    // A coarse filter on whole objects, run before the exact ray test. An actor passes if it
    // shares at least one group with the mask. As its other shapes may be in groups the mask
    // leaves out, addSingleResult checks the shape that was really hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex2() == kPhysicsObjectGhost)
            return false;
        // The user index means different things: a shape slot for a trigger object, an actor slot
        // for an actor object. A trigger is therefore judged static or dynamic by the actor that
        // owns its shape.
        const PhysicsActorRecord& actor = object->getUserIndex2() == kPhysicsObjectTrigger
                                              ? scene.actors[scene.shapes[size_t(object->getUserIndex())].actor]
                                              : scene.actors[size_t(object->getUserIndex())];
        if (actor.dynamic ? !(int(types) & int(PhysicsShapesType::Dynamic))
                          : !(int(types) & int(PhysicsShapesType::Static)))
            return false;
        if (object->getUserIndex2() == kPhysicsObjectTrigger)
            return Accepts(object->getUserIndex());
        return (actor.solidGroups & groupMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = result.m_collisionObject;
        int slot;
        if (object->getUserIndex2() == kPhysicsObjectTrigger)
            slot = object->getUserIndex();
        else
        {
            const PhysicsActorRecord& actor = scene.actors[size_t(object->getUserIndex())];
            // For a compound shape Bullet passes the child's number in m_triangleIndex. A lone
            // shape comes without this info, and ShapeOfChild ignores the -1 in that case.
            const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            slot = scene.ShapeOfChild(actor, child);
        }
        // Returning the fraction unchanged keeps the search open, so a refused shape does not hide
        // an allowed one behind it.
        if (!Accepts(slot))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = object;
        shape = slot;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (stopAtFirst)
            m_closestHitFraction = 0.0f; // ends the search
        return result.m_hitFraction;
    }
};

// The length of a ray that leaves every object of the world, so that an
// "infinite" ray stays precise.
float ClampRayLength(const btCollisionWorld& world, const btVector3& origin, const btVector3& dir, float maxDistance)
{
    btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        // An object without a broadphase proxy has no bounds to add.
        const btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
        if (!proxy)
            continue;
        lo.setMin(proxy->m_aabbMin);
        hi.setMax(proxy->m_aabbMax);
    }
    // With no bounds added the box is still inside out. There is nothing to hit, so a short ray
    // will do.
    if (lo.x() > hi.x())
        return std::min(maxDistance, 1.0f);
    // The box's diagonal plus the distance from the origin to its centre, plus 1 to spare. Bounds
    // from (0,0,0) to (3,4,0) and an origin 10 away from the centre give 5 + 10 + 1 = 16, however
    // long the caller's ray is.
    const float reach = (hi - lo).length() + (origin - (lo + hi) * 0.5f).length() + 1.0f;
    (void)dir;
    return std::min(maxDistance, reach);
}

bool ValidRay(const PhysicsRay& ray, float maxDistance)
{
    // An infinite maxDistance passes on purpose, because the casts shorten it themselves. NaN and
    // negative lengths are refused.
    return IsFinite(ray.origin) && IsFinite(ray.direction) && !std::isnan(maxDistance) && maxDistance >= 0.0f;
}
} // namespace

// Shared by the closest and the any query. It normalises the direction, shortens the ray to the
// world's extent and lets KitRayCallback pick the shape. The hit is written only when one was
// found and the caller passed a place for it.
static bool CastRay(const PhysicsScene::Impl& impl, const PhysicsRay& ray, PhysicsShapesType types, uint32_t mask,
                    float maxDistance, bool any, PhysicsRaycastHit* hit)
{
    btVector3 dir = ToBullet(ray.direction);
    // A direction shorter than 1e-10 (1e-20 squared) cannot be normalised. This and a zero
    // distance count as a miss, not as an error.
    if (dir.length2() < 1e-20f || maxDistance <= 0.0f)
        return false;
    dir.normalize();
    const btVector3 from = ToBullet(ray.origin);
    const float length = ClampRayLength(*impl.world, from, dir, maxDistance);
    const btVector3 to = from + dir * length;
    KitRayCallback callback(impl, types, mask, any);
    impl.world->rayTest(from, to, callback);
    if (callback.shape < 0)
        return false;
    if (hit)
    {
        const float fraction = any ? 0.0f : callback.m_closestHitFraction;
        hit->shape = impl.ShapeHandle(uint32_t(callback.shape));
        hit->shapeUserData = impl.shapes[size_t(callback.shape)].desc.userData;
        // The direction has unit length, so the fraction turns straight into a distance: 0.25 of a
        // ray of 40 is 10.
        hit->distance = fraction * length;
        hit->point = FromBullet(from + dir * hit->distance);
        btVector3 n = callback.normal;
        if (n.length2() > 0.0f)
            n.normalize();
        hit->normal = FromBullet(n);
        hit->faceID = 0;
        hit->u = hit->v = 0.0f;
    }
    return true;
}

bool PhysicsScene::RaycastClosestShape(const PhysicsRay& ray, PhysicsShapesType types, PhysicsRaycastHit& hit,
                                       uint32_t groupMask, float maxDistance) const
{
    if (!ValidRay(ray, maxDistance))
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, "RaycastClosestShape: the ray is not finite", __FILE__,
                      __LINE__);
        return false;
    }
    return CastRay(*m_Impl, ray, types, groupMask, maxDistance, false, &hit);
}

// Needs only a yes or no, so the search ends at the first accepted shape and no hit details are
// filled in.
bool PhysicsScene::RaycastAnyShape(const PhysicsRay& ray, PhysicsShapesType types, uint32_t groupMask,
                                   float maxDistance) const
{
    if (!ValidRay(ray, maxDistance))
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, "RaycastAnyShape: the ray is not finite", __FILE__, __LINE__);
        return false;
    }
    return CastRay(*m_Impl, ray, types, groupMask, maxDistance, true, nullptr);
}

// Tests this one shape and nothing else: group mask, shape flags and other objects in the way play
// no part. When it returns false, hit is left as it was.
bool PhysicsScene::RaycastShape(PhysicsShapeHandle h, const PhysicsRay& ray, float maxDistance,
                                PhysicsRaycastHit& hit) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "RaycastShape");
    if (!shape)
        return false;
    if (!ValidRay(ray, maxDistance))
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, "RaycastShape: the ray is not finite", __FILE__, __LINE__);
        return false;
    }
    btVector3 dir = ToBullet(ray.direction);
    if (dir.length2() < 1e-20f || maxDistance <= 0.0f)
        return false;
    dir.normalize();
    const btVector3 from = ToBullet(ray.origin);
    const btTransform pose = m_Impl->ShapeWorldTransform(*shape);
    // Brings an unlimited ray down to a finite length: 50 away from the shape's origin it becomes
    // 10050, unless maxDistance is shorter.
    const float length = std::min(maxDistance, (pose.getOrigin() - from).length() + 1e4f);
    const btVector3 to = from + dir * length;
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    // A temporary object that is never added to the world. It only lends the shape and its pose to
    // Bullet's single-object test.
    btCollisionObject probe;
    probe.setCollisionShape(shape->shape.get());
    probe.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &probe, shape->shape.get(), pose,
                                    callback);
    if (!callback.hasHit())
        return false;
    hit.shape = h;
    hit.shapeUserData = shape->desc.userData;
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = FromBullet(from + dir * hit.distance);
    btVector3 n = callback.m_hitNormalWorld;
    if (n.length2() > 0.0f)
        n.normalize();
    hit.normal = FromBullet(n);
    hit.faceID = 0;
    hit.u = hit.v = 0.0f;
    return true;
}

} // namespace Mirel
