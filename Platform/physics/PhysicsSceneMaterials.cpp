// Materials: friction and bounciness with their combine modes, kept by index.

#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsSceneImpl.h"

namespace Mirel
{

namespace
{
// Keeps friction and bounciness records in one list and hands out their positions as indices.
// CreateMaterial and LoadMaterial run the same check on the values before anything is stored, and
// loading, saving and releasing first ask IsMaterial whether the index names a live record. Index
// 0 is the fallback that shapes return to, so it can be changed but not released. A released index
// may be handed out again by a later CreateMaterial, so a caller must drop it after the release.
bool ValidMaterialDesc(const PhysicsMaterialDesc& d)
{
    // An enum can hold a value outside its named modes after a cast, so the range is checked as an
    // int.
    auto mode = [](PhysicsCombineMode m) { return int(m) >= 0 && int(m) <= 3; };
    return IsFinite(d.dynamicFriction) && IsFinite(d.staticFriction) && IsFinite(d.restitution) &&
           IsFinite(d.dynamicFrictionV) && IsFinite(d.staticFrictionV) && IsFinite(d.dirOfAnisotropy) &&
           d.dynamicFriction >= 0.0f && d.staticFriction >= 0.0f && d.dynamicFrictionV >= 0.0f &&
           d.staticFrictionV >= 0.0f && d.restitution >= 0.0f && d.restitution <= 1.0f && mode(d.frictionCombineMode) &&
           mode(d.restitutionCombineMode);
}
} // namespace

PhysicsMaterialIndex PhysicsScene::CreateMaterial(const PhysicsMaterialDesc& desc)
{
    if (!ValidMaterialDesc(desc))
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                             "CreateMaterial: negative or non-finite friction, restitution outside 0..1 or an "
                             "unknown combine mode");
        return -1;
    }
    auto& materials = m_Impl->materials;
    // The search starts at 1 to leave the default alone and takes the lowest dead slot: with 1 and
    // 3 alive and 2 released, the new material gets 2.
    for (size_t i = 1; i < materials.size(); ++i)
        if (!materials[i].alive)
        {
            materials[i].alive = true;
            materials[i].desc = desc;
            return PhysicsMaterialIndex(i);
        }
    PhysicsMaterialRecord record;
    record.alive = true;
    record.desc = desc;
    materials.push_back(record);
    return PhysicsMaterialIndex(materials.size() - 1);
}

bool PhysicsScene::IsMaterial(PhysicsMaterialIndex index) const
{
    return index >= 0 && size_t(index) < m_Impl->materials.size() && m_Impl->materials[size_t(index)].alive;
}

void PhysicsScene::ReleaseMaterial(PhysicsMaterialIndex index)
{
    if (index == 0)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "ReleaseMaterial: material 0 stays");
    if (!IsMaterial(index))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "ReleaseMaterial: no such material");
    // The record is only marked dead. Erasing it would shift the later ones and change the indices
    // that shapes hold.
    m_Impl->materials[size_t(index)].alive = false;
    // Shapes that used it fall back to the default material.
    for (PhysicsShapeRecord& shape : m_Impl->shapes)
        if (shape.alive && shape.desc.material == index)
            shape.desc.material = 0;
}

void PhysicsScene::LoadMaterial(PhysicsMaterialIndex index, const PhysicsMaterialDesc& desc)
{
    if (!IsMaterial(index))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "LoadMaterial: no such material");
    if (!ValidMaterialDesc(desc))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "LoadMaterial: negative or non-finite friction, restitution outside 0..1 or an "
                                    "unknown combine mode");
    // Shapes store the index, not the values, so each shape using this material follows the
    // change.
    m_Impl->materials[size_t(index)].desc = desc;
}

PhysicsMaterialDesc PhysicsScene::SaveMaterial(PhysicsMaterialIndex index) const
{
    if (!IsMaterial(index))
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "SaveMaterial: no such material");
        return PhysicsMaterialDesc();
    }
    return m_Impl->materials[size_t(index)].desc;
}

} // namespace Mirel
