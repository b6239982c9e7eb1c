/*
 * Tests the table of built-in resources and the manager that maps paths to objects. For the table,
 * the fixture writes a small resources file with the engine's own writer, opens it again and
 * installs OneFilePersistence, which hands out instance IDs and reads objects on demand. A lookup
 * thus runs from name and class to an instance ID, from there to a local identifier and finally to
 * the object in the file. The resource manager tests need no file: they compare the instance IDs
 * held by references, in memory and as stored bytes.
 */
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "SettingsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace Mirel
{
namespace
{

// Stand-ins for the asset classes the built-in table names (the registry
// knows classes by name).
class Texture : public NamedObject
{
    // Abstract, so no object is ever of exactly this class. That makes it the means to test that a
    // lookup by base class does not find a Texture2D.
    MIREL_DECLARE_ABSTRACT_OBJECT(Texture, NamedObject, 27)
    Texture(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
};
class Texture2D : public Texture
{
    MIREL_DECLARE_OBJECT(Texture2D, Texture, 28)
    Texture2D(BaseAllocator* allocator, ObjectCreationMode mode)
        : Texture(allocator, mode)
    {
    }
};
class Material : public NamedObject
{
    MIREL_DECLARE_OBJECT(Material, NamedObject, 21)
    Material(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
};
class Font : public NamedObject
{
    MIREL_DECLARE_OBJECT(Font, NamedObject, 128)
    Font(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
};
// Derives from TextAsset, which is how the fixture can give it a script text and a test can read
// that text back after loading.
class Shader : public TextAsset
{
    MIREL_DECLARE_OBJECT(Shader, TextAsset, 48)
    Shader(BaseAllocator* allocator, ObjectCreationMode mode)
        : TextAsset(allocator, mode)
    {
    }
};

// The persistent manager's part for one file: instance IDs handed out per
// (file, local identifier) and objects read from the file on demand.
class OneFilePersistence : public ObjectPersistence
{
public:
    // InstanceIDFor is handed to the table as a plain function and has no object of its own, so it
    // reaches the fixture's instance through this pointer. It must be set before the table is
    // initialised.
    static inline OneFilePersistence* current = nullptr;
    // Gives out 2, 4, 6 and so on, and remembers which local identifier each one stands for. The
    // path is only collected, since there is a single file, and the set shows whether any other
    // file was ever asked for.
    static int InstanceIDFor(const std::string& path, int localID)
    {
        current->paths.insert(path);
        const int instanceID = current->nextInstanceID;
        current->nextInstanceID += 2;
        current->localIDs[instanceID] = localID;
        return instanceID;
    }

    // An ID that was never handed out gives null and is not counted. A known ID counts as a read
    // even if the file has no such object, and then gives null as well.
    Object* ReadAndActivateObject(int instanceID) override
    {
        auto found = localIDs.find(instanceID);
        if (found == localIDs.end())
            return nullptr;
        ++reads;
        Object* object = nullptr;
        file.ReadObject(found->second, instanceID, kCreateObjectDefault, true, nullptr, object);
        if (object)
        {
            // Awoken only after its data has been read, as a loaded object expects.
            object->AwakeObject(kDidLoadFromDisk);
            // Kept so that TearDown can destroy it; the tests themselves do not free what a lookup
            // returns.
            loaded.push_back(object);
        }
        return object;
    }
    Object* ReadObjectThreaded(int instanceID) override { return nullptr; }
    bool CanLoadObject(int instanceID) override { return localIDs.count(instanceID) != 0; }
    void MakeObjectUnpersistent(int instanceID, int destroyMode) override {}
    // Counterpart of MakeFileAndPathID below: instance ID 12 becomes the pair 12 and 0, and the
    // pair gives 12 again.
    int ResolveFileAndPathID(int fileID, int pathID) override { return fileID; }
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        fileID = instanceID;
        pathID = 0;
    }

    SerializedFile file;
    std::map<int, int> localIDs;
    std::set<std::string> paths;
    std::vector<Object*> loaded;
    int nextInstanceID = 2;
    int reads = 0;
};

class BuiltinResourcesTest : public ::testing::Test
{
protected:
    // The steps build on each other: classes before objects are produced, the file written before
    // it is opened, and the table last, because its initialisation calls InstanceIDFor.
    void SetUp() override
    {
        Object::SetMaxClassID(200);
        RegisterClassesForTest<PlayerSettings, QualitySettings, BuildSettings, TextAsset, ResourceManager, Texture2D,
                               Material, Font, Shader>();
        OneFilePersistence::current = &persistence;
        SetObjectPersistence(&persistence);

        // The built-in resources file, written by the engine's own writer.
        std::vector<Object*> made;
        SerializedFileWriter writer;
        auto add = [&](int classID, int localID)
        {
            Object* object = Object::Produce(classID);
            // Reaches TextAsset and what derives from it, here the shader; the other classes are
            // written with the data they were produced with.
            if (TextAsset* text = dynamic_cast<TextAsset*>(object))
                text->AssignScriptText("Shader \"VertexLit\" {}");
            made.push_back(object);
            writer.AddObject(localID, *object);
        };
        // The local identifiers have to agree with those in the built-in table, since that is how
        // a name finds its object in this file.
        add(Material::kClassID, 10100);
        add(Font::kClassID, 10102);
        add(Texture2D::kClassID, 10103);
        add(Texture2D::kClassID, 10001);
        add(Shader::kClassID, 6);
        add(Material::kClassID, 10300); // "Default-Particle.psd" is registered as a texture
        // One file per test process: CTest runs the tests of this fixture in parallel.
        path = ::testing::TempDir() + "mirel_default_resources_test_" + std::to_string(::getpid());
        ASSERT_TRUE(writer.WriteToFile(path));
        // The originals are destroyed once they are written, so an object found by a test must
        // have been read from the file.
        for (Object* object : made)
            DestroySingleObject(object);
        ASSERT_TRUE(persistence.file.InitializeFromFile(path));

        table.Initialize(&OneFilePersistence::InstanceIDFor);
    }
    void TearDown() override
    {
        // Loaded objects go first, while the persistence they came from is still installed. It is
        // then uninstalled before the fixture's member is destroyed, so no pointer to it stays
        // behind.
        for (Object* object : persistence.loaded)
            DestroySingleObject(object);
        SetObjectPersistence(nullptr);
        OneFilePersistence::current = nullptr;
        std::remove(path.c_str());
    }

    OneFilePersistence persistence;
    BuiltinResourceTable table;
    std::string path;
};

TEST_F(BuiltinResourcesTest, TableIsSortedByNameThenClass)
{
    EXPECT_TRUE(table.IsReady());
    EXPECT_EQ(table.GetResourceFilePath(), "Library/mirel default resources");
    EXPECT_EQ(persistence.paths, std::set<std::string>{"Library/mirel default resources"})
        << "instance IDs are allocated for the built-in resources file";
    EXPECT_EQ(persistence.reads, 0) << "initialisation loads nothing";

    // Classes of this build: 63 shaders, 3 materials, 1 font, 31 textures;
    // meshes, scripts and the GUI skin belong to classes not registered here.
    const std::vector<BuiltinResourceEntry>& entries = table.GetEntries();
    EXPECT_EQ(entries.size(), 63u + 3 + 1 + 31);
    // The order is strict: two entries with the same name must have rising class IDs, so a
    // repeated pair of name and class fails as well.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].classID < entries[i].classID))
            << entries[i - 1].name << " before " << entries[i].name;
    }

    table.Initialize(&OneFilePersistence::InstanceIDFor);
    EXPECT_EQ(table.GetEntries().size(), entries.size()) << "filled once";
}

TEST_F(BuiltinResourcesTest, NameAndClassFindTheirObject)
{
    LogCapture log;
    Material* material = table.GetResource<Material>("Arial.ttf");
    Font* font = table.GetResource<Font>("Arial.ttf");
    Texture2D* texture = table.GetResource<Texture2D>("Arial.ttf");
    // Fatal if one is missing, because the next lines call through all three pointers.
    ASSERT_TRUE(material && font && texture) << "one name, three classes";
    // Each object is traced back to its local identifier, which shows that the class, and not just
    // the name, picked the entry.
    EXPECT_EQ(persistence.localIDs[material->GetInstanceID()], 10100);
    EXPECT_EQ(persistence.localIDs[font->GetInstanceID()], 10102);
    EXPECT_EQ(persistence.localIDs[texture->GetInstanceID()], 10103);
    EXPECT_EQ(material->GetClassIDVirtual(), Material::kClassID);
    EXPECT_TRUE(material->IsPersistent()) << "read from the built-in resources file";

    Shader* shader = table.GetResource<Shader>("Normal-VertexLit.shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetScript(), "Shader \"VertexLit\" {}") << "the object's data came from the file";

    // Taken after the first lookups, so that the repeated font lookup is shown to add no read.
    const int reads = persistence.reads;
    EXPECT_EQ(table.GetResource<Font>("Arial.ttf"), font) << "an object in memory is not read again";
    EXPECT_EQ(persistence.reads, reads);
    EXPECT_TRUE(log.All().empty());
}

TEST_F(BuiltinResourcesTest, UnknownNamesAndClassesGiveNullSilently)
{
    LogCapture log;
    // Soft.psd is registered as a Texture2D. Asking for its base class finds nothing, while the
    // next line finds it with the exact class.
    EXPECT_EQ(table.GetResource(Texture::kClassID, "Soft.psd"), nullptr) << "the key needs the exact class";
    EXPECT_NE(table.GetResource(Texture2D::kClassID, "Soft.psd"), nullptr);
    EXPECT_EQ(table.GetResource(Font::kClassID, "Soft.psd"), nullptr);
    EXPECT_EQ(table.GetResource(Font::kClassID, "No such thing.ttf"), nullptr);
    EXPECT_EQ(table.GetResource(Font::kClassID, "arial.ttf"), nullptr) << "names are compared byte-wise";
    EXPECT_EQ(table.GetResource(Font::kClassID, nullptr), nullptr);
    EXPECT_TRUE(log.All().empty()) << "nothing registered: no message";

    // A table that was never initialised answers null without a message, just like a name it does
    // not know.
    BuiltinResourceTable empty;
    EXPECT_EQ(empty.GetResource(Font::kClassID, "Arial.ttf"), nullptr) << "before initialisation";
    EXPECT_TRUE(log.All().empty());
}

TEST_F(BuiltinResourcesTest, RegisteredObjectMissingOrOfAnotherClassIsReported)
{
    LogCapture log;
    // The table has this name as a texture, but the file holds a material under its identifier
    // 10300, so the read object does not fit and null is returned.
    EXPECT_EQ(table.GetResource<Texture2D>("Default-Particle.psd"), nullptr);
    EXPECT_EQ(table.GetResource<Material>("Default-Particle.mat"), nullptr) << "not in the file";
    const std::vector<CapturedLogMessage> messages = log.Messages();
    // Fatal on a mismatch, because the messages are indexed below. One message per failed lookup
    // is expected, in the order of the lookups.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "The resource Default-Particle.psd could not be loaded from the resource file!");
    EXPECT_EQ(messages[1].message, "The resource Default-Particle.mat could not be loaded from the resource file!");
    EXPECT_EQ(messages[0].mode, kLogModeError);
    // Both failures, the wrong class and the missing object, are reported from the same place.
    for (const CapturedLogMessage& message : messages)
    {
        EXPECT_EQ(message.file, "Runtime/Misc/ResourceManager");
        EXPECT_EQ(message.line, 692);
    }
}

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSettingsClasses(); }
};

// Collects the instance IDs of a range in its order; an empty range gives an empty list. The
// references are not resolved, so the tests can use IDs for which no object exists.
std::vector<int> IDs(ResourceManager::Range range)
{
    std::vector<int> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

TEST_F(ResourceManagerTest, PathsAreMatchedInLowerCase)
{
    Made<ResourceManager> resources;
    // The IDs 12, 8 and 10 are deliberately out of order, so a container that sorted entries by ID
    // would fail below.
    resources->AddResource("ui/logo", PPtr<Object>(12));
    resources->AddResource("ui/logo", PPtr<Object>(8));
    resources->AddResource("ui/logo", PPtr<Object>(10));
    // AddResource keeps the key as given, whereas a lookup turns its path into lower case. The
    // search is therefore for \"sounds/hit\" and misses this entry.
    resources->AddResource("Sounds/Hit", PPtr<Object>(14));
    resources->AddResource("ui", PPtr<Object>(16));

    EXPECT_EQ(IDs(resources->GetPathRange("UI/Logo")), (std::vector<int>{12, 8, 10}))
        << "every object under the path, in container order";
    EXPECT_TRUE(IDs(resources->GetPathRange("Sounds/Hit")).empty()) << "an upper-case key is never found";
    EXPECT_TRUE(IDs(resources->GetPathRange("ui/logo2")).empty());
    // Only the entry stored as \"ui\" is found. A path does not match the entries below it, such
    // as \"ui/logo\".
    EXPECT_EQ(IDs(resources->GetPathRange("UI")), (std::vector<int>{16}));
}

TEST_F(ResourceManagerTest, StoredAsAMapOfPathsAndReferences)
{
    Made<ResourceManager> resources;
    TypeTree tree;
    BuildTypeTree(*resources, tree);
    const TypeTree* element = tree.FindByPath("m_Container.Array.data");
    // Fatal if the path is missing, since the element is dereferenced below. The container is
    // still empty here, so the tree has to describe an element without having one.
    ASSERT_NE(element, nullptr) << tree.DebugString();
    EXPECT_EQ(tree.FindByPath("m_Container")->m_Type, "map");
    EXPECT_EQ(element->m_Type, "pair");
    const std::vector<std::string> pair = {"first:string:0", "second:PPtr<Object>:0"};
    EXPECT_EQ(TypeTreeFields(*element), pair) << tree.DebugString();

    // Added as b, a, b: the a has to move to the front, while the two b entries keep the order 6,
    // 2 in which they came.
    resources->AddResource("b", PPtr<Object>(6));
    resources->AddResource("a", PPtr<Object>(4));
    resources->AddResource("b", PPtr<Object>(2));
    const std::vector<unsigned char> bytes = WriteObjectBytes(*resources);
    // After the count, each element takes 16 bytes: a four-byte length, one letter padded to four,
    // the ID, and four zero bytes that complete the reference. With the count that makes 52 bytes.
    const std::vector<unsigned char> golden = {
        3, 0, 0, 0,                                       // three elements in key order
        1, 0, 0, 0, 'a', 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, //
        1, 0, 0, 0, 'b', 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, //
        1, 0, 0, 0, 'b', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    };
    EXPECT_EQ(bytes, golden);

    Made<ResourceManager> copy;
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(IDs(copy->GetPathRange("b")), (std::vector<int>{6, 2})) << "duplicates kept in order";
    EXPECT_EQ(IDs(copy->GetPathRange("a")), (std::vector<int>{4}));
}

} // namespace
} // namespace Mirel
