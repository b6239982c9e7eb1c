#pragma once

// A script: the engine-side record of one managed class that script
// components run. It resolves its class once the assemblies are loaded,
// classifies it and caches every method the engine calls by fixed meaning or
// by engine message, each checked against the signature it is called with.

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct _MonoClass;
struct _MonoMethod;

namespace Mirel
{

// Fixed slots of the script method cache; slot kFirstMessageSlot + j holds
// the method for engine message j.
enum ScriptMethodSlot
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kStart = 4, // left empty when Start is a coroutine
    kMain = 5,  // left empty when Main is a coroutine
    kRenderObject = 6,
    kOnEnable = 7,
    kOnDisable = 8,
    kOnDisableINTERNAL = 9,
    kCoroutineStart = 10, // Start, a coroutine or not
    kCoroutineMain = 11,  // Main, a coroutine or not
    kRenderImageFilter = 12,
    kDrawGizmos = 13,
    kGUI = 14,
    kValidateProperties = 15,
    kSerializeNetView = 16,
    kNetworkInstantiate = 17,
    kOnDestroy = 18,
    kFirstMessageSlot = 19,
};

// What a script's class is good for.
enum ScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeClassNotDerived = 2,
    kScriptTypeEditorScriptableObjectDerived = 3,
    kScriptTypeClassIsMissing = 4,
    kScriptTypeClassIsAbstract = 5,
};

typedef std::vector<_MonoMethod*> ScriptMethodCache;
typedef std::vector<void*> ScriptCodeAddresses;
// Instance methods by name; a derived class's method hides a base's.
typedef std::map<std::string, _MonoMethod*, std::less<>> ScriptMethodMap;

// A text asset by kind, but the player's scripts carry no source text: their
// stored form is the named object's followed by the script's own fields.
class MonoScript : public TextAsset
{
    MIREL_DECLARE_OBJECT(MonoScript, TextAsset, kMonoScriptClassID)
    MIREL_DECLARE_TRANSFER()

    MonoScript(BaseAllocator* allocator, ObjectCreationMode mode);
    // Releases the instances of the components that use the script first.
    ~MonoScript() override;

    // Resolves the class unless the object was read on the loading thread
    // (whose awake already did).
    void AwakeObject(int mode) override;
    void AwakeOnLoadingThread() override;

    // Resolves the class through the script manager and rebuilds the cache.
    void Rebuild();
    // Classifies the class and fills the method cache (null: class missing).
    void RebuildFromClass(_MonoClass* klass);
    // Names the class for a script made at run time.
    void SetClassInfoFromClass(_MonoClass* klass);

    _MonoMethod* FindMethod(const char* name) const;

    _MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    const ScriptMethodCache& GetMethodCache() const { return m_MethodCache; }
    const ScriptCodeAddresses& GetCodeAddresses() const { return m_CodeAddresses; }
    const ScriptMethodMap& GetMethodMap() const { return m_MethodMap; }

    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    const std::string& GetScriptClassName() const override { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    void SetClassName(const std::string& name) { m_ClassName = name; }
    void SetNameSpace(const std::string& name) { m_Namespace = name; }
    void SetAssemblyName(const std::string& name) { m_AssemblyName = name; }
    void SetEditorScript(bool editor) { m_IsEditorScript = editor; }
    // Namespace + "." + class name, or the class name alone.
    std::string GetScriptFullClassName() const;

private:
    void ReportScriptError(const std::string& message) const;
    void CheckFixedSlot(int slot, _MonoMethod* method);
    bool CheckMessageParameter(int messageID, _MonoMethod* method) const;
    // Registers every method carrying the RPC attribute as a remote
    // procedure (the networking's RPC-name hook).
    void RegisterRPCMethods() const;

    int m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    _MonoClass* m_Class;
    ScriptMethodCache m_MethodCache;
    ScriptCodeAddresses m_CodeAddresses;
    ScriptMethodMap m_MethodMap;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    int m_ScriptType;
    bool m_IsEditorScript;
};

// A script for a class that has none: made, named, registered with the
// script manager and awoken (which resolves it).
MonoScript* CreateMonoScriptForClass(_MonoClass* klass);

// Searches over a class and then its bases, up to the root.
_MonoMethod* FindMethodInHierarchy(_MonoClass* klass, const char* name, bool isStatic);
_MonoMethod* FindParameterlessMethod(_MonoClass* klass, const char* name);
// Finds explicit interface implementations, whose names carry the interface.
_MonoMethod* FindMethodByNameSuffix(_MonoClass* klass, const char* suffix);

// Whether a method returns the core library's IEnumerator.
bool MethodReturnsEnumerator(_MonoMethod* method);
int GetMethodParameterCount(_MonoMethod* method);

} // namespace Mirel
