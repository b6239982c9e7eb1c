// Ghost capsules: Bullet ghost objects with a capsule shape, kept apart from
// the actors. They take no part in the solver (no contact response), ray
// casts or reports; the pair filter asks GhostPairWanted about their pairs.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <cmath>
#include <string>

namespace Mirel
{

namespace
{

// Infinity would pass the comparisons with zero, so the finite tests are needed; NaN fails either
// way. Bullet measures the height between the centres of the two end spheres, so radius 0.5 and
// height 1 make a capsule 2 units tall.
bool ValidCapsule(float radius, float height)
{
    return std::isfinite(radius) && std::isfinite(height) && radius > 0.0f && height > 0.0f;
}

} // namespace

// Reports an error and returns null for a null or stale handle. The generation tells two users of
// one slot apart: once slot 3 is released and taken again its generation goes from 1 to 2, and the
// old handle {3, 1} no longer matches. The pointer leads into the ghosts vector, so it must not be
// kept across a CreateGhost, which may move the records.
PhysicsGhostRecord* PhysicsScene::Impl::Ghost(PhysicsGhostHandle h, const char* what) const
{
    if (h.generation != 0 && h.index < ghosts.size() && ghosts[h.index].alive &&
        ghosts[h.index].generation == h.generation)
        return const_cast<PhysicsGhostRecord*>(&ghosts[h.index]);
    Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the ghost handle is null or released").c_str(),
          __FILE__, __LINE__);
    return nullptr;
}

bool PhysicsScene::Impl::GhostPairWanted(const btCollisionObject* ghost, const btCollisionObject* other) const
{
    // Triggers and other ghosts are turned away here, before their user index could be taken for
    // an actor slot.
    if (other->getUserIndex2() != kPhysicsObjectActor)
        return false;
    const PhysicsGhostRecord& record = ghosts[size_t(ghost->getUserIndex())];
    const PhysicsActorRecord& actor = actors[size_t(other->getUserIndex())];
    if (!record.desc.collisions || (actor.actorFlags & kPhysicsActorDisableCollision))
        return false;
    // Both sides are bit masks over groups. A ghost of group 2 with groupCollision[2] = 0b1010
    // meets an actor whose solidGroups is 0b1000, since bit 3 is common. An actor without solid
    // shapes has mask 0 and never matches.
    return (groupCollision[record.desc.group] & actor.solidGroups) != 0;
}

void PhysicsScene::Impl::ReleaseGhosts()
{
    // The world keeps plain pointers to the ghost objects, and Impl declares the ghosts after the
    // world, so the records are destroyed first; the objects must be out of the world by then.
    // Dead slots hold no object and are skipped.
    for (PhysicsGhostRecord& ghost : ghosts)
        if (ghost.alive)
            world->removeCollisionObject(ghost.object.get());
}

PhysicsGhostHandle PhysicsScene::CreateGhost(const PhysicsGhostDesc& desc)
{
    // Both refusals come before a slot is taken, so a failed call leaves the scene as it was and
    // returns a null handle.
    if (!IsFinite(desc.position) || !ValidCapsule(desc.radius, desc.height))
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "CreateGhost: invalid position or capsule");
        return PhysicsGhostHandle();
    }
    if (desc.group < 0 || desc.group >= kPhysicsGroupCount)
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "CreateGhost: group above 31");
        return PhysicsGhostHandle();
    }
    Impl& scene = *m_Impl;
    // Made with the first ghost and then kept, because the pair cache holds only a plain pointer
    // to it. It must be in place before the ghost enters the world, or the ghost would miss its
    // first pairs.
    if (!scene.ghostPairCallback)
    {
        // Keeps the ghosts' own pair lists in step with the broad phase.
        scene.ghostPairCallback = std::make_unique<btGhostPairCallback>();
        scene.broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(scene.ghostPairCallback.get());
    }
    uint32_t slot;
    if (!scene.freeGhosts.empty())
    {
        // A released slot is used again before the vector grows.
        slot = scene.freeGhosts.back();
        scene.freeGhosts.pop_back();
    }
    else
    {
        slot = uint32_t(scene.ghosts.size());
        scene.ghosts.emplace_back();
    }
    PhysicsGhostRecord& ghost = scene.ghosts[slot];
    ghost.alive = true;
    // The count goes on from the slot's earlier use, which makes old handles stale. After
    // 0xFFFFFFFF it wraps to 0, the mark of a null handle, so it is moved on to 1.
    ++ghost.generation;
    if (ghost.generation == 0)
        ghost.generation = 1;
    ghost.desc = desc;
    ghost.shape = std::make_unique<btCapsuleShape>(desc.radius, desc.height);
    ghost.object = std::make_unique<btPairCachingGhostObject>();
    ghost.object->setCollisionShape(ghost.shape.get());
    ghost.object->setCollisionFlags(ghost.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The tags are set before the object joins the world, since GhostPairWanted finds the record
    // through them as soon as pairs are filtered.
    ghost.object->setUserIndex(int(slot));
    ghost.object->setUserIndex2(kPhysicsObjectGhost);
    // A ghost has a position but no rotation, so its capsule stands upright along Bullet's y axis.
    btTransform pose = btTransform::getIdentity();
    pose.setOrigin(ToBullet(desc.position));
    ghost.object->setWorldTransform(pose);
    scene.world->addCollisionObject(ghost.object.get());
    return PhysicsGhostHandle{slot, ghost.generation};
}

void PhysicsScene::ReleaseGhost(PhysicsGhostHandle handle)
{
    PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "ReleaseGhost");
    if (!ghost)
        return;
    // The order matters: out of the world first, then the object, then the shape that the object
    // points to.
    m_Impl->world->removeCollisionObject(ghost->object.get());
    ghost->object.reset();
    ghost->shape.reset();
    // The generation stays as it is; the cleared alive flag rejects the old handle until
    // CreateGhost raises the count.
    ghost->alive = false;
    ghost->desc = PhysicsGhostDesc();
    m_Impl->freeGhosts.push_back(handle.index);
}

bool PhysicsScene::IsGhost(PhysicsGhostHandle handle) const
{
    // The same test as Impl::Ghost, but without an error report, so callers may ask about stale
    // handles freely.
    return handle.generation != 0 && handle.index < m_Impl->ghosts.size() && m_Impl->ghosts[handle.index].alive &&
           m_Impl->ghosts[handle.index].generation == handle.generation;
}

size_t PhysicsScene::GetGhostCount() const
{
    // Each slot is either alive or on the free list: 5 slots with 2 free make 3 ghosts.
    return m_Impl->ghosts.size() - m_Impl->freeGhosts.size();
}

void PhysicsScene::SetGhostPosition(PhysicsGhostHandle handle, const Vector3f& position)
{
    PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "SetGhostPosition");
    if (!ghost)
        return;
    if (!IsFinite(position))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGhostPosition: position is not finite");
    ghost->desc.position = position;
    btTransform pose = btTransform::getIdentity();
    pose.setOrigin(ToBullet(position));
    ghost->object->setWorldTransform(pose);
    // Brings the broad-phase bounds in line with the new pose at once.
    m_Impl->world->updateSingleAabb(ghost->object.get());
}

Vector3f PhysicsScene::GetGhostPosition(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostPosition");
    // The origin is also a legal position, so only IsGhost can tell a bad handle from a ghost that
    // stands there.
    return ghost ? ghost->desc.position : Vector3f(0.0f, 0.0f, 0.0f);
}

void PhysicsScene::SetGhostCapsule(PhysicsGhostHandle handle, float radius, float height)
{
    PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "SetGhostCapsule");
    if (!ghost)
        return;
    // A refused capsule leaves both the description and the shape untouched.
    if (!ValidCapsule(radius, height))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGhostCapsule: invalid capsule");
    ghost->desc.radius = radius;
    ghost->desc.height = height;
    // The old shape goes only once the object holds the new one.
    std::unique_ptr<btCollisionShape> shape = std::make_unique<btCapsuleShape>(radius, height);
    ghost->object->setCollisionShape(shape.get());
    ghost->shape = std::move(shape);
    m_Impl->world->updateSingleAabb(ghost->object.get());
}

float PhysicsScene::GetGhostRadius(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostRadius");
    // A live ghost's radius is above zero, so 0 always means a bad handle.
    return ghost ? ghost->desc.radius : 0.0f;
}

float PhysicsScene::GetGhostHeight(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostHeight");
    return ghost ? ghost->desc.height : 0.0f;
}

// A change of group or switch takes effect for pairs found from now on: the
// ghost's proxy is made anew so that the broad phase filters its pairs again.
void PhysicsScene::SetGhostGroup(PhysicsGhostHandle handle, int group)
{
    PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "SetGhostGroup");
    if (!ghost)
        return;
    // The group indexes groupCollision in GhostPairWanted, so a value out of range must never
    // reach the record.
    if (group < 0 || group >= kPhysicsGroupCount)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGhostGroup: group above 31");
    ghost->desc.group = group;
    m_Impl->world->refreshBroadphaseProxy(ghost->object.get());
}

int PhysicsScene::GetGhostGroup(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostGroup");
    return ghost ? ghost->desc.group : 0;
}

void PhysicsScene::SetGhostCollisions(PhysicsGhostHandle handle, bool collisions)
{
    PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "SetGhostCollisions");
    if (!ghost)
        return;
    // Switched off, the ghost stays in the world and can still be moved, but GhostPairWanted
    // refuses its pairs.
    ghost->desc.collisions = collisions;
    m_Impl->world->refreshBroadphaseProxy(ghost->object.get());
}

bool PhysicsScene::GetGhostCollisions(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostCollisions");
    return ghost && ghost->desc.collisions;
}

void* PhysicsScene::GetGhostUserData(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostUserData");
    return ghost ? ghost->desc.userData : nullptr;
}

size_t PhysicsScene::GetGhostOverlapCount(PhysicsGhostHandle handle) const
{
    const PhysicsGhostRecord* ghost = m_Impl->Ghost(handle, "GetGhostOverlapCount");
    // Counts broad-phase pairs, which rest on bounding boxes: an actor can be counted although the
    // capsule itself does not touch it.
    return ghost ? size_t(ghost->object->getNumOverlappingObjects()) : 0;
}

} // namespace Mirel
