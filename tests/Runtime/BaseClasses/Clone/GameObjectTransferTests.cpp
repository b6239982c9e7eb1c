// The serialized form of game objects, components and transforms, which
// cloning and loading both rely on.

#include "CloneTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Copies the words in the host's byte order. The tail written by hand in the test below is
// little-endian, so the two agree on a little-endian host.
std::vector<unsigned char> Words(std::initializer_list<int32_t> words)
{
    std::vector<unsigned char> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

TEST(GameObjectTransfer, BinaryFormAndTypeTreeOfAGameObject)
{
    RegisterCloneTestClasses();
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->SetName("Cub");
    gameObject->SetLayer(5);
    gameObject->SetTag(3);
    gameObject->Activate();
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));

    // In order: one component, its class ID, its reference as two words (the instance ID and 0),
    // layer 5, and 3 as the length of the name that follows.
    std::vector<unsigned char> expected = Words({1, Transform::kClassID, transform->GetInstanceID(), 0, 5, 3});
    // Three letters and one zero make 4 bytes, then tag 3 as two bytes, then the active byte and
    // one zero. With the six words before it the object takes 24 + 8 = 32 bytes.
    const unsigned char tail[] = {'C', 'u', 'b', 0, 3, 0, 1, 0};
    expected.insert(expected.end(), tail, tail + sizeof(tail));
    EXPECT_EQ(SerializedFileWriter::WriteObjectData(*gameObject, 0), expected)
        << "components (class ID, reference), layer, name padded to 4, 16-bit tag, active byte padded to 4";

    TypeTree tree;
    BuildTypeTree(*gameObject, tree);
    EXPECT_EQ(tree.m_Type, "GameObject");
    EXPECT_EQ(tree.m_Version, 3);
    const TypeTree* components = tree.FindByPath("m_Component");
    ASSERT_NE(components, nullptr);
    // Only the masked bits are required; others may be set too. The transform test below compares
    // whole flag values instead.
    EXPECT_EQ(components->m_MetaFlag & 0x10061u, 0x10061u);
    // A path names each level of the tree: the vector, its Array, the data element, then one half
    // of the pair.
    const TypeTree* classID = tree.FindByPath("m_Component.Array.data.first");
    ASSERT_NE(classID, nullptr);
    EXPECT_EQ(classID->m_Type, "SInt32");
    ASSERT_NE(tree.FindByPath("m_Component.Array.data.second"), nullptr);
    EXPECT_EQ(tree.FindByPath("m_Component.Array.data.second")->m_Type, "PPtr<Component>");
    const TypeTree* active = tree.FindByPath("m_IsActive");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->m_Type, "UInt8");
    EXPECT_EQ(active->m_MetaFlag & 1u, 1u);
    ASSERT_NE(tree.FindByPath("m_Tag"), nullptr);
    EXPECT_EQ(tree.FindByPath("m_Tag")->m_Type, "UInt16");

    // The component is destroyed before its game object, which has its references cleared before
    // it goes as well.
    DestroySingleObject(transform);
    gameObject->ClearFlagsAndReferences();
    DestroySingleObject(gameObject);
}

TEST(GameObjectTransfer, TransformFieldsAndRoundTrip)
{
    RegisterCloneTestClasses();
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    transform->SetLocalScale(Vector3f(2, 2, 2));

    TypeTree tree;
    BuildTypeTree(*transform, tree);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x10061},
        {"m_LocalRotation", "Quaternionf", 2048 | 0x2000},
        {"m_LocalPosition", "Vector3f", 2048 | 0x2000},
        {"m_LocalScale", "Vector3f", 2048 | 0x2000},
        {"m_Children", "vector", 65633},
        {"m_Father", "PPtr<Transform>", 65665},
    };
    // The loop below advances an iterator once for each of six rows, so a shorter child list must
    // stop the test here.
    ASSERT_EQ(tree.m_Children.size(), 6u);
    auto node = tree.m_Children.begin();
    // Rows and tree nodes advance together, so the order of the fields is checked along with their
    // names, types and flags.
    for (const auto& field : fields)
    {
        EXPECT_EQ(node->m_Name, field.name);
        EXPECT_EQ(node->m_Type, field.type) << field.name;
        EXPECT_EQ(node->m_MetaFlag, field.flags) << field.name;
        ++node;
    }
    ASSERT_NE(tree.FindByPath("m_LocalPosition.x"), nullptr);

    std::vector<unsigned char> bytes = SerializedFileWriter::WriteObjectData(*transform, 0);
    // Adds up to 60 bytes: references take 8, the quaternion four floats, each vector three
    // floats, and the empty child list just its count of 4.
    EXPECT_EQ(bytes.size(), 8u + 16 + 12 + 12 + 4 + 8) << "reference, rotation, position, scale, no children, father";

    Transform* copy = static_cast<Transform*>(Object::Produce(Transform::kClassID));
    // The new transform starts without a scale kind, so the uniform kind found at the end must
    // come from reading.
    EXPECT_EQ(copy->GetScaleKind(), Transform::kNoScaleTransform);
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer write(writer, 0);
    transform->VirtualTransferWrite(write);
    // The writer is finished before the cache's length is taken for the reader, which needs the
    // complete range.
    writer.Finish();
    CacheReader reader;
    reader.Init(cache, 0, cache.GetLength());
    BinaryReadTransfer read(reader, 0);
    copy->VirtualTransferRead(read);
    reader.End();
    // Compared exactly, without a tolerance, because floats written and read as binary come back
    // unchanged.
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetGameObjectInstanceID(), gameObject->GetInstanceID());
    // The scale (2, 2, 2) is equal on all axes but not 1, hence uniform and not absent.
    EXPECT_EQ(copy->GetScaleKind(), Transform::kUniformScaleTransform) << "reading ends with the scale kind";

    DestroySingleObject(copy);
    DestroySingleObject(transform);
    gameObject->ClearFlagsAndReferences();
    DestroySingleObject(gameObject);
}

} // namespace
} // namespace MirelTest
