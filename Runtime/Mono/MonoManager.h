#pragma once

// The script manager: owns the list of script assemblies, loads them once at
// start-up, maps every engine class ID to its managed class and holds the
// engine managed class table.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/EngineManagedClassTable.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/DynamicBitset.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct _MonoClass;
struct _MonoImage;
struct _MonoMethod;
struct _MonoObject;
struct MonoVTable;

namespace Mirel
{

class MonoScript;

// The player's base folder for relative paths: the script assemblies are read
// from its "Managed" folder and stack-trace locations under it count as the
// project's. The player sets it at start-up; the default is the working folder.
void SetPlayerBaseFolder(const std::string& folder);
const std::string& GetPlayerBaseFolder();

// What the script manager needs of features built elsewhere, installed by
// them; a hook that is not installed is skipped.
struct MonoManagerHooks
{
    // Lets the preload manager finish its queue, then stops its thread.
    void (*stopPreloading)() = nullptr;
    // Releases the managed instance of every live script component.
    void (*releaseScriptInstances)() = nullptr;
    // The in-game windows' control-ID list: the native record that its
    // managed IDList wraps, and the word where that list's handle is kept.
    void* (*inGameWindowsIDListRecord)() = nullptr;
    uint32_t* (*inGameWindowsIDListHandle)() = nullptr;
};
void SetMonoManagerHooks(const MonoManagerHooks& hooks);
// The hooks in force, for a feature that installs one of them.
const MonoManagerHooks& GetMonoManagerHooks();

class MonoManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(MonoManager, GlobalGameManager, kMonoManagerClassID)
    MIREL_DECLARE_TRANSFER()

    MonoManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~MonoManager() override;

    // Loads the assemblies.
    void AwakeObject(int mode) override;

    enum AssemblyIndex
    {
        kEngineAssembly = 0, // MirelEngine: every MirelEngine class lookup searches it only
        kEditorAssembly = 1, // never loaded by the player
        kFirstScriptAssembly = 2,
    };
    enum ReloadResult
    {
        kReloadOK = 0,
        kReloadAssemblyFailed = 1,
        kReloadNoEngineAssembly = 2,
    };

    // One bit per assembly name: bit 0 set, bit 1 clear, and bit i from 2 on
    // set when "Managed/<name i>" exists as a regular file.
    DynamicBitset GetAvailableAssemblyMask() const;
    ReloadResult ReloadAssemblies(const DynamicBitset& mask);
    // What the last load gave (kReloadOK before any). A script assembly whose
    // name is unsafe or whose file is missing or not a regular file is
    // reported by the awake, naming it, and makes the result
    // kReloadAssemblyFailed.
    ReloadResult GetLastReloadResult() const { return m_LastReloadResult; }
    // The report of the first assembly that failed, empty when none did.
    const std::string& GetAssemblyFailure() const { return m_AssemblyFailure; }

    _MonoClass* GetClassForClassID(int classID) const;
    MonoVTable* GetVTableForClassID(int classID) const;
    // The class of that name in namespace MirelEngine of the engine assembly;
    // null when there is no engine assembly. A missing class that is not
    // optional is reported.
    _MonoClass* GetEngineClass(const char* name, bool optional = false) const;
    // A method (any parameter count) of a MirelEngine class in any loaded
    // assembly; the first reports when it is missing, the second does not.
    _MonoMethod* GetEngineMethod(const char* className, const char* methodName) const;
    _MonoMethod* FindEngineMethod(const char* className, const char* methodName) const;
    // The first loaded image, in assembly-index order, that has the class.
    _MonoImage* FindClassInAssemblies(const char* namespaceName, const char* name) const;
    _MonoClass* GetScriptClass(const std::string& className, const std::string& namespaceName,
                               const std::string& assemblyName) const;

    int GetAssemblyIndex(_MonoImage* image) const;
    int GetAssemblyIndexByName(const std::string& name) const;
    // "Managed/<name>", relative to the player's base folder.
    std::string GetAssemblyPath(int index) const;
    int GetAssemblyCount() const { return int(m_AssemblyNames.size()); }
    _MonoImage* GetAssemblyImage(int index) const;

    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }
    std::set<PPtr<MonoScript>>& GetScripts() { return m_Scripts; }
    // The script set, ordered by instance ID. Both searches drop the entries
    // of scripts that no longer exist as they pass them; null when none matches.
    void RegisterScript(MonoScript& script);
    MonoScript* FindScriptByClassName(const std::string& className);
    MonoScript* FindScriptByClass(_MonoClass* klass);

    const EngineManagedClassTable& GetCommonClasses() const { return m_CommonClasses; }
    size_t GetClassTableSize() const { return m_ClassIDToClass.size(); }

    // An assembly name read from data may only name a file directly inside
    // "Managed": no path separator, no "..", not empty.
    static bool IsSafeAssemblyName(const std::string& name);

private:
    void LoadAssemblies(const DynamicBitset& mask);
    void BuildClassIDTables(_MonoImage* engineImage);
    void PopulateEngineClassTable();
    void ClearClassTables();

    std::vector<_MonoImage*> m_ScriptImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<_MonoClass*> m_ClassIDToClass;
    std::vector<MonoVTable*> m_ClassIDToVTable;
    EngineManagedClassTable m_CommonClasses;
    std::set<PPtr<MonoScript>> m_Scripts;
    ReloadResult m_LastReloadResult = kReloadOK;
    std::string m_AssemblyFailure;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerIfExists();

// The managed class that stands for an engine class: its own (by name, in
// namespace MirelEngine, derived from MirelEngine.Object) or that of its
// nearest registered base; null when not even class ID 0 has one.
_MonoClass* FindManagedClassForClassID(int classID, _MonoImage* image, _MonoClass* objectClass);

// A method (any parameter count) of the class of that name in namespace
// MirelEngine, else MirelEditor, else MirelEditorInternal, in every loaded
// image; null when none.
_MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);

// Calls a static method; an exception is logged and gives a null result.
_MonoObject* CallStaticMethodWithException(_MonoMethod* method, void** arguments, _MonoObject** exceptionOut);
_MonoObject* CallStaticMethod(_MonoMethod* method, void** arguments);
_MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                    _MonoObject** exceptionOut = nullptr);

// Calls an instance method (with an instance) or a static one (with a class)
// with no argument or one managed argument; returns the method's managed
// result or null.
_MonoObject* InvokeMethodWithOptionalArgument(_MonoClass* klass, _MonoObject* instance, _MonoMethod* method,
                                              _MonoObject* argument, Object* logObject);
_MonoObject* CallInstanceMethodByName(_MonoObject* instance, const char* methodName, _MonoObject* argument,
                                      Object* logObject);

// A managed object of the class, built by its one-parameter constructor with
// the native address; returns a normal (not pinned) strong handle, 0 on failure.
uint32_t CreateObjectWithPointerConstructor(void* nativeAddress, _MonoClass* klass);

} // namespace Mirel
