// Shapes: boxes, capsules and meshes on actors, solid or trigger, with their
// groups, materials and local poses.

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

// Creates, changes and removes the boxes and capsules that actors collide with. Each shape is a
// record holding the description the caller gave and a slightly smaller Bullet shape made from it;
// getters answer from the description, while the simulation uses the Bullet shape. A handle pairs
// a slot with a generation, so it stops matching once the slot is reused. Changes that affect the
// actor's collision setup must end in RebuildCollision for the owning actor, whereas materials,
// user data and the raycast flag are read from the record when needed.
const char* CheckShapeDesc(const PhysicsShapeDesc& d, const PhysicsScene& scene)
{
    if (d.group < 0 || d.group >= kPhysicsGroupCount)
        return "the shape group is outside 0..31";
    if (!IsUsablePose(d.localPose))
        return "the shape's local pose is not finite";
    if (d.type == PhysicsShapeType::Box)
    {
        if (!IsWithin(d.boxHalfExtents, kPhysicsMaxLength) || d.boxHalfExtents.x <= 0.0f ||
            d.boxHalfExtents.y <= 0.0f || d.boxHalfExtents.z <= 0.0f)
            return "the box's half extents must be above 0 and at most 1e8";
    }
    else if (d.type == PhysicsShapeType::Capsule)
    {
        if (!IsWithin(d.capsuleRadius, kPhysicsMaxLength) || !IsWithin(d.capsuleHeight, kPhysicsMaxLength) ||
            d.capsuleRadius <= 0.0f || d.capsuleHeight < 0.0f)
            return "the capsule's radius must be above 0 and its height not below 0, both at most 1e8";
    }
    else
        return "unknown shape type";
    if (!scene.IsMaterial(d.material))
        return "the shape's material does not exist";
    return nullptr;
}

// Shapes rest the kit's skin width inside each other; Bullet pushes
// touching shapes apart, so its shapes are the skin width smaller and rest
// exactly where the kit's would.
std::unique_ptr<btCollisionShape> PhysicsScene::Impl::MakeCollisionShape(const PhysicsShapeDesc& desc) const
{
    // Each shape gives up half the skin width, so two touching shapes give up the whole of it
    // between them.
    const float skin = kit.GetParameter(PhysicsParameter::SkinWidth) * 0.5f;
    if (desc.type == PhysicsShapeType::Capsule)
    {
        // Never less than half the given radius, so a thin capsule does not vanish. The height
        // stays as given because Bullet measures it between the centres of the end caps, and the
        // caps already shrink with the radius.
        const float radius = std::max(desc.capsuleRadius - skin, desc.capsuleRadius * 0.5f);
        return std::make_unique<btCapsuleShape>(radius, desc.capsuleHeight);
    }
    const Vector3f& h = desc.boxHalfExtents;
    // With a skin width of 0.02, a half extent of 0.5 becomes 0.49. One of 0.015 would drop to
    // 0.005, so the floor of one half applies and it becomes 0.0075.
    const btVector3 half(std::max(h.x - skin, h.x * 0.5f), std::max(h.y - skin, h.y * 0.5f),
                         std::max(h.z - skin, h.z * 0.5f));
    auto box = std::make_unique<btBoxShape>(half);
    // Bullet's default margin of 0.04 is too thick for thin boxes, so below 0.2 it shrinks with
    // the smallest side: 0.05 gives a margin of 0.01. At 0.2 the formula meets the default, so
    // there is no jump.
    const float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    if (smallest < 0.2f)
        box->setMargin(smallest * 0.2f);
    return box;
}

btTransform PhysicsScene::Impl::ShapeWorldTransform(const PhysicsShapeRecord& shape) const
{
    // The local pose is relative to the actor, so the actor's transform goes on the left. Swapping
    // the factors would turn the actor's position by the shape's rotation.
    return ActorTransform(actors[shape.actor]) * ToBulletNormalised(shape.desc.localPose);
}

// Translates the child number Bullet reports with a contact or ray hit into a shape slot. Without
// a compound there is only one shape to mean, so the number is ignored. In a compound, a number
// out of range gives -1, which callers must handle.
int PhysicsScene::Impl::ShapeOfChild(const PhysicsActorRecord& actor, int childIndex) const
{
    if (actor.children.empty())
        return -1;
    if (!actor.compound)
        return int(actor.children[0]);
    if (childIndex < 0 || size_t(childIndex) >= actor.children.size())
        return -1;
    return int(actor.children[size_t(childIndex)]);
}

// Fills a slot and lists it on the actor, but leaves the actor's collision as it was. The caller
// must have checked the description and must run RebuildCollision afterwards, as CreateShape does.
uint32_t PhysicsScene::Impl::AddShape(uint32_t actorSlot, const PhysicsShapeDesc& desc)
{
    uint32_t slot;
    if (!freeShapes.empty())
    {
        // The slot released last is reused first. Its old generation is still in the record and is
        // raised below.
        slot = freeShapes.back();
        freeShapes.pop_back();
    }
    else
    {
        slot = uint32_t(shapes.size());
        shapes.emplace_back();
    }
    PhysicsShapeRecord& shape = shapes[slot];
    // Generation 0 marks an empty handle in IsShape, so a counter that wraps around goes on at 1.
    // Raising it makes handles to the slot's former shape invalid.
    shape.generation = shape.generation + 1 == 0 ? 1 : shape.generation + 1;
    shape.alive = true;
    shape.actor = actorSlot;
    shape.desc = desc;
    shape.shape = MakeCollisionShape(desc);
    shape.child = -1;
    actors[actorSlot].shapes.push_back(slot);
    return slot;
}

// The order matters here: the shape leaves the world and the actor's list first, then the actor's
// collision is rebuilt without it, and only then is the Bullet shape destroyed.
void PhysicsScene::Impl::RemoveShape(uint32_t slot)
{
    PhysicsShapeRecord& shape = shapes[slot];
    // Bullet's world keeps a plain pointer to the object, so it must be taken out before it is
    // destroyed.
    if (shape.triggerObject)
    {
        world->removeCollisionObject(shape.triggerObject.get());
        shape.triggerObject.reset();
    }
    // Forget the trigger overlaps this shape was part of: nothing is reported.
    overlappingTriggers.erase(std::remove_if(overlappingTriggers.begin(), overlappingTriggers.end(),
                                             [slot](uint64_t key)
                                             { return uint32_t(key >> 32) == slot || uint32_t(key) == slot; }),
                              overlappingTriggers.end());
    PhysicsActorRecord& actor = actors[shape.actor];
    // Relies on the slot being in the actor's list, where AddShape put it.
    actor.shapes.erase(std::find(actor.shapes.begin(), actor.shapes.end(), slot));
    shape.alive = false;
    shape.desc = PhysicsShapeDesc();
    freeShapes.push_back(slot);
    // Until this has run, the actor's collision may still point at the Bullet shape, so the reset
    // has to come after it.
    RebuildCollision(actor);
    shape.shape.reset();
}

PhysicsShapeHandle PhysicsScene::CreateShape(PhysicsActorHandle h, const PhysicsShapeDesc& desc)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "CreateShape");
    if (!actor)
        return PhysicsShapeHandle();
    // CheckShapeDesc returns null when all is well, otherwise the reason, which is appended to the
    // method's name in the error.
    if (const char* problem = CheckShapeDesc(desc, *this))
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, (std::string("CreateShape: ") + problem).c_str(), __FILE__,
                      __LINE__);
        return PhysicsShapeHandle();
    }
    const uint32_t slot = m_Impl->AddShape(h.index, desc);
    m_Impl->RebuildCollision(m_Impl->actors[h.index]);
    return m_Impl->ShapeHandle(slot);
}

void PhysicsScene::ReleaseShape(PhysicsShapeHandle h)
{
    if (!m_Impl->Shape(h, "ReleaseShape"))
        return;
    // Reports walk through shape and actor records while they call out, so removing a shape there
    // would pull records from under them.
    if (m_Impl->inReports)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "ReleaseShape: the scene cannot change inside a report");
    m_Impl->RemoveShape(h.index);
}

bool PhysicsScene::IsShape(PhysicsShapeHandle h) const
{
    // The generation tells a live shape from an earlier one in the same slot. Unlike the other
    // methods taking a handle, this one reports no error, so it can be used to probe.
    return h.generation != 0 && h.index < m_Impl->shapes.size() && m_Impl->shapes[h.index].alive &&
           m_Impl->shapes[h.index].generation == h.generation;
}

PhysicsActorHandle PhysicsScene::GetShapeActor(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeActor");
    return shape ? m_Impl->ActorHandle(shape->actor) : PhysicsActorHandle();
}

PhysicsShapeType PhysicsScene::GetShapeType(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeType");
    // An invalid handle also answers Box, so the result alone does not prove that the shape
    // exists.
    return shape ? shape->desc.type : PhysicsShapeType::Box;
}

void PhysicsScene::SetShapeUserData(PhysicsShapeHandle h, void* userData)
{
    if (PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeUserData"))
        shape->desc.userData = userData;
}

void* PhysicsScene::GetShapeUserData(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeUserData");
    return shape ? shape->desc.userData : nullptr;
}

void PhysicsScene::SetShapeGroup(PhysicsShapeHandle h, int group)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeGroup");
    if (!shape)
        return;
    if (!ValidGroup(group))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeGroup: group above 31");
    // Setting the same group again returns early and spares the rebuild.
    if (shape->desc.group == group)
        return;
    shape->desc.group = group;
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

int PhysicsScene::GetShapeGroup(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeGroup");
    return shape ? shape->desc.group : 0;
}

void PhysicsScene::SetShapeFlags(PhysicsShapeHandle h, uint32_t flags)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeFlags");
    if (!shape)
        return;
    // Bits other than these three are dropped silently.
    flags &= kPhysicsShapeTrigger | kPhysicsShapeDisableRaycasting | kPhysicsShapeDynamicDynamicCCD;
    const bool wasTrigger = IsTrigger(shape->desc);
    shape->desc.flags = flags;
    // Only turning into a trigger or back needs a rebuild. The raycast flag is read from the
    // record at each ray test.
    if (wasTrigger != IsTrigger(shape->desc))
        m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

uint32_t PhysicsScene::GetShapeFlags(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeFlags");
    return shape ? shape->desc.flags : 0;
}

void PhysicsScene::SetShapeMaterial(PhysicsShapeHandle h, PhysicsMaterialIndex material)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeMaterial");
    if (!shape)
        return;
    if (!IsMaterial(material))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeMaterial: no such material");
    // No rebuild is needed, as MaterialOf looks the index up whenever contacts are combined.
    shape->desc.material = material;
}

PhysicsMaterialIndex PhysicsScene::GetShapeMaterial(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeMaterial");
    return shape ? shape->desc.material : 0;
}

void PhysicsScene::SetShapeLocalPose(PhysicsShapeHandle h, const PhysicsPose& pose)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeLocalPose");
    if (!shape)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeLocalPose: the pose is not finite");
    // The trip through Bullet stores a normalised rotation, so GetShapeLocalPose may return
    // slightly different numbers than were passed in.
    shape->desc.localPose = FromBullet(ToBulletNormalised(pose));
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

PhysicsPose PhysicsScene::GetShapeLocalPose(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeLocalPose");
    return shape ? shape->desc.localPose : PhysicsPose();
}

// What moves depends on the actor. On a static actor the whole actor moves, along with its other
// shapes, and the local pose stays. On a dynamic actor the body stays where it is and the shape's
// local pose changes instead.
void PhysicsScene::SetShapeGlobalPose(PhysicsShapeHandle h, const PhysicsPose& pose)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeGlobalPose");
    if (!shape)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeGlobalPose: the pose is not finite");
    PhysicsActorRecord& actor = m_Impl->actors[shape->actor];
    const btTransform local = ToBulletNormalised(shape->desc.localPose);
    // Solves world = actor * local for the actor. Without rotation, a shape at local x = 1 that is
    // sent to x = 5 puts the actor at x = 4.
    if (!actor.dynamic)
        m_Impl->SetActorTransform(actor, ToBulletNormalised(pose) * local.inverse(), true);
    else
    {
        // Solves the same equation for the local pose: with the actor at x = 3 and the target at x
        // = 5, the local x becomes 2.
        shape->desc.localPose = FromBullet(m_Impl->ActorTransform(actor).inverse() * ToBulletNormalised(pose));
        m_Impl->RebuildCollision(actor);
    }
}

PhysicsPose PhysicsScene::GetShapeGlobalPose(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeGlobalPose");
    return shape ? FromBullet(m_Impl->ShapeWorldTransform(*shape)) : PhysicsPose();
}

void PhysicsScene::GetShapeWorldBounds(PhysicsShapeHandle h, Vector3f& outMin, Vector3f& outMax) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeWorldBounds");
    if (!shape)
    {
        // An invalid handle still writes both outputs, as an empty box at the origin.
        outMin = outMax = Vector3f();
        return;
    }
    // The bounds of the shape as given, skin width included.
    std::unique_ptr<btCollisionShape> exact;
    if (shape->desc.type == PhysicsShapeType::Box)
        exact = std::make_unique<btBoxShape>(ToBullet(shape->desc.boxHalfExtents));
    else
        exact = std::make_unique<btCapsuleShape>(shape->desc.capsuleRadius, shape->desc.capsuleHeight);
    // Keeps Bullet's collision margin out of the result, which would otherwise widen the bounds of
    // a rotated box.
    exact->setMargin(0.0f);
    btVector3 lo, hi;
    // The bounds follow the world axes: a box with half extents of 1 turned by 45 degrees about
    // one axis reaches about 1.414 along the other two.
    exact->getAabb(m_Impl->ShapeWorldTransform(*shape), lo, hi);
    outMin = FromBullet(lo);
    outMax = FromBullet(hi);
}

void PhysicsScene::SetBoxDimensions(PhysicsShapeHandle h, const Vector3f& halfExtents)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetBoxDimensions");
    if (!shape)
        return;
    if (shape->desc.type != PhysicsShapeType::Box)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "SetBoxDimensions: the shape is no box");
    if (!IsWithin(halfExtents, kPhysicsMaxLength) || halfExtents.x <= 0.0f || halfExtents.y <= 0.0f ||
        halfExtents.z <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetBoxDimensions: the half extents must be above 0 and at most 1e8");
    shape->desc.boxHalfExtents = halfExtents;
    // The old shape is kept alive until the method returns, because the actor's collision can
    // point at it until RebuildCollision has run.
    std::unique_ptr<btCollisionShape> old = std::move(shape->shape);
    shape->shape = m_Impl->MakeCollisionShape(shape->desc);
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

Vector3f PhysicsScene::GetBoxDimensions(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetBoxDimensions");
    // A shape that is no box gives zero extents without an error.
    return shape && shape->desc.type == PhysicsShapeType::Box ? shape->desc.boxHalfExtents : Vector3f();
}

// A height of 0 is allowed and leaves a sphere, while the radius must be above 0. Nothing is
// changed until all checks have passed.
void PhysicsScene::SetCapsuleDimensions(PhysicsShapeHandle h, float radius, float height)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetCapsuleDimensions");
    if (!shape)
        return;
    if (shape->desc.type != PhysicsShapeType::Capsule)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "SetCapsuleDimensions: the shape is no capsule");
    if (!IsWithin(radius, kPhysicsMaxLength) || !IsWithin(height, kPhysicsMaxLength) || radius <= 0.0f || height < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetCapsuleDimensions: radius above 0 and height not below 0, both at most 1e8");
    shape->desc.capsuleRadius = radius;
    shape->desc.capsuleHeight = height;
    // Held until after the rebuild for the same reason as in SetBoxDimensions.
    std::unique_ptr<btCollisionShape> old = std::move(shape->shape);
    shape->shape = m_Impl->MakeCollisionShape(shape->desc);
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

} // namespace Mirel
