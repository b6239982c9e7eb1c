#pragma once

// Classes, files and a fixture for the level-loading tests: a temporary data
// folder (the current directory while a test runs), a persistent manager and
// the managers' classes.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// A level manager standing in for the scene's render settings.
class RenderSettings : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(RenderSettings, LevelGameManager, 104)
    RenderSettings(BaseAllocator* allocator, ObjectCreationMode mode)
        : LevelGameManager(allocator, mode)
    {
    }
};

class Texture2D : public NamedObject
{
    MIREL_DECLARE_OBJECT(Texture2D, NamedObject, 28)
    Texture2D(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
};

// An asset with one followed reference.
class Material : public NamedObject
{
    MIREL_DECLARE_OBJECT(Material, NamedObject, 21)
    MIREL_DECLARE_TRANSFER()
    Material(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
    PPtr<Object> m_Texture;
};

// A component that references an asset and records "OnLevelWasLoaded".
class LevelProbe : public Component
{
    MIREL_DECLARE_OBJECT(LevelProbe, Component, 181)
    MIREL_DECLARE_TRANSFER()
    LevelProbe(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    PPtr<Object> m_Asset;
    static std::vector<std::pair<std::string, int>>& Received();
};

void RegisterLevelTestClasses();

class LevelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of default objects, one per (local ID, class ID).
    void WriteFile(const std::string& name, const std::vector<std::pair<int, int>>& localIDsAndClasses);
    // A "mainData" holding every registered global manager at local ID slot + 1.
    void WriteMainData(const std::vector<std::pair<int, int>>& replacements = {});
    // Rewrites the class ID that the file's object table gives the object,
    // as a damaged file would hold it.
    void SetClassIDInFile(const std::string& name, int localID, int16_t classID);
    // An empty file that exists (its contents are not read).
    void TouchFile(const std::string& name);
    // An active game object with a Transform, below the parent when given.
    GameObject* NewGameObject(const char* name, GameObject* parent = nullptr);
    LevelProbe* AddProbe(GameObject& gameObject);
    static bool Alive(int instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }

    ScratchFolder m_Scratch;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::string m_Folder;
    std::string m_PreviousFolder;
    LogCapture m_Log;
};

} // namespace MirelTest
