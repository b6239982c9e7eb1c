/*
 * Supplies the awake log, the fixture-file writer and the per-test setup that the persistent
 * manager tests share. A test fills a FixtureFile with objects, and its Write installs a small
 * reference converter as the global object persistence while the engine's writer runs, so
 * references come out with the file and path IDs the test asked for. When objects are loaded,
 * RefAsset adds its awakes to a log guarded by a mutex, since entries may come from several
 * threads.
 */
#include "PersistentTestSupport.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"

#include <cstdlib>

namespace MirelTest
{

template <class TransferFunction>
void RefAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref", kFollowReferenceFlag);
    transfer.Transfer(m_Other, "m_Other");
}
MIREL_IMPLEMENT_TRANSFER(RefAsset)

template <class TransferFunction>
void NamedComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Label, "m_Label");
}
MIREL_IMPLEMENT_TRANSFER(NamedComponent)

namespace
{

std::mutex gAwakeLogLock;
std::vector<std::string> gAwakeLog;

// Path IDs must stay below this, or they spill into the file ID: FileRef(1, 100000) would be split
// into file 2, path 0.
constexpr int kFileRefScale = 100000;

// Converts the encoded references of fixture objects while they are written;
// a reference to an object of the same fixture file becomes a local one.
class FixtureReferences : public ObjectPersistence
{
public:
    explicit FixtureReferences(const std::vector<std::pair<int, Object*>>& objects)
        : m_Objects(objects)
    {
    }
    Object* ReadAndActivateObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool CanLoadObject(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    int ResolveFileAndPathID(int fileID, int pathID) override { return 0; }
    // The ID of one of the fixture's own objects becomes file ID 0 with its local ID. Anything
    // else is split as a FileRef value: 700003 gives file 7, path 3, and 0 gives the null pair 0,
    // 0.
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        for (const auto& entry : m_Objects)
        {
            if (instanceID != 0 && entry.second->GetInstanceID() == instanceID)
            {
                fileID = 0;
                pathID = entry.first;
                return;
            }
        }
        fileID = instanceID / kFileRefScale;
        pathID = instanceID % kFileRefScale;
    }

private:
    // Held by reference, so the list has to outlive the converter.
    const std::vector<std::pair<int, Object*>>& m_Objects;
};

} // namespace

std::function<void(RefAsset&, int)> RefAsset::s_AwakeHook;

void AwakeLog::Add(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(gAwakeLogLock);
    gAwakeLog.push_back(entry);
}

std::vector<std::string> AwakeLog::Entries()
{
    std::lock_guard<std::mutex> lock(gAwakeLogLock);
    return gAwakeLog;
}

void AwakeLog::Clear()
{
    std::lock_guard<std::mutex> lock(gAwakeLogLock);
    gAwakeLog.clear();
}

void RefAsset::AwakeObject(int mode)
{
    NamedObject::AwakeObject(mode);
    // Logged before the hook runs, so entries the hook adds come after this one.
    AwakeLog::Add(m_Name + ":Awake(" + std::to_string(mode) + ")");
    if (s_AwakeHook)
        s_AwakeHook(*this, mode);
}

void RefAsset::AwakeOnLoadingThread()
{
    AwakeLog::Add(m_Name + ":AwakeOnLoadingThread");
}

int FileRef(int fileID, int pathID)
{
    return fileID * kFileRefScale + pathID;
}

FixtureFile::~FixtureFile()
{
    for (auto& entry : m_Objects)
        DestroySingleObject(entry.second);
}

// The order of the calls sets the file IDs: the first path added is file ID 1, the second 2.
void FixtureFile::AddExternal(const std::string& pathName)
{
    m_Externals.push_back(pathName);
}

bool FixtureFile::Write(const std::string& path)
{
    SerializedFileWriter writer(kConvertFileIDs);
    for (auto& entry : m_Objects)
        writer.AddObject(entry.first, *entry.second);
    for (const std::string& pathName : m_Externals)
    {
        ExternalReference reference;
        reference.pathName = pathName;
        writer.AddExternalReference(reference);
    }
    FixtureReferences references(m_Objects);
    ObjectPersistence* previous = GetObjectPersistence();
    SetObjectPersistence(&references);
    const bool written = writer.WriteToFile(path);
    // The converter is a local object, so the global pointer must be put back before it goes out
    // of scope, whether or not writing succeeded.
    SetObjectPersistence(previous);
    return written;
}

void RegisterPersistentTestClasses()
{
    if (!RegisterClassesForTest<GameObject, Component, Transform, RefAsset, NamedComponent, TestTexture2D,
                                TestRigidbody, TestMonoBehaviour>(200))
        return;
}

void PersistentTest::SetUp()
{
    RegisterPersistentTestClasses();
    AwakeLog::Clear();
    RefAsset::s_AwakeHook = nullptr;
    ASSERT_FALSE(m_Scratch.Path().empty()) << "a temporary data folder is needed";
    m_Folder = m_Scratch.Path();
    m_PreviousFolder = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder);
    m_Manager.reset(new PathNamePersistentManager(2));
}

void PersistentTest::TearDown()
{
    RefAsset::s_AwakeHook = nullptr;
    // Objects go while the manager still exists, because destroying a persistent object also
    // updates its file entry there.
    DestroyAllObjectsForTest();
    m_Manager.reset();
    SetCurrentDirectory(m_PreviousFolder);
}

void PersistentTest::WriteAssets(const std::string& name, const std::vector<std::pair<int, int>>& localIDsAndValues,
                                 const std::vector<std::string>& externals)
{
    FixtureFile file;
    for (auto& entry : localIDsAndValues)
    {
        RefAsset& asset = file.Add<RefAsset>(entry.first);
        asset.m_Value = entry.second;
        // Gives names such as "b.assets#2", by which the tests recognise an object in the awake
        // log.
        asset.SetName((name + "#" + std::to_string(entry.first)).c_str());
    }
    for (const std::string& external : externals)
        file.AddExternal(external);
    // A failed assertion leaves only this helper; the calling test goes on without the file.
    ASSERT_TRUE(file.Write(PathInFolder(name))) << "the fixture file " << name << " must be written";
}

} // namespace MirelTest
