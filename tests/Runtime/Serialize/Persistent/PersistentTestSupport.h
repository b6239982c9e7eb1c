#pragma once

// Classes, fixture files and a fixture for the persistent manager tests.
// Fixture files are written by the engine's own serialized-file writer into a
// temporary folder, which becomes the folder relative path names resolve
// against.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MirelTest
{

using namespace Mirel;

// Every awake the recording classes get, as "name:Awake(mode)" or
// "name:AwakeOnLoadingThread", from any thread.
class AwakeLog
{
public:
    static void Add(const std::string& entry);
    static std::vector<std::string> Entries();
    static void Clear();
};

// An asset with a value, a followed reference and a plain one. Its awake runs
// an optional hook (main thread).
class RefAsset : public NamedObject
{
    MIREL_DECLARE_OBJECT(RefAsset, NamedObject, 170)
    MIREL_DECLARE_TRANSFER()
    RefAsset(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }
    void AwakeObject(int mode) override;
    void AwakeOnLoadingThread() override;

    int m_Value = 0;
    PPtr<Object> m_Ref;
    PPtr<Object> m_Other;

    static std::function<void(RefAsset&, int)> s_AwakeHook;
};

// Stand-ins for the classes the awake queue orders by class ID.
class TestTexture2D : public RefAsset
{
    MIREL_DECLARE_OBJECT(TestTexture2D, RefAsset, 28)
    TestTexture2D(BaseAllocator* allocator, ObjectCreationMode mode)
        : RefAsset(allocator, mode)
    {
    }
};

// A component with a name of its own (components otherwise take their game
// object's name).
class NamedComponent : public Component
{
    MIREL_DECLARE_OBJECT(NamedComponent, Component, 171)
    MIREL_DECLARE_TRANSFER()
    NamedComponent(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }
    const char* GetName() const override { return m_Label.c_str(); }
    void AwakeObject(int mode) override
    {
        Component::AwakeObject(mode);
        AwakeLog::Add(m_Label + ":Awake(" + std::to_string(mode) + ")");
    }
    std::string m_Label;
};

class TestRigidbody : public NamedComponent
{
    MIREL_DECLARE_OBJECT(TestRigidbody, NamedComponent, 54)
    TestRigidbody(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedComponent(allocator, mode)
    {
    }
};

class TestMonoBehaviour : public NamedComponent
{
    MIREL_DECLARE_OBJECT(TestMonoBehaviour, NamedComponent, 114)
    TestMonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedComponent(allocator, mode)
    {
    }
};

// A reference written into a fixture file as (file ID, path ID).
int FileRef(int fileID, int pathID);

// Builds one fixture file from objects made for it (destroyed once written).
// References between its objects are written as references inside the file.
class FixtureFile
{
public:
    ~FixtureFile();
    template <class T>
    T& Add(int localID)
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        m_Objects.push_back({localID, object});
        return *object;
    }
    void AddExternal(const std::string& pathName);
    // Writes into the folder of the test; false when writing failed.
    bool Write(const std::string& path);

private:
    std::vector<std::pair<int, Object*>> m_Objects;
    std::vector<std::string> m_Externals;
};

// Registers the classes, makes a temporary data folder and a persistent
// manager; destroys every object and the manager afterwards.
class PersistentTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathInFolder(const std::string& name) const { return m_Folder + "/" + name; }
    // A file of RefAssets, one per (local ID, value), with the externals.
    void WriteAssets(const std::string& name, const std::vector<std::pair<int, int>>& localIDsAndValues,
                     const std::vector<std::string>& externals = {});

    ScratchFolder m_Scratch;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::string m_Folder;
    std::string m_PreviousFolder;
    LogCapture m_Log;
};

void RegisterPersistentTestClasses();

} // namespace MirelTest
