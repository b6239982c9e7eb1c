/*
 * Turns a managed class, found by its stored names, into per-slot tables of methods and code
 * addresses. Rebuild asks the script manager for the class and hands it to RebuildFromClass, which
 * classifies it, collects its instance methods by name, registers the RPC ones and then fills the
 * tables. The name map has to be complete first, because RPC registration and both slot passes
 * read it. Methods with an unsuitable signature are reported to the log and leave their slot null.
 * The free search functions at the top walk the class hierarchy directly and use none of these
 * tables.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{

// Script errors go to the log with the script as the object and the script
// manager as the identifier.
constexpr int kScriptErrorLogMode = 2052;

// The index is the slot number, so the order must match the slot constants. Each entry below
// kFirstMessageSlot needs a name, because RebuildFromClass passes every one of them to a map
// lookup. "Start" and "Main" appear twice, at 4 and 10 and at 5 and 11, since an ordinary method
// and a coroutine of the same name are accepted by different sets of slots.
const char* const kFixedSlotNames[kFirstMessageSlot] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
};

// Interfaces and C# static classes carry the abstract flag in metadata too, so they also count as
// abstract here.
bool IsAbstractClass(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

bool IsInstanceMethod(MonoMethod* method)
{
    return (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) == 0;
}

// The parameter types of a method, in order.
std::vector<MonoType*> ParameterTypes(MonoMethod* method)
{
    // An empty result means either no parameters or no readable signature; callers cannot tell the
    // two apart.
    std::vector<MonoType*> types;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (!signature)
        return types;
    // The runtime keeps its position in this opaque pointer; it must start as null, and the loop
    // ends when the runtime returns null.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

// A parameter accepts a class when it is the core library's object class or
// the class itself or one of its bases.
bool ParameterAccepts(MonoType* parameter, MonoClass* expected)
{
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    if (!parameterClass)
        return false;
    if (parameterClass == mono_get_object_class())
        return true;
    // The direction matters: the value passed is of the expected class, so the parameter may be
    // that class or a base of it, never a more derived one. With a null expected class only an
    // object parameter is accepted.
    return expected && mono_class_is_subclass_of(expected, parameterClass, false);
}

// Lets an error message be built even when the expected class was not resolved.
const char* ClassNameOrEmpty(MonoClass* klass)
{
    return klass ? mono_class_get_name(klass) : "";
}

} // namespace

// --- method searches ---

MonoMethod* FindMethodInHierarchy(MonoClass* klass, const char* name, bool isStatic)
{
    // Starts at the most derived class, so an override is found before the base method it
    // replaces. Overloads are not told apart: the first one the runtime lists is returned.
    for (; klass; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            // Skips the wrong kind: an instance method when a static one is wanted, and a static
            // one when an instance method is wanted.
            if (IsInstanceMethod(method) == isStatic)
                continue;
            if (strcmp(mono_method_get_name(method), name) == 0)
                return method;
        }
    }
    return nullptr;
}

MonoMethod* FindParameterlessMethod(MonoClass* klass, const char* name)
{
    for (; klass; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            // An overload with parameters does not stop the search, which can go on to a
            // parameterless method of the same name in a base class.
            if (IsInstanceMethod(method) && strcmp(mono_method_get_name(method), name) == 0 &&
                GetMethodParameterCount(method) == 0)
                return method;
        }
    }
    return nullptr;
}

// Matches the end of the name, which also finds explicit interface implementations, whose metadata
// names carry the interface in front. For "Ns.IFoo.Reset" (13 characters) and the suffix "Reset"
// (5), the comparison starts at offset 8.
MonoMethod* FindMethodByNameSuffix(MonoClass* klass, const char* suffix)
{
    const size_t suffixLength = strlen(suffix);
    for (; klass; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if (!IsInstanceMethod(method))
                continue;
            const char* name = mono_method_get_name(method);
            const size_t length = strlen(name);
            // The length test has to come first: for a name shorter than the suffix the unsigned
            // subtraction would wrap and the pointer would leave the string.
            if (length >= suffixLength && strcmp(name + length - suffixLength, suffix) == 0)
                return method;
        }
    }
    return nullptr;
}

bool MethodReturnsEnumerator(MonoMethod* method)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* enumerator = manager ? manager->GetCommonClasses().iEnumerator : nullptr;
    MonoMethodSignature* signature = method ? mono_method_signature(method) : nullptr;
    if (!enumerator || !signature)
        return false;
    MonoType* returnType = mono_signature_get_return_type(signature);
    // Compares for the exact class, so a return type that merely implements the enumerator
    // interface, or a generic form of it, does not count as a coroutine.
    return returnType && mono_class_from_mono_type(returnType) == enumerator;
}

// A null method or an unreadable signature gives 0, the same answer as for a method without
// parameters.
int GetMethodParameterCount(MonoMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method) : nullptr;
    return signature ? int(mono_signature_get_param_count(signature)) : 0;
}

// --- MonoScript ---

MonoScript::MonoScript(BaseAllocator* allocator, ObjectCreationMode mode)
    : TextAsset(allocator, mode)
    , m_ExecutionOrder(0)
    , m_PropertiesHash(0)
    , m_Class(nullptr)
    , m_ScriptType(kScriptTypeNotInitialized)
    , m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    m_MethodMap.clear();
    // Components keep pointers into this script's tables: they let go first.
    std::vector<Object*> components;
    // Looks through all live behaviours, since the script keeps no list of its users, and picks
    // out its own by comparing instance IDs.
    Object::FindAllDerivedObjectPointers(MonoBehaviour::kClassID, &components);
    for (Object* object : components)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetScript().GetInstanceID() != GetInstanceID())
            continue;
        // Pending delayed calls are cancelled before the instance is released, so that none is
        // left to run on a component without its managed object. The manager may be absent, and
        // then there is nothing to cancel.
        if (DelayedCallManager* delayed = GetDelayedCallManager())
            delayed->CancelAllCallDelayed(PPtr<Object>(behaviour));
        behaviour->ReleaseMonoInstance();
    }
}

void MonoScript::AwakeObject(int mode)
{
    TextAsset::AwakeObject(mode);
    // With this bit set in the mode the class and tables stay as they are; otherwise each awake
    // resolves the class anew.
    if ((mode & 2) == 0)
        Rebuild();
}

void MonoScript::AwakeOnLoadingThread()
{
    Rebuild();
}

// Without a script manager the class counts as missing; RebuildFromClass still runs, so pointers
// from an earlier class do not stay in the tables.
void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager ? manager->GetScriptClass(m_ClassName, m_Namespace, m_AssemblyName) : nullptr;
    RebuildFromClass(klass);
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

MonoMethod* MonoScript::FindMethod(const char* name) const
{
    // Without a class the answer is null whatever the map still holds, because a rebuild for a
    // missing class returns before it reaches the map.
    if (!m_Class)
        return nullptr;
    ScriptMethodMap::const_iterator it = m_MethodMap.find(name);
    return it == m_MethodMap.end() ? nullptr : it->second;
}

void MonoScript::ReportScriptError(const std::string& message) const
{
    MonoManager* manager = GetMonoManagerIfExists();
    ReportLogMessageString(message, 0, MIREL_SOURCE_FILE, __LINE__, kScriptErrorLogMode, GetInstanceID(),
                           manager ? manager->GetInstanceID() : 0);
}

void MonoScript::RebuildFromClass(MonoClass* klass)
{
    // Cleared before any early return, so a script that is missing, abstract or of an unsuitable
    // base ends with empty tables rather than tables of nulls. Code that indexes them by slot has
    // to allow for size 0.
    m_MethodCache.clear();
    m_CodeAddresses.clear();
    m_Class = nullptr;
    if (!klass)
    {
        m_ScriptType = kScriptTypeClassIsMissing;
        return;
    }
    m_Class = klass;
    // Tested before the base class, so an abstract behaviour is typed as abstract. m_Class stays
    // set in this case, unlike for a missing class.
    if (IsAbstractClass(klass))
    {
        m_ScriptType = kScriptTypeClassIsAbstract;
        return;
    }

    MonoManager* manager = GetMonoManagerIfExists();
    const EngineManagedClassTable* common = manager ? &manager->GetCommonClasses() : nullptr;
    MonoClass* monoBehaviour = common ? common->monoBehaviour : nullptr;
    MonoClass* scriptableObject = common ? common->scriptableObject : nullptr;
    // The subclass test is also true for the class itself. A null entry in the common class table
    // skips its branch, so without a manager the script ends as not derived.
    if (monoBehaviour && mono_class_is_subclass_of(klass, monoBehaviour, false))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableObject && mono_class_is_subclass_of(klass, scriptableObject, false))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeClassNotDerived;
        return;
    }

    // An editor script may only be a scriptable object. One that derives from MonoBehaviour is
    // retyped as not derived and returns before the tables are filled.
    if (m_IsEditorScript)
    {
        if (m_ScriptType != kScriptTypeScriptableObjectDerived)
        {
            m_ScriptType = kScriptTypeClassNotDerived;
            return;
        }
        m_ScriptType = kScriptTypeEditorScriptableObjectDerived;
    }

    // Instance methods of the class and its bases up to (not including)
    // MirelEngine.MonoBehaviour; the first name found wins.
    m_MethodMap.clear();
    // A scriptable object never meets MonoBehaviour on the way up, so its walk runs to the root of
    // the hierarchy and takes in the methods of every base.
    for (MonoClass* current = klass; current && current != monoBehaviour; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // emplace keeps an existing entry, so a derived method hides a base method of the same
            // name. Only one overload per name survives, and it alone is checked against the
            // slot's signature.
            if (IsInstanceMethod(method))
                m_MethodMap.emplace(mono_method_get_name(method), method);
        }
    }

    RegisterRPCMethods();

    const int messageCount = GetMessageHandler().GetMessageCount();
    // Fixed slots come first, then one slot per message: message 3 sits at kFirstMessageSlot + 3.
    // Both tables have the same size and share their indices, and a null method marks a slot the
    // script does not handle.
    m_MethodCache.assign(size_t(kFirstMessageSlot + messageCount), nullptr);
    m_CodeAddresses.assign(m_MethodCache.size(), nullptr);

    for (int slot = 0; slot < kFirstMessageSlot; ++slot)
    {
        ScriptMethodMap::const_iterator it = m_MethodMap.find(kFixedSlotNames[slot]);
        if (it != m_MethodMap.end())
            CheckFixedSlot(slot, it->second);
    }

    for (int message = 0; message < messageCount; ++message)
    {
        MessageIdentifier identifier = GetMessageHandler().GetMessageIdentifier(message);
        // Messages not meant for scripts keep a null slot, even when the script has a method of
        // that name.
        if ((identifier.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        ScriptMethodMap::const_iterator it = m_MethodMap.find(identifier.messageName);
        // CheckMessageParameter logs its own error, so a rejected method is simply skipped here.
        if (it == m_MethodMap.end() || !CheckMessageParameter(message, it->second))
            continue;
        m_MethodCache[size_t(kFirstMessageSlot + message)] = it->second;
        m_CodeAddresses[size_t(kFirstMessageSlot + message)] = GetAOTMethodPointer(it->second);
    }
}

void MonoScript::CheckFixedSlot(int slot, MonoMethod* method)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The manager is used without a null test: RebuildFromClass gets this far only after matching
    // the class against a base from the manager's own table.
    const EngineManagedClassTable& common = manager->GetCommonClasses();
    const char* name = kFixedSlotNames[slot];
    const std::vector<MonoType*> parameters = ParameterTypes(method);
    const std::string head = Format("Script error: %s.\n", name);
    const char* tail = "The function will be ignored.";

    auto checkOne = [&](MonoClass* expected)
    {
        if (parameters.size() != 1)
        {
            ReportScriptError(head + "The function must have exactly 1 parameter.\n" + tail);
            return false;
        }
        if (!ParameterAccepts(parameters[0], expected))
        {
            ReportScriptError(head + "The function parameter has to be of type: " + ClassNameOrEmpty(expected) + "\n" +
                              tail);
            return false;
        }
        return true;
    };
    auto checkTwo = [&](MonoClass* first, MonoClass* second)
    {
        if (parameters.size() != 2)
        {
            ReportScriptError(head + "The function must have exactly 2 parameters.\n" + tail);
            return false;
        }
        if (!ParameterAccepts(parameters[0], first) || !ParameterAccepts(parameters[1], second))
        {
            ReportScriptError(head + "The function parameters have to of type: " + ClassNameOrEmpty(first) + " and " +
                              ClassNameOrEmpty(second) + "\n" + tail);
            return false;
        }
        return true;
    };

    bool accepted;
    // The serialize slot takes the stream alone or the stream with the message info. Any count
    // other than 1 goes to the two-parameter check, so a method with none is told that it needs
    // exactly 2.
    if (slot == kSerializeNetView)
        accepted =
            parameters.size() == 1 ? checkOne(common.bitStream) : checkTwo(common.bitStream, common.networkMessageInfo);
    else if (slot == kNetworkInstantiate)
        accepted = checkOne(common.networkMessageInfo);
    else if (slot == kRenderImageFilter)
        accepted = checkTwo(common.renderTexture, common.renderTexture);
    else if (!parameters.empty())
    {
        ReportScriptError(std::string("Script error: ") + name + "() can not take parameters.");
        accepted = false;
    }
    else if (MethodReturnsEnumerator(method))
    {
        // Start and Main as coroutines go only to the slots that may start one.
        accepted = slot == kCoroutineStart || slot == kCoroutineMain;
        // No error for the plain Start and Main slots, because the coroutine slot of the same name
        // takes the method. An enumerator Start thus fills one slot silently, while a
        // parameterless Start that returns nothing is accepted by both; an enumerator Update is
        // reported and ignored.
        if (!accepted && slot != kStart && slot != kMain)
            ReportScriptError(std::string("Script error: ") + name + "() can not be a coroutine.");
    }
    else
        accepted = true;

    if (accepted)
    {
        m_MethodCache[size_t(slot)] = method;
        m_CodeAddresses[size_t(slot)] = GetAOTMethodPointer(method);
    }
}

// Accepts on the first rule that fits and logs an error when none does. The method's own
// declaration is tested against what the message carries.
bool MonoScript::CheckMessageParameter(int messageID, MonoMethod* method) const
{
    const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageID);
    const std::vector<MonoType*> parameters = ParameterTypes(method);
    const std::string head = std::string("Script error: ") + message.messageName + "\n";
    const char* tail = "The message will be ignored.";
    if (parameters.size() >= 2)
    {
        ReportScriptError(head + "The message must have 0 or 1 parameters.\n" + tail);
        return false;
    }
    // A script may leave out the argument, so a method without parameters suits any message,
    // including one that carries a value.
    if (parameters.empty())
        return true;
    const int parameterClassID = message.parameterClassID;
    if (parameterClassID == kNoMessageParameter)
    {
        ReportScriptError(head + "The message may not have any parameters.\n" + tail);
        return false;
    }

    MonoManager* manager = GetMonoManagerIfExists();
    MonoType* type = parameters[0];
    MonoClass* parameterClass = mono_class_from_mono_type(type);
    const int elementType = mono_type_get_type(type);
    if (message.scriptParameterClassName && manager)
    {
        // A named parameter class must match exactly here; a base of it is not accepted by this
        // rule.
        MonoClass* named = manager->GetEngineClass(message.scriptParameterClassName, true);
        if (named && parameterClass == named)
            return true;
    }
    if (parameterClassID != -1 && parameterClass == mono_get_object_class())
        return true;
    // The last null test keeps two unresolved classes from comparing as equal.
    if (parameterClassID == kCollisionMessageParameter && manager &&
        parameterClass == manager->GetCommonClasses().collision && parameterClass)
        return true;
    // IDs below kIntMessageParameter, other than the collision one, are treated as engine class
    // IDs. The message's class must derive from the class the script declares, so a method may ask
    // for a base of what is sent. A managed class with no engine counterpart gives -1 and fails.
    if (parameterClassID != kCollisionMessageParameter && parameterClassID < kIntMessageParameter)
    {
        const int engineClassID = GetClassIDOfManagedClass(parameterClass);
        if (engineClassID != -1 && Object::IsClassIDDerivedFromChecked(parameterClassID, engineClassID))
            return true;
    }
    if (parameterClassID == kControllerColliderHitMessageParameter)
        return true;
    // Simple values must match by exact element type, with no conversion: a float message is not
    // accepted by a method that takes an int or a double.
    if ((elementType == MONO_TYPE_BOOLEAN && parameterClassID == kBoolMessageParameter) ||
        (elementType == MONO_TYPE_I4 && parameterClassID == kIntMessageParameter) ||
        (elementType == MONO_TYPE_R4 && parameterClassID == kFloatMessageParameter))
        return true;

    std::string expected;
    if (parameterClassID == kCollisionMessageParameter)
        expected = "Collision";
    else if (parameterClassID < kIntMessageParameter)
        expected = Object::ClassIDToString(parameterClassID);
    else if (message.scriptParameterClassName)
        expected = message.scriptParameterClassName;
    else if (parameterClassID == kIntMessageParameter)
        expected = "int";
    else if (parameterClassID == kBoolMessageParameter)
        expected = "bool";
    else if (parameterClassID == kFloatMessageParameter)
        expected = "float";
    ReportScriptError(head + "This message parameter has to be of type: " + expected + "\n" + tail);
    return false;
}

// Fills the stored identity from a class that must not be null. When the image, assembly or
// assembly name cannot be had, it returns early and m_AssemblyName keeps its former value.
void MonoScript::SetClassInfoFromClass(MonoClass* klass)
{
    m_ClassName = mono_class_get_name(klass);
    m_Namespace = mono_class_get_namespace(klass);
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
    MonoImage* image = mono_class_get_image(klass);
    MonoAssembly* assembly = image ? mono_image_get_assembly(image) : nullptr;
    if (!assembly)
        return;
    MonoAssemblyName* name = mono_assembly_get_name(assembly);
    if (!name)
        return;
    // The runtime's display name: "<name>, Version=a.b.c.d, Culture=...,
    // PublicKeyToken=..." and ", Retargetable=Yes" for a retargetable one.
    char* displayName = mono_stringify_assembly_name(name);
    // The runtime allocated this string, so it is copied and then released with the runtime's own
    // mono_free.
    m_AssemblyName = displayName ? displayName : "";
    mono_free(displayName);
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->Reset();
    // The names must be set before AwakeObject, because Rebuild looks the class up by them and
    // does not receive klass.
    script->SetClassInfoFromClass(klass);
    GetMonoManager().RegisterScript(*script);
    script->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

// Only the identity and settings are stored. The class pointer, script type and method tables
// belong to the running domain and are worked out again by Rebuild.
template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's source text and path are not stored with a script.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.TransferWithTypeString(m_ExecutionOrder, "m_ExecutionOrder", "SInt32", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMarkedFieldFlag);
}
MIREL_IMPLEMENT_TRANSFER(MonoScript)

void MonoScript::RegisterRPCMethods() const
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* rpc = manager != nullptr ? manager->GetCommonClasses().rpc : nullptr;
    if (rpc == nullptr)
        return;
    // Goes through the collected map, so inherited methods are covered as well, but a base method
    // hidden by a derived one of the same name is not examined.
    for (const auto& entry : m_MethodMap)
    {
        MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(entry.second);
        if (attributes == nullptr)
            continue;
        const bool marked = mono_custom_attrs_has_attr(attributes, rpc) != 0;
        // Attribute data marked as cached belongs to the runtime and must not be freed; the rest
        // is the caller's to free. The mark is read beforehand because the data may be gone
        // afterwards.
        if (!attributes->cached)
            mono_custom_attrs_free(attributes);
        // Only the name is registered, not the method, and every rebuild of the script registers
        // its names again.
        if (marked)
            NetworkView::RegisterScriptRPC(entry.first);
    }
}

} // namespace Mirel
