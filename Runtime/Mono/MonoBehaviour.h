#pragma once

// The script component: a behaviour that carries one managed instance of its
// script's class, joins the update lists for exactly the methods the script
// defines, calls the script's life-cycle methods at fixed points, delivers
// engine messages to it and runs its coroutines. Script objects (scripts
// derived from MirelEngine.ScriptableObject) use the same class without a
// game object.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"

#include <string>

struct _MonoClass;
struct _MonoMethod;
struct _MonoObject;

namespace Mirel
{

class RenderTexture;
class StackOverflowWatch;

class MonoBehaviour : public Behaviour
{
    MIREL_DECLARE_OBJECT(MonoBehaviour, Behaviour, kMonoBehaviourClassID)
    MIREL_DECLARE_TRANSFER()

    MonoBehaviour(BaseAllocator* allocator, ObjectCreationMode mode);
    // Stops the coroutines and releases the instance under the object map's
    // lock, so that the loading thread cannot bind a wrapper to it meanwhile.
    ~MonoBehaviour() override;

    // Class callbacks: the message handler for every script message, the
    // add-component and release-instances hooks.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeObject(int mode) override;
    void ResetFromContext() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(int mode) override;

    void Update() override { CallUpdateMethod(kUpdate); }
    void FixedUpdate() override { CallUpdateMethod(kFixedUpdate); }
    void LateUpdate() override { CallUpdateMethod(kLateUpdate); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- the script and its instance ---
    void SetScript(PPtr<MonoScript> script, _MonoObject* existingInstance = nullptr);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    void RebuildMonoInstance(_MonoObject* existingInstance);
    void ReleaseMonoInstance();
    _MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    bool IsInstanceAlive() const;
    _MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    bool IsScriptableObject() const;
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    // Set once its destruction has begun.
    bool IsBeingDestroyed() const { return m_IsDestroying; }
    std::string GetScriptClassName() const;
    std::string GetScriptFullName() const;

    // --- calls into the script ---
    // A cached method with no arguments when the component is active.
    void CallMethodByIndex(int slot);
    // A method with no arguments whatever the activity; false without one.
    bool CallMethod(_MonoMethod* method);
    bool CallMethodByName(const char* name);
    void CallUpdateMethod(int slot);
    void CallStartIfNeeded();
    void CallAwake();
    _MonoMethod* FindMethodByName(const char* name) const;
    _MonoMethod* GetCachedMethod(int slot) const;
    // Calls with zero or one argument, starting a coroutine from a returned
    // enumerator; the coroutine or null.
    Coroutine* InvokeMethodOrCoroutineChecked(_MonoMethod* method, void* codeAddress, _MonoObject* argument);
    // The render loop's call for components with OnRenderObject.
    void RenderObject();
    // The image-filter call of a component with OnRenderImage on a camera's
    // game object: Start when due, then OnRenderImage with the wrappers of
    // the two textures (destination null: the screen).
    static void RenderImageCallback(void* behaviour, RenderTexture* source, RenderTexture* destination);
    bool CallDisableBeforeUnload();
    // After a call of the method that ran out of stack: the behaviour is
    // disabled (it would run out again at every call) with one error naming
    // it, in place of the exception's report.
    void DisableAfterStackOverflow(_MonoMethod* method);

    // --- GUI ---
    // Runs OnGUI for one event between the managed GUI pass brackets, on a
    // managed copy of the event; true when the handler left it used.
    bool DoGUI(InputEvent& event, bool useLayout, int endLayout, int windows, int skinMode);
    // The component's control-ID list record, made on first use.
    IDList& GetGUIState();
    // The managed IDList that wraps the record (made again when stale).
    _MonoObject* GetOrCreateGUIIDList();
    // A new managed Event holding a copy of the record (without its string).
    static _MonoObject* CreateManagedEvent(const InputEvent& event);

    // --- messages ---
    bool CanHandleMessage(int messageID) const;
    void HandleScriptMessage(int messageID, MessageData& data);

    // --- coroutines ---
    Coroutine* CreateCoroutine(_MonoObject* returned, _MonoMethod* method);
    Coroutine* StartCoroutineByName(const char* name, _MonoObject* argument);
    _MonoObject* StartCoroutineManaged(const char* name, _MonoObject* argument);
    _MonoObject* StartCoroutineFromEnumerator(_MonoObject* enumerator);
    void StopAllCoroutines();
    List<Coroutine>& GetCoroutines() { return m_ActiveCoroutines; }

private:
    // Makes the record, links it and runs its first step; null when the
    // enumerator lacks MoveNext or Current.
    Coroutine* StartCoroutineRecord(_MonoObject* enumerator, const std::string& missingMessage, int logMode);
    _MonoObject* WrapCoroutine(Coroutine* coroutine);
    void LogException(_MonoObject* exception);
    // What follows a watched call of the method: the overflow's handling
    // when it ran out of stack, else the exception's report; true when
    // either happened.
    bool FinishScriptCall(StackOverflowWatch& watch, _MonoMethod* method, _MonoObject* exception);
    // Cuts the managed IDList off its record and frees the handle.
    void ReleaseGUIIDListHandle();
    int GetExecutionOrderKey() const;
    template <class TransferFunction>
    PPtr<MonoScript> TransferBase(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferScriptInstance(TransferFunction& transfer);

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    _MonoClass* m_Class;
    const ScriptMethodCache* m_MethodCache;
    const ScriptCodeAddresses* m_CodeAddresses;
    const ScriptMethodMap* m_MethodMap;
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    // In the GUI manager's list of components with OnGUI.
    ListNode<Behaviour> m_GUINode;
    // In the render manager's list of components with OnRenderObject.
    ListNode<Object> m_RenderObjectNode;
    // The control-ID list record; made on first use.
    IDList* m_GUIState;
    int m_ScriptType;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
};

} // namespace Mirel
