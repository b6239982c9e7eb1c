#pragma once

// Two lookups of named assets: the ResourceManager maps resource paths (lower
// case) to the objects stored under them for the scripts' resource loading;
// the BuiltinResourceTable names the objects of the engine's built-in
// resources file by file name and class.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class ResourceManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(ResourceManager, GlobalGameManager, kResourceManagerClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    ResourceManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }

    // Resource references are not followed by the unused-asset collector.
    bool SkipsReferenceCollection() const override { return true; }

    // The objects stored under the path converted to ASCII lower case, in
    // container order.
    Range GetPathRange(const std::string& path) const;

    // Keys are compared byte-wise: a key with upper-case letters is never
    // found by GetPathRange.
    void AddResource(const std::string& path, PPtr<Object> object) { m_Container.emplace(path, object); }
    const Container& GetContainer() const { return m_Container; }

private:
    Container m_Container;
};

ResourceManager& GetResourceManager();

struct BuiltinResourceEntry
{
    const char* name;
    int classID;
    int localIdentifierInFile;
    int instanceID;
};

class BuiltinResourceTable
{
public:
    static constexpr const char* kResourceFilePath = "Library/mirel default resources";

    // Allocates the instance ID of (file, local identifier) without loading
    // anything; the persistent manager's GetInstanceIDForFileAndLocalID.
    typedef int InstanceIDForFileAndLocalIDFunction(const std::string& path, int localIdentifierInFile);

    // Fills the table once; later calls do nothing. Rows whose class is not
    // registered are skipped.
    void Initialize(InstanceIDForFileAndLocalIDFunction* instanceIDFor);
    bool IsReady() const { return m_Ready; }

    // The object registered under exactly this name and class, loaded from
    // the resources file when it is not in memory. An unregistered (name,
    // class) gives null silently; a registered one whose object cannot be
    // loaded or is of another class is reported and gives null.
    Object* GetResource(int classID, const char* name) const;
    template <typename T>
    T* GetResource(const char* name) const
    {
        return static_cast<T*>(GetResource(T::kClassID, name));
    }

    const std::vector<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    const std::string& GetResourceFilePath() const { return m_ResourceFilePath; }

private:
    std::vector<BuiltinResourceEntry> m_Entries;
    std::string m_ResourceFilePath;
    bool m_Ready = false;
};

BuiltinResourceTable& GetBuiltinResourceTable();
// Fills the global table during engine start-up.
void InitializeBuiltinResources(BuiltinResourceTable::InstanceIDForFileAndLocalIDFunction* instanceIDFor);

} // namespace Mirel
