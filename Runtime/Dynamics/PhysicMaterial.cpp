/*
 * Mirrors a material's friction, bounce and combine settings into the physics scene, where the
 * material is known by an index. AwakeObject creates or reloads the scene material, and the
 * setters store a value and push the whole description again through ApplyToScene. Index 0 is the
 * scene's default, which receives a copy of whichever material the manager has as its default; an
 * index above 0 belongs to this object, and -1 means it has none. StashSceneMaterial and
 * AdoptSceneMaterial take the material out of the scene and put it back.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/physics/PhysicsMaterialDesc.h"
#include "Platform/physics/PhysicsScene.h"

#include <algorithm>
#include <string>

namespace Mirel
{

namespace
{

// Clamps to 0 through 3 before the cast, so -2 becomes 0 and 7 becomes 3.
PhysicsCombineMode CombineMode(int mode)
{
    return PhysicsCombineMode(std::min(std::max(mode, 0), 3));
}

} // namespace

PhysicMaterial::PhysicMaterial(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_FrictionCombine(0)
    , m_BounceCombine(0)
    , m_DynamicFriction(0.4f)
    , m_StaticFriction(0.4f)
    , m_Bounciness(0.0f)
    , m_DynamicFriction2(0.0f)
    , m_StaticFriction2(0.0f)
    , m_MaterialIndex(-1)
    , m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    PhysicsScene* scene = GetPhysicsScene();
    // Index 0 is shared by the scene and is not this object's to release.
    if (scene && m_MaterialIndex > 0)
        scene->ReleaseMaterial(m_MaterialIndex);
}

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(m_StaticFriction, "staticFriction", 0x800);
    transfer.Transfer(m_Bounciness, "bounciness", 0x800);
    // Stored as plain integers without a range check; CombineMode clamps them when the description
    // is built.
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}
MIREL_IMPLEMENT_TRANSFER(PhysicMaterial)

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

// Translates the fields without changing them, so out-of-range values stay readable in the object
// while the scene gets limited ones.
PhysicsMaterialDesc PhysicMaterial::BuildDesc() const
{
    PhysicsMaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    // A bounciness of 1.5 reaches the scene as 1, and -0.2 as 0.
    desc.restitution = std::min(std::max(m_Bounciness, 0.0f), 1.0f);
    desc.frictionCombineMode = CombineMode(m_FrictionCombine);
    desc.restitutionCombineMode = CombineMode(m_BounceCombine);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    // A direction shorter than 0.1 counts as unset, which also avoids normalizing a zero vector.
    // (0, 0, 2) becomes (0, 0, 1) and turns anisotropy on; (0.05, 0, 0) leaves it off.
    if (Magnitude(m_FrictionDirection2) >= 0.1f)
    {
        desc.dirOfAnisotropy = Normalize(m_FrictionDirection2);
        desc.flags |= kPhysicsMaterialAnisotropic;
    }
    return desc;
}

void PhysicMaterial::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    const PhysicsMaterialDesc desc = BuildDesc();
    // Reloading in place keeps the index, so whatever refers to it stays valid. An index the scene
    // does not know is replaced by a new one.
    if (m_MaterialIndex > 0 && scene->IsMaterial(m_MaterialIndex))
        scene->LoadMaterial(m_MaterialIndex, desc);
    else
        m_MaterialIndex = scene->CreateMaterial(desc);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Index 0 holds a copy, not a reference, so it has to be refreshed after the material's own
    // entry is up to date.
    if (manager && manager->GetCachedDefaultMaterial() == this)
        CopyToSceneDefault();
}

// Does nothing until AwakeObject has made a scene material; values set before that are picked up
// from the fields then.
void PhysicMaterial::ApplyToScene()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_MaterialIndex > 0 && scene->IsMaterial(m_MaterialIndex))
        scene->LoadMaterial(m_MaterialIndex, BuildDesc());
}

void PhysicMaterial::CopyToSceneDefault()
{
    PhysicsScene* scene = GetPhysicsScene();
    // Copies what the scene holds, not the fields, so ApplyToScene has to run first for a changed
    // value to be included.
    if (scene && m_MaterialIndex > 0 && scene->IsMaterial(m_MaterialIndex))
        scene->LoadMaterial(0, scene->SaveMaterial(m_MaterialIndex));
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = value;
    ApplyToScene();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = value;
    ApplyToScene();
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = value;
    ApplyToScene();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    m_FrictionCombine = mode;
    ApplyToScene();
    // Runs after ApplyToScene, so the copy at index 0 gets the new mode.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager && manager->GetCachedDefaultMaterial() == this)
        CopyToSceneDefault();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = mode;
    ApplyToScene();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager && manager->GetCachedDefaultMaterial() == this)
        CopyToSceneDefault();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    ApplyToScene();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = value;
    ApplyToScene();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = value;
    ApplyToScene();
}

// Returns a material that belongs to owner, copying source only when needed. For an owner with ID
// 7, the first call makes a copy marked 7, and a second call with that copy returns it unchanged.
// A null owner counts as ID 0, so a source that was never given an owner is returned itself.
PhysicMaterial* PhysicMaterial::CreateInstance(PhysicMaterial* source, Object* owner)
{
    const int ownerID = owner ? owner->GetInstanceID() : 0;
    if (source && source->m_Owner == ownerID)
        return source;
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(kClassID));
    // Gives the defaults that remain when there is no source.
    material->Reset();
    if (source)
    {
        material->SetName((std::string(source->GetName()) + " (Instance)").c_str());
        material->m_FrictionDirection2 = source->m_FrictionDirection2;
        material->m_FrictionCombine = source->m_FrictionCombine;
        material->m_BounceCombine = source->m_BounceCombine;
        material->m_DynamicFriction = source->m_DynamicFriction;
        material->m_StaticFriction = source->m_StaticFriction;
        material->m_Bounciness = source->m_Bounciness;
        material->m_DynamicFriction2 = source->m_DynamicFriction2;
        material->m_StaticFriction2 = source->m_StaticFriction2;
    }
    else
    {
        material->SetName("Default (Instance)");
    }
    // The mark lets the next call for the same owner recognise the copy.
    material->m_Owner = ownerID;
    // Comes last, because it builds the scene material from the fields copied above.
    material->AwakeObject(0);
    return material;
}

// Moves the scene's description into desc and gives up the index. On false, desc and the index are
// unchanged.
bool PhysicMaterial::StashSceneMaterial(PhysicsMaterialDesc& desc)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || m_MaterialIndex <= 0 || !scene->IsMaterial(m_MaterialIndex))
        return false;
    desc = scene->SaveMaterial(m_MaterialIndex);
    scene->ReleaseMaterial(m_MaterialIndex);
    // Keeps the destructor and the setters from touching an index that was released.
    m_MaterialIndex = -1;
    return true;
}

// Expects that no scene material is held, as after a successful stash, because the old index is
// overwritten without being released.
void PhysicMaterial::AdoptSceneMaterial(const PhysicsMaterialDesc& desc)
{
    if (PhysicsScene* scene = GetPhysicsScene())
        m_MaterialIndex = scene->CreateMaterial(desc);
    // Finds the new index, reloads it from the fields and refreshes index 0 if this is the default
    // material.
    AwakeObject(0);
}

} // namespace Mirel
