#pragma once

// What scripts do for engine networking: RPC methods found by name and
// invoked with their unpacked arguments, OnNetworkInstantiate on the scripts
// of a network-instantiated object, and a script's own state packed or
// applied by its OnSerializeNetworkView through a MirelEngine.BitStream.

#include <string>

struct _MonoMethod;
struct _MonoObject;

namespace Mirel
{

class BitStream;
class Component;
class GameObject;
class MonoBehaviour;
class NetworkView;
class StatePacker;
struct NetworkMessageInfo;

// Sets the views' script calls (the seam SetNetworkScriptCalls).
void InstallNetworkScriptBridge();
void UninstallNetworkScriptBridge();

// Invokes the named RPC on the first script of the game object whose method
// of that name carries the RPC attribute and takes the call's arguments.
void InvokeRPC(GameObject& gameObject, const std::string& name, BitStream& parameters, const NetworkMessageInfo& info,
               NetworkView* view);
// Found (1, with the method), not in this script (0) or an error (-1,
// reported).
int FindRPCMethod(MonoBehaviour& behaviour, const std::string& name, NetworkView* view, _MonoMethod*& method);
// Unpacks the arguments by the method's parameter types and invokes it; a
// returned enumerator runs as a coroutine. False when the arguments do not
// match or the method threw (both reported).
bool UnpackAndInvoke(MonoBehaviour& behaviour, _MonoMethod* method, BitStream& parameters,
                     const NetworkMessageInfo& info, NetworkView* view);

// The state serializer of observed scripts (installed with the others by
// the player's wiring): OnSerializeNetworkView (stream[, info]) on an active
// script that has it; the stream object reaches the packer only during the
// call.
bool SerializeScriptState(Component& observed, StatePacker& packer, const NetworkMessageInfo& info);

// The packer a managed MirelEngine.BitStream holds (null outside its call).
StatePacker* GetManagedBitStreamPacker(_MonoObject* stream);

} // namespace Mirel
