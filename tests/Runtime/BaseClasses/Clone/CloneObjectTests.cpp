/*
 * Builds small hierarchies and assets, clones them and checks what the copies share with their
 * sources and what they own. Two classes defined here carry the evidence: their Transfer methods
 * send values and references through the clone, and their AwakeObject overrides append to one
 * shared list, gAwakes. The fixture registers the classes before any object is produced, empties
 * that list for each test and destroys every remaining object afterwards. CloneObject leaves its
 * copies unawoken until AwakeClonedObjects is given the same remap table, while CloneObjectNamed
 * does the whole job.
 */
#include "CloneTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/CloneObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathMatchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Entries look like "Root:Awake(4)", the name and then the mode. SetUp empties the list, and a
// test that adds components empties it again before cloning, so that only the copies' awakes
// remain.
std::vector<std::string> gAwakes;

// References of each kind the clone treats differently; records its awakes
// under its game object's name.
class RefComponent : public Component
{
    MIREL_DECLARE_OBJECT(RefComponent, Component, 172)
    MIREL_DECLARE_TRANSFER()
    RefComponent(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    void AwakeObject(int mode) override
    {
        Component::AwakeObject(mode);
        gAwakes.push_back(std::string(GetName()) + ":Awake(" + std::to_string(mode) + ")");
    }

    int m_Value = 0;
    // Transferred without a flag: if its target is cloned too, the copy refers to the target's
    // copy, otherwise to the same object as the source.
    PPtr<Object> m_Target;
    // Still refers to the source's target in the copy, even when that target was cloned as well.
    PPtr<Object> m_Kept;
    // Comes out with instance ID 0 in the copy, whatever the source refers to.
    PPtr<Object> m_Cleared;
};

// The three references have the same type; only the flag passed here makes the clone treat them
// differently.
template <class TransferFunction>
void RefComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Kept, "m_Kept", kKeepReferenceFlag);
    transfer.Transfer(m_Cleared, "m_Cleared", kClearReferenceFlag);
}
MIREL_IMPLEMENT_TRANSFER(RefComponent)

class CloneAsset : public NamedObject
{
    MIREL_DECLARE_OBJECT(CloneAsset, NamedObject, 173)
    MIREL_DECLARE_TRANSFER()
    CloneAsset(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
    // Records the awake without calling the base class, and uses m_Name directly, so the entry
    // shows the name at the moment of awaking.
    void AwakeObject(int mode) override { gAwakes.push_back(m_Name + ":Awake(" + std::to_string(mode) + ")"); }
    std::vector<int> m_Data;
};

template <class TransferFunction>
void CloneAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
}
MIREL_IMPLEMENT_TRANSFER(CloneAsset)

void RegisterCloneTestClasses()
{
    // The message tables are built only on the call that registers the classes. Later calls, one
    // for each test, leave here.
    if (!RegisterClassesForTest<GameObject, Component, Transform, EditorExtension, RefComponent, CloneAsset>(200))
        return;
    GameObject::InitializeMessageIdentifiers();
    GameObject::InitializeMessageHandlers();
}

namespace
{

class CloneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCloneTestClasses();
        gAwakes.clear();
    }
    void TearDown() override
    {
        // The pointers are gathered before anything is destroyed, so the loops below do not walk
        // the registry while it shrinks.
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
        // All child lists are emptied in a pass of their own. In a single loop, a transform could
        // still list a child that had already been destroyed.
        for (Object* object : objects)
        {
            if (Transform* transform = ObjectCast<Transform>(object))
                transform->GetChildrenInternal().clear();
        }
        for (Object* object : objects)
            DestroySingleObject(object);
    }

    // A game object with a transform under parent.
    Transform* Make(const char* name, Transform* parent = nullptr, bool active = true)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        // Objects are activated before the transform is added. With active set to false the object
        // stays as Produce and Reset left it.
        if (active)
            gameObject->Activate();
        Transform* transform =
            static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
        if (parent)
            transform->SetParent(parent, 0);
        return transform;
    }
    RefComponent* AddRef(Transform* transform)
    {
        return static_cast<RefComponent*>(
            AddComponent(transform->GetGameObject(), RefComponent::kClassID, nullptr, nullptr));
    }

    LogCapture m_Log;
};

TEST_F(CloneTest, CloningAHierarchyRemapsInternalReferencesAndKeepsExternalOnes)
{
    Transform* outside = Make("Outside");
    // Root is inactive and has a parent outside the cloned part, so the test can see what happens
    // to both properties in the copy.
    Transform* root = Make("Root", outside, false);
    Transform* child = Make("Child", root);
    Transform* grandchild = Make("Grandchild", child);
    root->SetLocalPosition(Vector3f(1, 2, 3));
    grandchild->SetLocalPosition(Vector3f(0, 5, 0));
    CloneAsset* asset = static_cast<CloneAsset*>(Object::Produce(CloneAsset::kClassID));
    RefComponent* rootRef = AddRef(root);
    RefComponent* leaf = AddRef(grandchild);
    leaf->m_Value = 7;
    // m_Target and m_Kept refer to the same object inside the hierarchy, so any difference between
    // them in the copy comes from the flag alone.
    leaf->m_Target = &child->GetGameObject();
    leaf->m_Kept = &child->GetGameObject();
    leaf->m_Cleared = asset;
    rootRef->m_Target = asset;
    rootRef->m_Kept = outside;
    gAwakes.clear();

    RemapTable table;
    Transform* copy = ObjectCast<Transform>(CloneObject(*root, table));
    ASSERT_NE(copy, nullptr) << "cloning a component returns the copy of that component";
    // The table maps source IDs to copy IDs. It leaves out Outside, which is only the parent, and
    // the asset, which is only referred to.
    EXPECT_EQ(table.size(), 8u) << "three game objects, three transforms and two components; not the parent";
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_TRUE(gAwakes.empty()) << "CloneObject awakes nothing";

    EXPECT_EQ(copy->GetParent(), nullptr) << "the copy of the cloned root has no parent";
    EXPECT_EQ(root->GetParent(), outside) << "the source keeps its parent";
    EXPECT_TRUE(Near(copy->GetLocalPosition(), Vector3f(1, 2, 3)));
    ASSERT_EQ(copy->GetChildrenCount(), 1);
    Transform* childCopy = copy->GetChild(0);
    ASSERT_NE(childCopy, child) << "children point into the copy";
    EXPECT_EQ(childCopy->GetParent(), copy);
    ASSERT_EQ(childCopy->GetChildrenCount(), 1);
    Transform* grandchildCopy = childCopy->GetChild(0);
    EXPECT_NE(grandchildCopy, grandchild);
    EXPECT_TRUE(Near(grandchildCopy->GetLocalPosition(), Vector3f(0, 5, 0)));

    GameObject& rootCopyObject = copy->GetGameObject();
    EXPECT_NE(&rootCopyObject, &root->GetGameObject());
    EXPECT_STREQ(rootCopyObject.GetName(), "Root");
    EXPECT_TRUE(rootCopyObject.IsActive()) << "an inactive game object yields an active copy";
    EXPECT_FALSE(root->GetGameObject().IsActive());

    RefComponent* leafCopy = grandchildCopy->QueryComponent<RefComponent>();
    ASSERT_NE(leafCopy, nullptr);
    EXPECT_NE(leafCopy, leaf);
    EXPECT_EQ(&leafCopy->GetGameObject(), &grandchildCopy->GetGameObject());
    EXPECT_EQ(leafCopy->m_Value, 7);
    // IDs are compared here, not pointers: the source's field held Child's game object, and the
    // copy's must hold the ID of that object's copy.
    EXPECT_EQ(leafCopy->m_Target.GetInstanceID(), childCopy->GetGameObject().GetInstanceID())
        << "a reference inside the hierarchy points to the copy";
    EXPECT_EQ(leafCopy->m_Kept.GetInstanceID(), child->GetGameObject().GetInstanceID())
        << "a reference flagged to be kept stays";
    EXPECT_EQ(leafCopy->m_Cleared.GetInstanceID(), 0) << "a reference flagged to be cleared is cleared";
    RefComponent* rootRefCopy = copy->QueryComponent<RefComponent>();
    ASSERT_NE(rootRefCopy, nullptr);
    EXPECT_EQ(rootRefCopy->m_Target.GetInstanceID(), asset->GetInstanceID()) << "an outside asset stays";
    EXPECT_EQ(rootRefCopy->m_Kept.GetInstanceID(), outside->GetInstanceID());

    // Gives every copy flags that awaking has to remove. Without this step the later check for 0
    // could pass with nothing cleared.
    for (auto& pair : table)
        Object::LookupInstanceID(pair.second)->SetObjectFlags(kHideAndDontSaveFlags);
    AwakeClonedObjects(table);
    // Runtime IDs count down: the leaf's component, made later, has the lower source ID.
    EXPECT_EQ(gAwakes, (std::vector<std::string>{"Grandchild:Awake(4)", "Root:Awake(4)"}))
        << "every copy is awoken once, with mode 4, in source-ID order within its queue";
    // The table still names every copy after awaking, including the game objects and transforms
    // that leave no entry in gAwakes.
    for (auto& pair : table)
        EXPECT_EQ(Object::LookupInstanceID(pair.second)->GetObjectFlags(), 0) << "the copies' object flags are cleared";
    EXPECT_TRUE(rootCopyObject.IsInActiveList()) << "the awoken copy joins the active game objects";
}

TEST_F(CloneTest, InstantiatePlacesAndRenamesTheCopy)
{
    Transform* parent = Make("Parent");
    // Moves the parent off the origin so that world and local placement differ: a local position
    // of (4, 5, 6) under it would be (14, 5, 6) in the world.
    parent->SetLocalPosition(Vector3f(10, 0, 0));
    Transform* root = Make("Thing", parent);
    Transform* child = Make("Part", root);
    child->SetLocalPosition(Vector3f(0, 1, 0));

    // A turn of 90 degrees about the y axis, since 0.7071 is the sine and cosine of 45. Part's
    // offset (0, 1, 0) lies on that axis and is unchanged, so it ends at (4, 6, 6).
    const Quaternionf quarterTurn(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    GameObject* copy = CastToGameObject(InstantiateObjectAt(root->GetGameObject(), Vector3f(4, 5, 6), quarterTurn));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Thing(Clone)");
    Transform* copyTransform = copy->QueryComponent<Transform>();
    ASSERT_NE(copyTransform, nullptr);
    EXPECT_TRUE(Near(copyTransform->GetPosition(), Vector3f(4, 5, 6))) << "placed at the given world position";
    ASSERT_EQ(copyTransform->GetChildrenCount(), 1);
    EXPECT_STREQ(copyTransform->GetChild(0)->GetGameObject().GetName(), "Part") << "only the returned copy is renamed";
    EXPECT_TRUE(Near(copyTransform->GetChild(0)->GetPosition(), Vector3f(4, 5, 6) + Vector3f(0, 1, 0)));

    Object* again = CloneObjectNamed(*copy);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Thing(Clone)(Clone)") << "a copy of a copy gains a second suffix";
}

TEST_F(CloneTest, AnAssetIsClonedAlone)
{
    CloneAsset* asset = static_cast<CloneAsset*>(Object::Produce(CloneAsset::kClassID));
    asset->SetName("Material");
    // Longer than one 256-byte block of the clone's memory stream.
    for (int i = 0; i < 300; ++i)
        asset->m_Data.push_back(i * 3);

    CloneAsset* copy = ObjectCast<CloneAsset>(CloneObjectNamed(*asset));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, asset);
    EXPECT_LT(copy->GetInstanceID(), 0) << "copies are runtime objects";
    EXPECT_STREQ(copy->GetName(), "Material(Clone)");
    // The 300 ints take 1200 bytes, so they cross several block boundaries; equality shows that
    // they were joined again without loss.
    EXPECT_EQ(copy->m_Data, asset->m_Data);
    // CloneObjectNamed awakes the copy itself, and only after renaming it, as the suffix in the
    // recorded name shows.
    EXPECT_EQ(gAwakes, std::vector<std::string>{"Material(Clone):Awake(4)"});

    // Covers the smallest case: an object with no data of its own still gets a copy of its class
    // and one entry in the table.
    Object* plain = Object::Produce(EditorExtension::kClassID);
    RemapTable table;
    Object* plainCopy = CloneObject(*plain, table);
    ASSERT_NE(plainCopy, nullptr) << "a class that writes nothing is still copied";
    EXPECT_EQ(plainCopy->GetClassIDVirtual(), EditorExtension::kClassID);
    EXPECT_EQ(table.size(), 1u);
}

} // namespace
} // namespace MirelTest
