/*
 * Builds the data that the level-loading tests read and the surroundings they run in. SetUp
 * registers the classes first, because WriteFile produces objects by class ID and WriteMainData
 * takes its class IDs from the manager context. WriteMainData works out a list of objects and
 * hands it to WriteFile, which saves them in the scratch folder; SetClassIDInFile can then patch
 * the bytes of such a file. Probe messages collect in one static list, which SetUp empties so that
 * a test does not see the entries of the one before.
 */
#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace MirelTest
{

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kFollowReferenceFlag);
}
MIREL_IMPLEMENT_TRANSFER(Material)

template <class TransferFunction>
void LevelProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset", kFollowReferenceFlag);
}
MIREL_IMPLEMENT_TRANSFER(LevelProbe)

std::vector<std::pair<std::string, int>>& LevelProbe::Received()
{
    // Shared by all probes and kept apart from them, so an entry can still be read after the probe
    // that caused it is destroyed.
    static std::vector<std::pair<std::string, int>> received;
    return received;
}

namespace
{

// The cast is unchecked; it holds because this handler is registered for LevelProbe's class ID
// alone.
void OnLevelWasLoaded(Object* receiver, int, MessageData& data)
{
    LevelProbe* probe = static_cast<LevelProbe*>(receiver);
    LevelProbe::Received().emplace_back(probe->GetName(), int(data.data));
}

} // namespace

void RegisterLevelTestClasses()
{
    // A false result skips the rest, so the identifiers and the message handler are not set up
    // again when SetUp calls this for a later test.
    if (!RegisterClassesForTest<GameObject, Component, Transform, PlayerSettings, InputManager, TagManager, TimeManager,
                                DelayedCallManager, BuildSettings, NotificationManager, QualitySettings,
                                ResourceManager, RenderSettings, Texture2D, Material, LevelProbe, AssetBundle>(200))
        return;
    GetManagerContext().InitializeClassIDs();
    GameObject::InitializeMessageIdentifiers();
    GameObject::RegisterMessageHandler(LevelProbe::kClassID, kOnLevelWasLoaded, OnLevelWasLoaded, 0);
    GameObject::InitializeMessageHandlers();
    TagManager::RegisterDefaultTagsAndLayers();
}

void LevelTest::SetUp()
{
    RegisterLevelTestClasses();
    LevelProbe::Received().clear();
    SetLevelLoadHooks(LevelLoadHooks());
    ResetLevelState(0);
    ASSERT_FALSE(m_Scratch.Path().empty()) << "a temporary data folder is needed";
    m_Folder = m_Scratch.Path();
    // Must be read before the switch below, or TearDown would have no way back.
    m_PreviousFolder = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder);
    m_Manager.reset(new PathNamePersistentManager(2));
}

void LevelTest::TearDown()
{
    // Objects go first, while the persistent manager still exists.
    DestroyAllObjectsForTest();
    m_Manager.reset();
    ResetLevelState(-1);
    SetCurrentDirectory(m_PreviousFolder);
}

void LevelTest::WriteFile(const std::string& name, const std::vector<std::pair<int, int>>& localIDsAndClasses)
{
    SerializedFileWriter writer;
    std::vector<Object*> made;
    for (const auto& entry : localIDsAndClasses)
    {
        Object* object = Object::Produce(entry.second);
        ASSERT_NE(nullptr, object) << "class " << entry.second << " must be registered";
        object->Reset();
        writer.AddObject(entry.first, *object);
        made.push_back(object);
    }
    ASSERT_TRUE(writer.WriteToFile(m_Folder + "/" + name)) << "the fixture file " << name << " must be written";
    // The objects stay alive until the file is written, since the writer was given references to
    // them.
    for (Object* object : made)
        DestroySingleObject(object);
}

void LevelTest::WriteMainData(const std::vector<std::pair<int, int>>& replacements)
{
    std::vector<std::pair<int, int>> contents;
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        // Slot 0 becomes local ID 1, slot 1 local ID 2 and so on; a slot whose class ID is -1
        // leaves a gap in the numbering.
        if (classID != -1)
            contents.emplace_back(slot + 1, classID);
    }
    // A replacement with a known local ID changes that entry's class, and one with a new local ID
    // is appended. For example {3, -1} drops the manager of slot 2.
    for (const auto& replacement : replacements)
    {
        bool replaced = false;
        for (auto& entry : contents)
        {
            if (entry.first == replacement.first)
            {
                entry.second = replacement.second;
                replaced = true;
            }
        }
        if (!replaced)
            contents.push_back(replacement);
    }
    // Negative class IDs remove the entry.
    std::vector<std::pair<int, int>> kept;
    for (const auto& entry : contents)
    {
        if (entry.second >= 0)
            kept.push_back(entry);
    }
    WriteFile("mainData", kept);
}

void LevelTest::SetClassIDInFile(const std::string& name, int localID, int16_t classID)
{
    const std::string path = m_Folder + "/" + name;
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Header, version text, build target, type-tree flag, identifier width,
    // object count, then one 20-byte record per object: local ID, start,
    // size, type ID, class ID (16 bits), destroyed flag.
    size_t at = SerializedFile::kHeaderSize;
    // Stops on the zero that ends the version text, or at the end of a file that has none.
    while (at < bytes.size() && bytes[at] != 0)
        ++at;
    // Skips that zero and three 4-byte fields, 13 bytes. With a version text of 5 characters the
    // object count lies at kHeaderSize + 18.
    at += 1 + 3 * 4;
    int32_t count = 0;
    ASSERT_LE(at + 4, bytes.size());
    std::memcpy(&count, &bytes[at], 4);
    at += 4;
    // The size check keeps a count larger than the file from leading the reads past its end.
    for (int32_t i = 0; i < count && at + 20 <= bytes.size(); ++i, at += 20)
    {
        int32_t recordID = 0;
        std::memcpy(&recordID, &bytes[at], 4);
        if (recordID != localID)
            continue;
        // Four 4-byte fields precede the class ID, hence offset 16. The type ID at offset 12 keeps
        // its old value.
        std::memcpy(&bytes[at + 16], &classID, 2);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return;
    }
    FAIL() << "the file " << name << " has no object " << localID;
}

void LevelTest::TouchFile(const std::string& name)
{
    ASSERT_TRUE(WriteBytesToFile("", 0, m_Folder + "/" + name));
}

GameObject* LevelTest::NewGameObject(const char* name, GameObject* parent)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr));
    if (parent)
        transform->SetParent(parent->QueryComponent<Transform>(), 0);
    // Activated last, once the transform and its parent are in place.
    gameObject->Activate();
    return gameObject;
}

LevelProbe* LevelTest::AddProbe(GameObject& gameObject)
{
    return static_cast<LevelProbe*>(AddComponent(gameObject, LevelProbe::kClassID, nullptr, nullptr));
}

} // namespace MirelTest
