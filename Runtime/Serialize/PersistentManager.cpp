/*
 * Connects instance IDs with objects stored in serialized files. m_Remapper ties an instance ID to
 * a file index and a local ID; the index leads to the file slot and to two maps between the file's
 * own external numbers and global indices. Files are opened on first use by
 * GetSerializedFileForIndex, and RegisterExternals fills the maps. During a read the file is on
 * the active file stack, against whose top ResolveFileAndPathID and MakeFileAndPathID interpret
 * file numbers. Where m_Mutex is held together with the integration or memory-file mutex, m_Mutex
 * is taken first.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

namespace Mirel
{

namespace
{

PersistentManager* gPersistentManager = nullptr;

// The built-in resources file skips the engine-version check and gives its
// objects every object flag.
constexpr const char* kBuiltinResourcesPathName = "library/mirel default resources";
constexpr int kMemoryFileOptions = 0x100;

// An external reference names a file of the data folder by a path relative to
// it. An absolute path or a ".." step would let a damaged or hostile file
// open any file on the machine, so those are refused.
bool IsPathInsideDataFolder(const std::string& pathName)
{
    if (!pathName.empty() && pathName[0] == '/')
        return false;
    // Compares whole steps between slashes: "a/../b" is refused at its second step, while "a..b"
    // is a single step and passes.
    size_t start = 0;
    while (start <= pathName.size())
    {
        size_t end = pathName.find('/', start);
        if (end == std::string::npos)
            end = pathName.size();
        if (pathName.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

PersistentManager& GetPersistentManager()
{
    // Needs a living manager; GetPersistentManagerPtr is the one that may return null.
    return *gPersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return StrICmp(a, b) < 0;
}

PersistentManager::PersistentManager(int cachedBlockLimit)
    : m_Remapper(new Remapper())
    , m_CachedBlockLimit(cachedBlockLimit)
    , m_QueuePool(unsigned(sizeof(ActivationEntry)), 16384)
    , m_IntegrationAllowed(false)
{
    // The newest manager becomes the global one and the one objects use for persistence.
    gPersistentManager = this;
    SetObjectPersistence(this);
}

PersistentManager::~PersistentManager()
{
    MutexLock lock(m_Mutex);
    for (FileSlot& slot : m_Files)
        slot.file.reset();
    m_Remapper.reset();
    {
        // Objects that never reached the main thread are not registered
        // anywhere: nobody else can free them.
        MutexLock integration(m_IntegrationMutex);
        while (!m_ActivationQueue.empty())
        {
            ActivationEntry* entry = m_ActivationQueue.front().GetData();
            // Read out first, since the entry is gone after FreeEntry.
            Object* object = entry->object;
            FreeEntry(entry);
            Object::DeleteWithAllocator(object);
        }
    }
    // Cleared only if they still point here, so that a manager created later keeps its
    // registration.
    if (gPersistentManager == this)
        gPersistentManager = nullptr;
    if (GetObjectPersistence() == this)
        SetObjectPersistence(nullptr);
}

void PersistentManager::AddFileSlot()
{
    // The three tables grow together, which keeps a file index valid in all of them.
    m_Files.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// --- files ---

SerializedFile* PersistentManager::GetSerializedFileForIndex(int index)
{
    if (index < 0 || size_t(index) >= m_Files.size())
        return nullptr;
    FileSlot& slot = m_Files[index];
    if (slot.file)
        return slot.file.get();

    // Any failure from here on returns null and leaves the slot empty, so the next request tries
    // to open the file again.
    const std::string pathName = IndexToPathName(index);
    if (pathName.empty())
        return nullptr;
    const std::string realPath = RealPathOf(pathName);
    if (!IsFileCreated(realPath))
        return nullptr;
    const unsigned options = StrICmp(pathName, kBuiltinResourcesPathName) == 0 ? kBuiltinResourcesFile : 0;

    static const char* const kImageSuffixes[kResourceImageGroupCount] = {"gpuResourceImage", "resourceImage",
                                                                         "streamingResourceImage"};
    std::unique_ptr<ResourceImage> images[kResourceImageGroupCount];
    for (int i = 0; i < kResourceImageGroupCount; ++i)
    {
        // For a data file "level0" this looks for "level0.resourceImage" and its two siblings. A
        // missing image is no error; its entry stays null.
        const std::string imagePath = realPath + "." + kImageSuffixes[i];
        if (!IsFileCreated(imagePath))
            continue;
        images[i].reset(new ResourceImage());
        // An image that cannot be read is left out rather than kept half-read.
        if (!images[i]->Load(imagePath, i == kStreamingResourceImage))
            images[i].reset();
    }

    std::unique_ptr<SerializedFile> file(new SerializedFile());
    // The file owns its images from here on, so a failed open frees them too.
    if (!file->InitializeFromFile(realPath, images, SerializedFile::kFileBlockSize, size_t(m_CachedBlockLimit),
                                  options))
        return nullptr;
    file->SetPathName(pathName);
    // Stored before RegisterExternals, which reads the file from its slot.
    slot.file = std::move(file);
    // Registering may add file slots: the slot reference is stale afterwards.
    RegisterExternals(index);
    return m_Files[index].file.get();
}

SerializedFile* PersistentManager::GetSerializedFileForPath(const std::string& pathName)
{
    // Enters the path name if it is new, so even asking for a missing file gives it an index.
    return GetSerializedFileForIndex(InsertPathName(pathName, true));
}

void PersistentManager::RegisterExternals(int fileIndex)
{
    FileSlot& slot = m_Files[fileIndex];
    // Only ever raised, and CloseFile leaves it alone: a file reopened with a lower highest ID
    // keeps the earlier value.
    slot.highestLocalID = std::max(slot.highestLocalID, slot.file->GetHighestLocalID());
    // Copied: inserting a path name may add file slots.
    const std::vector<ExternalReference> externals = slot.file->GetExternals();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const std::string& external = externals[i].pathName;
        // A mapped name (the built-in resources) is the engine's own choice.
        if (m_PathMapping.find(external) == m_PathMapping.end() && !IsPathInsideDataFolder(external))
        {
            // Left out of the tables: references through it read as null.
            ErrorString(Format("The serialized file '%s' refers to the file '%s' outside the data folder; its "
                               "references through it are ignored",
                               IndexToPathName(fileIndex).c_str(), external.c_str()));
            continue;
        }
        const int global = InsertExternalReference(externals[i], true);
        // Numbers start at 1 because 0 means the file itself. A refused external still uses up its
        // number: with A, a refused B and C, A gets 1, C gets 3, and 2 has no entry.
        const int local = int(i) + 1;
        m_GlobalToLocal[fileIndex][global] = local;
        m_LocalToGlobal[fileIndex][local] = global;
    }
    // Set after the loop, so a file listed among its own externals is still written as 0.
    m_GlobalToLocal[fileIndex][fileIndex] = 0;
    m_LocalToGlobal[fileIndex][0] = fileIndex;
}

void PersistentManager::CloseFile(int fileIndex)
{
    // The slot, its index and the remapper's entries stay. Existing instance IDs keep their file
    // and local ID, and a later request may open the file again through its path.
    m_Files[fileIndex].file.reset();
    m_GlobalToLocal[fileIndex].clear();
    m_LocalToGlobal[fileIndex].clear();
}

bool PersistentManager::LoadFileFromMemory(const std::string& pathName, unsigned char* const* blocks, size_t baseOffset,
                                           size_t length)
{
    MutexLock lock(m_Mutex);
    const int index = InsertPathName(pathName, true);
    if (index < 0)
        return false;
    // The file open under this name so far is closed, not dropped.
    CloseFile(index);
    {
        MutexLock memoryLock(m_MemoryFileMutex);
        // Removed before the new blocks are read, so a failed load does not leave the closed
        // stream reported as loaded.
        m_MemoryFilePaths.erase(pathName);
    }
    std::unique_ptr<SerializedFile> file(new SerializedFile());
    if (!file->InitializeFromMemory(RealPathOf(pathName), blocks, length, baseOffset, kMemoryFileOptions))
        return false;
    file->SetPathName(pathName);
    m_Files[index].file = std::move(file);
    RegisterExternals(index);
    MutexLock memoryLock(m_MemoryFileMutex);
    // Entered last, once the file is in its slot and its externals are registered.
    m_MemoryFilePaths.insert(pathName);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& pathName)
{
    // Takes only this mutex, so the question does not wait for a load that holds m_Mutex.
    MutexLock memoryLock(m_MemoryFileMutex);
    return m_MemoryFilePaths.count(pathName) != 0;
}

bool PersistentManager::IsFileOpen(const std::string& pathName)
{
    // A mere question must not create an index, hence false.
    const int index = InsertPathName(pathName, false);
    return index >= 0 && size_t(index) < m_Files.size() && m_Files[index].file != nullptr;
}

void PersistentManager::UnloadStream(const std::string& pathName)
{
    MutexLock lock(m_Mutex);
    const int index = InsertPathName(pathName, false);
    if (index < 0 || size_t(index) >= m_Files.size() || !m_Files[index].file)
        return;
    CloseFile(index);
    MutexLock memoryLock(m_MemoryFileMutex);
    m_MemoryFilePaths.erase(pathName);
}

void PersistentManager::UnloadUnusedStreams()
{
    MutexLock lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file.get();
        if (!file)
            continue;
        // Reopening goes to the path on disk, not to the caller's blocks, so a closed memory file
        // would not come back on demand.
        if (file->IsMemoryFile() || file->IsKeepLoaded())
        {
            ++kept;
            continue;
        }
        CloseFile(int(i));
        ++closed;
    }
    PrintConsoleLevel5(
        "Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: "
        "%d)\n",
        closed, kept, 0);
}

void PersistentManager::SetPathMapping(const std::string& pathName, const std::string& realPath)
{
    // An empty real path removes the mapping. emplace leaves an existing mapping as it is, so
    // replacing one means removing it first.
    if (realPath.empty())
        m_PathMapping.erase(pathName);
    else
        m_PathMapping.emplace(pathName, realPath);
}

std::string PersistentManager::RealPathOf(const std::string& pathName)
{
    auto found = m_PathMapping.find(pathName);
    if (found != m_PathMapping.end())
        return found->second;
    return PathToAbsolutePath(pathName);
}

// --- objects on the main thread ---

Object* PersistentManager::ReadAndActivateObject(int instanceID)
{
    MutexLock lock(m_Mutex);
    bool queued;
    {
        MutexLock integration(m_IntegrationMutex);
        // Tells whether the object is already waiting in the activation queue. If so it is
        // activated from there; reading it again would make a second object for the same ID.
        queued = FindEntry(instanceID) != nullptr;
    }
    if (queued)
        return ActivateFromQueue(instanceID);

    SerializedObjectIdentifier identifier;
    if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex);
    if (!file)
        return nullptr;

    Object* object = nullptr;
    // References in the object's data are relative to its file, so the file has to be on top of
    // the stack for as long as the read lasts.
    PushActiveFile(identifier.fileIndex);
    file->ReadObject(identifier.localIdentifier, instanceID, kCreateObjectDefault, true, nullptr, object);
    PopActiveFile();
    // object stays null if the read produced nothing. Otherwise consistency is checked before the
    // object awakes, and the scope ties messages from both steps to the file and local ID.
    if (object)
    {
        const LogDataObjectScope named(file->GetPathName(), identifier.localIdentifier);
        object->CheckConsistency();
        object->AwakeObject(kDidLoadFromDisk);
    }
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (!object)
        return false;
    MutexLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->FindFileAndLocalID(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex);
    if (!file)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveFile(identifier.fileIndex);
    // The existing object and its own instance ID are passed in, where ReadAndActivateObject
    // starts from null.
    file->ReadObject(identifier.localIdentifier, object->GetInstanceID(), kCreateObjectDefault, true, nullptr, object);
    PopActiveFile();
    const LogDataObjectScope named(file->GetPathName(), identifier.localIdentifier);
    object->AwakeObject(kDidLoadFromDisk);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int destroyMode)
{
    Object* object = Object::LookupInstanceID(instanceID);
    // A loaded object that is not persistent has no link to cut. An ID without a loaded object
    // goes on, as its mapping still has to be removed.
    if (object && !object->IsPersistent())
        return;

    MutexLock lock(m_Mutex);
    // These two modes also mark the object as destroyed in its file, opening the file if needed.
    // This has to come before Remove, which deletes the mapping the lookup depends on.
    if (destroyMode == 1 || destroyMode == 2)
    {
        SerializedObjectIdentifier identifier;
        if (m_Remapper->FindFileAndLocalID(instanceID, identifier))
        {
            if (SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex))
                file->MarkObjectDestroyed(identifier.localIdentifier);
        }
    }
    m_Remapper->Remove(instanceID);
    if (object)
        Object::SetIsPersistent(object, false);
}

bool PersistentManager::CanLoadObject(int instanceID)
{
    MutexLock lock(m_Mutex);
    // An object already being loaded counts as loadable without a look at its file.
    if (IsBeingLoadedThreaded(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex);
    if (!file || !file->IsAvailable(identifier.localIdentifier))
        return false;
    const RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifier));
    // The class must be known, not abstract and have a factory; otherwise no object of it could be
    // created.
    return rtti && !rtti->isAbstract && rtti->factory;
}

std::string PersistentManager::PathNameOfInstanceID(int instanceID)
{
    MutexLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
        return std::string();
    return IndexToPathName(identifier.fileIndex);
}

int PersistentManager::GetInstanceIDForFileAndLocalID(const std::string& pathName, int localIdentifier)
{
    MutexLock lock(m_Mutex);
    const int index = InsertPathName(pathName, true);
    // Neither the file nor the object has to exist: the path gets an index and the pair an
    // instance ID on first request.
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(index, localIdentifier));
}

int PersistentManager::ClassIDOfFileObject(const std::string& pathName, int localIdentifier)
{
    MutexLock lock(m_Mutex);
    SerializedFile* file = GetSerializedFileForPath(pathName);
    // A file that cannot be opened and a local ID it does not offer both give -1.
    if (!file || !file->IsAvailable(localIdentifier))
        return -1;
    return file->GetClassID(localIdentifier);
}

void PersistentManager::SkipLowInstanceIDs()
{
    // Sets a floor and never lowers the counter: a highest ID of 250 becomes 10000, while 12000
    // stays.
    if (m_Remapper->GetHighestInstanceID() < 10000)
        m_Remapper->SetHighestInstanceID(10000);
    Object::SkipLowRuntimeInstanceIDs();
}

// --- reference conversion ---

int PersistentManager::ResolveFileAndPathID(int fileID, int pathID)
{
    // Path ID 0 is the null reference. Without an active file the file ID has nothing to refer to,
    // so the result is null too.
    if (pathID == 0 || m_ActiveFileStack.empty())
        return 0;
    const int top = m_ActiveFileStack.back();
    int global = top;
    // With file 4 active and its table holding 1 for file 7, file ID 1 with path ID 20 means
    // object 20 of file 7, and file ID 0 means object 20 of file 4.
    if (fileID != 0)
    {
        const std::map<int, int>& table = m_LocalToGlobal[top];
        auto found = table.find(fileID);
        // Unknown numbers read as null, including those of externals that RegisterExternals
        // refused.
        if (found == table.end())
            return 0;
        global = found->second;
    }
    // Creates the instance ID if needed but loads nothing, so a reference can be resolved before
    // its object is read.
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(global, pathID));
}

void PersistentManager::MakeFileAndPathID(int instanceID, int& fileID, int& pathID)
{
    // Zeroed first, so that each early return below leaves a null reference.
    fileID = 0;
    pathID = 0;
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ActiveFileStack.empty() || !m_Remapper->FindFileAndLocalID(instanceID, identifier))
        return;
    const int top = m_ActiveFileStack.back();
    std::map<int, int>& globalToLocal = m_GlobalToLocal[top];
    auto found = globalToLocal.find(identifier.fileIndex);
    int local;
    if (found != globalToLocal.end())
    {
        local = found->second;
    }
    else
    {
        // The file gains an external reference to the object's file.
        if (SerializedFile* file = m_Files[top].file.get())
        {
            file->AddExternalReference(IndexToExternalReference(identifier.fileIndex));
            // Externals count from 1, so the size after appending is the number of the new one: a
            // file with two externals gives the third number 3.
            local = int(file->GetExternals().size());
        }
        else
        {
            const std::map<int, int>& localToGlobal = m_LocalToGlobal[top];
            // Without an open file the number after the highest used one is taken: an empty table
            // gives 1, and one holding 0, 1 and 2 gives 3.
            local = localToGlobal.empty() ? 1 : std::max(1, localToGlobal.rbegin()->first + 1);
        }
        // Recorded in both directions, so later references to the same file reuse the number and
        // ResolveFileAndPathID can turn it back.
        globalToLocal[identifier.fileIndex] = local;
        m_LocalToGlobal[top][local] = identifier.fileIndex;
    }
    fileID = local;
    pathID = identifier.localIdentifier;
}

} // namespace Mirel
