#pragma once

// The one owner of all open serialized files. Objects in memory are named by
// instance IDs, objects on disk by a file and a local identifier inside it;
// the manager keeps the two in step: it numbers every path name it hears of
// with a file index (fixed for the process), opens the file of an index on
// first use, maps (file index, local identifier) pairs to positive instance
// IDs and back, converts the file IDs inside references while an object is
// read, reads objects on demand on the main thread and on a loading thread,
// and hands objects read on a loading thread over to the main thread.
//
// Lock order: the main mutex, then the integration mutex, then the object
// map's lock. Reading an object runs entirely inside the main mutex, so the
// conversions called from the reference transfer need no lock of their own.

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadWakeup.h"
#include "Runtime/Utilities/ListNode.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirel
{

class Object;

// An object read on a loading thread, waiting for the main thread to register
// and awake it. Queued before its object is read; completed once the read and
// the loading-thread awake are done.
struct ActivationEntry
{
    explicit ActivationEntry(int id)
        : instanceID(id)
        , node(this)
    {
    }

    int instanceID;
    // Carried with the entry; nothing reads it.
    int options = 0;
    // Where the object was read from, for the reports of its repair and
    // awake (set with the object).
    std::string pathName;
    int localIdentifier = 0;
    Object* object = nullptr;
    bool typeChanged = false;
    bool completed = false;
    ListNode<ActivationEntry> node;
};

class PersistentManager : public ObjectPersistence
{
public:
    // Installs itself as the engine's persistent manager (GetPersistentManager
    // and the object map's persistence).
    explicit PersistentManager(int cachedBlockLimit);
    // Closes every file; objects still waiting for integration are deleted.
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- file indices (by the concrete manager) ---
    virtual int InsertExternalReference(const ExternalReference& reference, bool create) = 0;
    // The index of the path name; with create a new one when unknown, else -1.
    virtual int InsertPathName(const std::string& pathName, bool create) = 0;
    virtual std::string IndexToPathName(int index) = 0;
    virtual ExternalReference IndexToExternalReference(int index) = 0;

    // For callers that bracket several calls with the main mutex.
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // --- files (the callers hold the main mutex or run at start-up) ---
    // The file of the index, opened on first use; null when it cannot be opened.
    SerializedFile* GetSerializedFileForIndex(int index);
    SerializedFile* GetSerializedFileForPath(const std::string& pathName);
    // A file held in the caller's memory blocks (which must outlive it until
    // UnloadStream). Replaces any file open under the path name.
    bool LoadFileFromMemory(const std::string& pathName, unsigned char* const* blocks, size_t baseOffset,
                            size_t length);
    bool IsStreamLoaded(const std::string& pathName);
    bool IsFileOpen(const std::string& pathName);
    void UnloadStream(const std::string& pathName);
    // Closes every file that is neither in memory nor flagged keep-loaded.
    void UnloadUnusedStreams();
    // A non-empty real path is kept only when the path name has none yet; an
    // empty one removes the mapping. Path names compare without case.
    void SetPathMapping(const std::string& pathName, const std::string& realPath);
    std::string RealPathOf(const std::string& pathName);

    // --- objects on the main thread ---
    Object* ReadAndActivateObject(int instanceID) override;
    bool ReloadFromDisk(Object* object);
    // Mode 0 forgets the object's file entry; modes 1 and 2 also mark it
    // destroyed in its file so that it cannot be read again.
    void MakeObjectUnpersistent(int instanceID, int destroyMode) override;
    bool CanLoadObject(int instanceID) override;
    std::string PathNameOfInstanceID(int instanceID);
    int GetInstanceIDForFileAndLocalID(const std::string& pathName, int localIdentifier);
    // -1 when the file does not open or has no such object.
    int ClassIDOfFileObject(const std::string& pathName, int localIdentifier);
    void SkipLowInstanceIDs();

    // --- reference conversion for the file on top of the active-file stack ---
    int ResolveFileAndPathID(int fileID, int pathID) override;
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override;
    // Code that reads or writes the references of one file brackets that
    // work with these (the main mutex held).
    void PushActiveFile(int fileIndex) { m_ActiveFileStack.push_back(fileIndex); }
    void PopActiveFile() { m_ActiveFileStack.pop_back(); }

    // --- loading thread ---
    Object* ReadObjectThreaded(int instanceID) override;
    // Reads objects of one file without registering them. With count -1 every
    // loadable object of the file. instanceIDs receives one ID per object.
    // With preallocate the objects get the IDs highest + 2 + 2 x local
    // identifier and are not persistent. 0 on success, 1 when the file does
    // not open.
    int LoadFileObjects(const std::string& pathName, const int* localIdentifiers, int count,
                        std::vector<int>& instanceIDs, bool preallocate);
    // Reads the given objects that are neither loaded nor queued.
    void PreloadObjects(const int* instanceIDs, int count);
    // Lets the main thread integrate and waits (in pauses of at most 0.1
    // seconds, each ended early by an integration) until the activation
    // queue is empty. Called without the main mutex.
    void WaitUntilIntegrated();

    // --- the activation queue (integration mutex) ---
    ActivationEntry* EnqueueForActivation(int instanceID);
    Object* FindInActivationQueue(int instanceID);
    bool IsBeingLoadedThreaded(int instanceID);
    bool HasQueuedObjects();
    bool IsIntegrationAllowed();
    // The main thread's pause while a loading thread works: at most `seconds`,
    // ended early when there may be something for the main thread to do (a
    // read completed, integration allowed, or SignalIntegrationWork).
    void WaitForIntegrationWork(double seconds);
    // Ends the main thread's pause in WaitForIntegrationWork (the preload
    // thread calls it when an operation finished or needs the main thread).
    void SignalIntegrationWork() { m_IntegrationWork.Signal(); }
    // Sets to 0 every ID that is queued or whose object is in memory.
    void DropLoadedIDs(int* instanceIDs, int count);
    void ThreadedAwake(ActivationEntry* entry, int options, bool typeChanged);

    // --- main thread: integration ---
    // The queued object of the ID, registered and awoken; null when it is
    // not queued or its read has not completed (reported).
    Object* ActivateFromQueue(int instanceID);
    // Registers every completed queued object and awakes them in class order,
    // each class group by ascending instance ID.
    void IntegrateThreadedObjects();
    // Integrates queued objects in order for about budget seconds (at least
    // one), only while a loading thread waits for it, never blocking.
    void IntegrateThreadedObjectsTimed(float budgetSeconds);

    Remapper& GetRemapper() { return *m_Remapper; }

protected:
    // Adds the slot and tables of a new file index.
    void AddFileSlot();

private:
    struct FileSlot
    {
        std::unique_ptr<SerializedFile> file;
        int highestLocalID = 0;
    };
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void RegisterExternals(int fileIndex);
    void CloseFile(int fileIndex);
    // Reads one object unregistered into the entry.
    void ReadIntoEntry(SerializedFile& file, int localIdentifier, ActivationEntry* entry, bool persistent,
                       bool& typeChanged);
    // Integration mutex held.
    ActivationEntry* FindEntry(int instanceID);
    void FreeEntry(ActivationEntry* entry);
    // Integration mutex held once by the caller; it is released here.
    void IntegrateOne(ActivationEntry* entry);

    std::vector<FileSlot> m_Files;
    std::vector<std::map<int, int>> m_GlobalToLocal;
    std::vector<std::map<int, int>> m_LocalToGlobal;
    std::unique_ptr<Remapper> m_Remapper;
    std::map<std::string, std::string, CaseInsensitiveLess> m_PathMapping;
    int m_CachedBlockLimit;
    std::deque<int> m_ActiveFileStack;
    std::set<std::string> m_MemoryFilePaths;

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryFileMutex;

    MemoryPool m_QueuePool;
    bool m_IntegrationAllowed;
    List<ActivationEntry> m_ActivationQueue;
    std::set<int> m_LoadingSet;
    // Wake the loading thread in WaitUntilIntegrated after an integration,
    // and the main thread in WaitForIntegrationWork.
    ThreadWakeup m_Integrated;
    ThreadWakeup m_IntegrationWork;
};

// The engine's persistent manager; GetPersistentManagerPtr is null before
// one exists.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();

} // namespace Mirel
