#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

struct PhysicsMaterialDesc;

// The surface of colliders: friction, bounciness and how two touching
// materials' values combine. Each material owns one material of the main
// scene; colliders use it by its index. A collider that reads its material
// from a script gets a copy of its own ("<name> (Instance)").
class PhysicMaterial : public NamedObject
{
    MIREL_DECLARE_OBJECT(PhysicMaterial, NamedObject, kPhysicMaterialClassID)
    MIREL_DECLARE_TRANSFER()

    PhysicMaterial(BaseAllocator* allocator, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    void AwakeObject(int mode) override;
    void Reset() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);
    int GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int mode);
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetStaticFriction2(float value);

    // The material's index in the main scene; -1 before it is created.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    // The collider this material was copied for; 0 for a shared asset.
    int GetOwner() const { return m_Owner; }

    // Loads the scene's material 0 (the default of every shape) from this one.
    void CopyToSceneDefault();
    // The copy a collider uses: the source itself when the owner owns it
    // already, otherwise a new material named "<name> (Instance)" (or
    // "Default (Instance)" without a source) with the source's values.
    static PhysicMaterial* CreateInstance(PhysicMaterial* source, Object* owner);

    // The physics manager carries materials over a new main scene by their
    // descriptors: it saves and forgets the scene material, then gives the
    // material one created from the descriptor in the new scene.
    bool StashSceneMaterial(PhysicsMaterialDesc& desc);
    void AdoptSceneMaterial(const PhysicsMaterialDesc& desc);

private:
    PhysicsMaterialDesc BuildDesc() const;
    void ApplyToScene();

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int m_MaterialIndex;
    int m_Owner;
};

} // namespace Mirel
