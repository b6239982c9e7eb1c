/*
 * Carries networking events into managed script methods. An arriving RPC goes through InvokeRPC,
 * which asks each script on the object in turn; FindRPCMethod decides whether that script may
 * answer, and UnpackAndInvoke turns the stream into managed arguments and makes the call.
 * Instantiation notices use the same last step with an empty stream. State serialization takes a
 * separate path that lends a native packer to a temporary managed stream object. The managed
 * classes compared against come from the script manager's common class table, so the manager must
 * exist before parameters are unpacked.
 */
#include "Runtime/Mono/MonoNetworkScriptBridge.h"

#include "Platform/net/BitStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/BlockAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

void ReportRPCError(const std::string& message, NetworkView* view)
{
    MIREL_LOG_REPORT(message, kLogModeError, view != nullptr ? view->GetInstanceID() : 0);
}

// Without a script manager or a known RPC class the answer is false, so FindRPCMethod then refuses
// the method rather than letting it through.
bool MethodHasRPCAttribute(MonoMethod* method)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* rpc = manager != nullptr ? manager->GetCommonClasses().rpc : nullptr;
    if (rpc == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    if (attributes == nullptr)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, rpc) != 0;
    // A cached record still belongs to the runtime; only an uncached one is the caller's to free.
    if (!attributes->cached)
        mono_custom_attrs_free(attributes);
    return found;
}

// The coding of one parameter type.
RPCParameterKind KindOf(MonoType* type)
{
    const EngineManagedClassTable& common = GetMonoManagerIfExists()->GetCommonClasses();
    // Types outside these cases, such as double, long or a plain class, come out as unsupported.
    // An enum parameter arrives as a value type and matches none of the classes compared below, so
    // it is unsupported too.
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
        return kRPCParameterBool;
    case MONO_TYPE_I4:
        return kRPCParameterInt;
    case MONO_TYPE_R4:
        return kRPCParameterFloat;
    case MONO_TYPE_STRING:
        return kRPCParameterString;
    case MONO_TYPE_SZARRAY:
        return kRPCParameterByteArray;
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        // Ruled out before the comparisons, because a null class would equal a table entry that is
        // itself null.
        if (klass == nullptr)
            return kRPCParameterUnsupported;
        if (klass == common.networkPlayer)
            return kRPCParameterPlayer;
        if (klass == common.networkViewID)
            return kRPCParameterViewID;
        if (klass == common.vector3)
            return kRPCParameterVector3;
        if (klass == common.quaternion)
            return kRPCParameterQuaternion;
        if (klass == common.networkMessageInfo)
            return kRPCParameterMessageInfo;
        return kRPCParameterUnsupported;
    }
    default:
        return kRPCParameterUnsupported;
    }
}

void InvokeRPCCall(GameObject& gameObject, const std::string& name, BitStream& parameters,
                   const NetworkMessageInfo& info, NetworkView* view)
{
    InvokeRPC(gameObject, name, parameters, info, view);
}

// Components that are not scripts, and scripts without the method, are passed over silently; only
// a script with no managed instance is reported.
void NetworkInstantiated(Component& script, const NetworkMessageInfo& info)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&script);
    if (behaviour == nullptr)
        return;
    if (behaviour->GetInstance() == nullptr)
    {
        MIREL_LOG_REPORT(Format("Network instantiated object, %s, has a missing script component attached",
                                script.GetGameObject().GetName()),
                         kLogModeError, 0);
        return;
    }
    MonoMethod* method = behaviour->GetCachedMethod(kNetworkInstantiate);
    if (method == nullptr)
        return;
    // There are no sent arguments to read here: the message info travels separately. The null view
    // makes any unpacking error be logged against instance ID 0.
    BitStream empty;
    UnpackAndInvoke(*behaviour, method, empty, info, nullptr);
}

// Null when the manager, the managed class or its field is missing; both users take that as having
// no stream to work with.
MonoClassField* BitStreamPointerField()
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().bitStream : nullptr;
    return klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
}

} // namespace

// SerializeScriptState is not among the calls set here, so installing this bridge alone does not
// connect it.
void InstallNetworkScriptBridge()
{
    NetworkScriptCalls calls;
    calls.invokeRPC = &InvokeRPCCall;
    calls.networkInstantiated = &NetworkInstantiated;
    NetworkView::SetScriptCalls(calls);
}

void UninstallNetworkScriptBridge()
{
    NetworkView::SetScriptCalls(NetworkScriptCalls());
}

int FindRPCMethod(MonoBehaviour& behaviour, const std::string& name, NetworkView* view, MonoMethod*& method)
{
    method = behaviour.FindMethodByName(name.c_str());
    if (method == nullptr)
    {
        // A live instance without the method is an ordinary miss, and the search goes on. Without
        // an instance nobody can tell whether the script has the method, so this is an error,
        // which makes InvokeRPC stop before the remaining scripts.
        if (behaviour.GetInstance() != nullptr)
            return 0;
        ReportRPCError(
            Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str()),
            view);
        return -1;
    }
    // Only methods the script marked may be called by another peer.
    if (MethodHasRPCAttribute(method))
        return 1;
    ReportRPCError(Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You "
                          "need to add the RPC attribute in front of the function declaration",
                          name.c_str(), mono_class_get_name(mono_method_get_class(method))),
                   view);
    // Cleared so that a caller gets a method only together with the result 1.
    method = nullptr;
    return -1;
}

bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, BitStream& parameters,
                     const NetworkMessageInfo& info, NetworkView* view)
{
    // The declaration drives the decoding: a method taking (string, int, NetworkMessageInfo) gives
    // the kinds string, int, message info, in that order. A missing signature gives an empty list,
    // as a method without parameters does.
    std::vector<RPCParameterKind> kinds;
    MonoMethodSignature* signature = mono_method_signature(method);
    void* iterator = nullptr;
    while (MonoType* type = signature ? mono_signature_get_params(signature, &iterator) : nullptr)
        kinds.push_back(KindOf(type));
    // The values live in blocks freed when the invocation is over; strings
    // and arrays become managed objects.
    BlockAllocator valueBlocks(RPCArguments::kValueBlockSize);
    std::vector<RPCArgument> values;
    if (!RPCArguments::Unpack(parameters, kinds, info, valueBlocks, values))
    {
        ReportRPCError(Format("Failed to invoke arriving RPC method because the parameters didn't match the function "
                              "declaration. '%s' of '%s'.",
                              mono_method_get_name(method), mono_class_get_name(mono_method_get_class(method))),
                       view);
        return false;
    }
    // Checked only after unpacking, so the read offset may have moved even though nothing is
    // invoked.
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return false;
    MonoDomain* domain = mono_domain_get();
    const EngineManagedClassTable& common = GetMonoManagerIfExists()->GetCommonClasses();
    std::vector<void*> arguments(values.size(), nullptr);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const RPCArgument& value = values[i];
        switch (value.kind)
        {
        case kRPCParameterString:
            // A null string stays a null reference. The length is passed explicitly, so the text
            // needs no terminating zero.
            arguments[i] = value.IsNull() ? nullptr
                                          : mono_string_new_len(domain, static_cast<const char*>(value.value),
                                                                unsigned(value.size));
            break;
        case kRPCParameterByteArray:
        {
            MonoArray* array = mono_array_new(domain, common.byte, value.size);
            // An empty array skips the copy but still reaches the script as an array of length 0,
            // not as null.
            if (value.size > 0)
                std::memcpy(mono_array_addr_with_size(array, 1, 0), value.value, value.size);
            arguments[i] = array;
            break;
        }
        default:
            // Value types go by their address in the blocks.
            arguments[i] = value.value;
            break;
        }
    }
    MonoObject* exception = nullptr;
    // The runtime takes references as the object pointer itself and value types as a pointer to
    // their data, which is why the slots above are filled in two ways. Passing an exception slot
    // makes a managed exception come back here.
    MonoObject* returned = mono_runtime_invoke(method, instance, arguments.data(), &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour.GetInstanceID());
        return false;
    }
    if (returned != nullptr && MethodReturnsEnumerator(method))
        behaviour.CreateCoroutine(returned, method);
    return true;
}

void InvokeRPC(GameObject& gameObject, const std::string& name, BitStream& parameters, const NetworkMessageInfo& info,
               NetworkView* view)
{
    // Every attempt must read from the same place. If the offset is 40 on entry and a failed
    // attempt leaves it at 72, the next script is started at 40 again.
    const size_t start = parameters.GetReadOffset();
    // An invoked method may add or destroy components: the scripts are
    // taken first and looked up again one by one.
    std::vector<PPtr<MonoBehaviour>> scripts;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == MonoBehaviour::kClassID)
            scripts.push_back(PPtr<MonoBehaviour>(static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i))));
    bool found = false;
    for (const PPtr<MonoBehaviour>& script : scripts)
    {
        // Null when an earlier invocation destroyed this script; scripts added meanwhile are not
        // in the list and are not tried.
        MonoBehaviour* behaviour = script;
        if (behaviour == nullptr)
            continue;
        MonoMethod* method = nullptr;
        const int result = FindRPCMethod(*behaviour, name, view, method);
        if (result == 0)
            continue;
        if (result < 0)
            return;
        // Set before the invocation, so a call that fails on its arguments or throws is not also
        // reported as a function that does not exist.
        found = true;
        parameters.SetReadOffset(start);
        // False moves on to the next script, whether the arguments did not match, the instance was
        // missing or the method threw.
        if (UnpackAndInvoke(*behaviour, method, parameters, info, view))
            return;
    }
    if (!found)
        ReportRPCError(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                              name.c_str(), gameObject.GetName()),
                       view);
}

StatePacker* GetManagedBitStreamPacker(MonoObject* stream)
{
    MonoClassField* field = stream != nullptr ? BitStreamPointerField() : nullptr;
    if (field == nullptr)
        return nullptr;
    void* pointer = nullptr;
    mono_field_get_value(stream, field, &pointer);
    return static_cast<StatePacker*>(pointer);
}

// Each way out returns the packer's own changed state, so a script that cannot be called leaves
// that answer as it was on entry.
bool SerializeScriptState(Component& observed, StatePacker& packer, const NetworkMessageInfo& info)
{
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&observed);
    MonoManager* manager = GetMonoManagerIfExists();
    if (behaviour == nullptr || manager == nullptr || !observed.GetGameObject().IsActive())
        return packer.IsChanged();
    MonoObject* instance = behaviour->GetInstance();
    MonoMethod* method = behaviour->GetCachedMethod(kSerializeNetView);
    MonoClassField* field = BitStreamPointerField();
    if (instance == nullptr || method == nullptr || field == nullptr)
        return packer.IsChanged();
    // This allocates the object without running a constructor, so the packer's address has to be
    // stored in the field by hand.
    MonoObject* stream = mono_object_new(mono_domain_get(), manager->GetCommonClasses().bitStream);
    void* pointer = &packer;
    // The runtime copies the field's value from the address it is given, hence the address of the
    // pointer variable rather than the pointer.
    mono_field_set_value(stream, field, &pointer);
    NetworkMessageInfo copy = info;
    // Both arguments are always supplied; the runtime reads as many as the method declares, so one
    // that takes only the stream works too.
    void* arguments[2] = {stream, &copy};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, instance, arguments, &exception);
    // No early return here: the stream must be detached after an exception as well, and whatever
    // was packed before the throw still counts in the result.
    if (exception != nullptr)
        LogManagedException(exception, behaviour->GetInstanceID());
    // A script that kept the stream can no longer reach the packer.
    pointer = nullptr;
    mono_field_set_value(stream, field, &pointer);
    return packer.IsChanged();
}

} // namespace Mirel
