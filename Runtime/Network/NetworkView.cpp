/*
 * Keeps an observed component's state in step between peers and delivers script RPCs, both
 * addressed by view ID. SendState sorts players into those due an update and those due an initial
 * state, PackState writes the header and runs the serializer for the component's class, and
 * ReceiveState runs the same serializer in reading mode. In delta mode each side keeps the last
 * state as the base for the next one, so an initial state has to come before updates. ReceiveRPC
 * forwards a targeted call, or relays an ordinary one and then runs it through the installed
 * script hook.
 */
#include "Runtime/Network/NetworkView.h"

#include "Platform/net/NetPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkState.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <cstring>

namespace Mirel
{

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 0x10);
}
MIREL_IMPLEMENT_TRANSFER(NetworkView)

NetworkView::NetworkView(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_Group(0)
    , m_StateSynchronization(1)
    , m_HasReceivedInitialState(false)
    , m_ListNode(this)
    , m_AllViewsNode(this)
{
    m_OwnerAddress.binaryAddress = 0;
}

// Both nodes are unlinked here so that neither of the manager's lists is left pointing at a
// destroyed view.
NetworkView::~NetworkView()
{
    m_ListNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
}

// Joins the list of all views, which is separate from the synced and unsynced lists of
// AddToManager. The current level prefix is stamped only into scene view IDs, and only when bit 0
// of mode is set; without a manager neither step happens.
void NetworkView::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddToAllViews(m_AllViewsNode);
    if ((mode & 1) != 0 && m_ViewID.IsSceneID())
        m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Super::Reset();
    // A component already chosen is kept; only an empty reference falls back to the Transform on
    // the same game object.
    if (m_Observed.IsNull() && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObjectPtr()->QueryComponentByClassID(Transform::kClassID);
}

// The synced and unsynced lists share m_ListNode, so the list is picked from the value
// m_StateSynchronization has at this call.
void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != 0)
        manager->AddSyncedView(m_ListNode);
    else
        manager->AddUnsyncedView(m_ListNode);
}

// Only the synced or unsynced list is left; m_AllViewsNode stays linked until the destructor.
void NetworkView::RemoveFromManager()
{
    m_ListNode.RemoveFromList();
}

// Without a manager only the ID is stored, and the owner address and scope table stay as they
// were. The assignment comes last because the log line still needs the old ID.
void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        m_ViewID = viewID;
        return;
    }
    manager->NetworkLog(nullptr, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                        m_ViewID.ToString().c_str(), viewID.ToString().c_str());
    // The owner's address is the local one for a view of this player, the player's address when a
    // server looks at another's view, and zero on a client for views it does not own.
    if (manager->GetViewIDOwner(viewID) == manager->GetPlayerID())
        m_OwnerAddress = manager->GetLocalAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDOwner(viewID));
    else
        m_OwnerAddress.binaryAddress = 0;
    // Only added entries start in scope, earlier choices survive: growing from 2 to 5 sets indices
    // 2, 3 and 4 to true.
    m_Scope.resize(manager->GetScopeIndicesInUse().size(), true);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int scopeIndex, bool inScope)
{
    if (scopeIndex < 0)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    const char* format = "Scope index %d is now %s scope for %s";
    if (size_t(scopeIndex) >= m_Scope.size())
    {
        // The gap below a new index is filled with out of scope. Setting index 3 on a table of
        // size 1 leaves 1 and 2 false, and GetScope then reports them as false instead of applying
        // its default of true.
        m_Scope.resize(size_t(scopeIndex) + 1, false);
        format = "New scope index %d is now %s scope for %s";
    }
    m_Scope[size_t(scopeIndex)] = inScope;
    if (manager != nullptr)
        manager->NetworkInfo(nullptr, format, scopeIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

// An index not yet in the table counts as in scope, and asking for it records that, so this read
// can grow m_Scope. A negative index also answers true, but SetScope stores nothing for it.
bool NetworkView::GetScope(int scopeIndex)
{
    if (scopeIndex >= 0 && size_t(scopeIndex) < m_Scope.size())
        return m_Scope[size_t(scopeIndex)];
    SetScope(scopeIndex, true);
    return true;
}

// Clearing an index beyond the end needs no storage, since GetInitialStateSent already reads a
// missing entry as false; only setting one grows the table.
void NetworkView::SetInitialStateSent(int scopeIndex, bool sent)
{
    if (scopeIndex < 0)
        return;
    if (size_t(scopeIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent[size_t(scopeIndex)] = sent;
        if (NetworkManager* manager = GetNetworkManagerPtr())
            manager->NetworkInfo(nullptr, "Initial state being sent to index %d", scopeIndex);
    }
    else if (sent)
    {
        m_InitialStateSent.resize(size_t(scopeIndex) + 1, false);
        m_InitialStateSent[size_t(scopeIndex)] = true;
    }
}

bool NetworkView::GetInitialStateSent(int scopeIndex) const
{
    return scopeIndex >= 0 && size_t(scopeIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(scopeIndex)];
}

// Forgets what belongs to one connection, so that the next one starts with initial states in both
// directions. The swap with a temporary also releases the vector's memory, while m_Scope and the
// view ID are kept.
void NetworkView::ResetOnDisconnect()
{
    std::vector<bool>().swap(m_InitialStateSent);
    m_LastSentState.clear();
    m_LastReceivedState.clear();
    m_HasReceivedInitialState = false;
    m_OwnerAddress.binaryAddress = 0;
}

// --- state synchronisation ---

namespace
{
constexpr uint8_t kProxiedStatePrefix = 133;
constexpr uint8_t kTimestampMarker = 27;
constexpr uint8_t kRelayRequest = 134;
constexpr uint8_t kStateUpdate = 127;
constexpr uint8_t kInitialState = 128;

// This table and gSerializers share one index, the kind returned by StateClassOf, so their entries
// must stay in the same order. Only the transform's serializer is built in; the other kinds count
// as unsupported until SetStateSerializers installs them.
const int kStateClassIDs[kNetworkStateClassCount] = {54, 4, 111, 114};
NetworkStateSerializer gSerializers[kNetworkStateClassCount] = {nullptr, &NetworkView::SerializeTransformState, nullptr,
                                                                nullptr};

// The kind whose class the component is or derives from, tested in order;
// -1 for none.
int StateClassOf(const Component& component)
{
    for (int kind = 0; kind < kNetworkStateClassCount; ++kind)
        if (component.IsDerivedFrom(kStateClassIDs[kind]))
            return kind;
    return -1;
}
} // namespace

// The transform entry is left alone. A null member makes its kind unsupported: PackState then logs
// an error and returns false.
void NetworkView::SetStateSerializers(const StateSerializers& serializers)
{
    gSerializers[kNetworkStateRigidbody] = serializers.rigidbody;
    gSerializers[kNetworkStateAnimation] = serializers.animation;
    gSerializers[kNetworkStateScript] = serializers.script;
    SeamRegistry::Note("SetNetworkStateSerializers", serializers);
}

// One function serves both directions, which keeps the field order equal on sender and receiver.
// The current values are loaded first; when writing they are what gets packed, and when reading
// the results are applied to the transform in one call. The return value lets SendState skip an
// update in which nothing changed.
bool NetworkView::SerializeTransformState(Component& observed, StatePacker& packer, const NetworkMessageInfo&)
{
    Transform& transform = static_cast<Transform&>(observed);
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, 1e-5f);
    packer.Serialize(rotation, 1e-4f);
    packer.Serialize(scale, 1e-5f);
    // The rotation is normalised before it is applied, as the components read from the stream need
    // not form a unit quaternion.
    if (packer.IsReading())
        transform.SetLocalTRS(position, NormalizeSafe(rotation), scale);
    return packer.IsChanged();
}

// Starts the stream afresh and writes, in order, the proxy prefix (only on a client using a
// proxy), the timestamp marker and time, the message ID, the view ID and the state. The result
// tells whether the serializer found a change; it is false with no observed component or no
// serializer, though the header is in the stream by then.
bool NetworkView::PackState(BitStream& stream, const uint8_t* deltaBase, size_t deltaBaseSize,
                            std::vector<uint8_t>* newDeltaState, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    stream.Reset();
    if (manager != nullptr && manager->IsClient() && manager->GetUseProxy())
        stream.Write(kProxiedStatePrefix);
    stream.Write(kTimestampMarker);
    stream.Write(uint64_t(manager != nullptr ? manager->GetTime() : 0));
    stream.Write(messageID);
    m_ViewID.Write(stream);

    // A null newDeltaState selects plain packing without a base, which SendState asks for when
    // m_StateSynchronization is not 1.
    StatePacker packer = newDeltaState != nullptr ? StatePacker(stream, newDeltaState, deltaBase, deltaBaseSize, false)
                                                  : StatePacker(stream, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    Component* observed = m_Observed;
    if (observed == nullptr)
        return false;
    const int kind = StateClassOf(*observed);
    if (kind < 0 || gSerializers[kind] == nullptr)
    {
        if (manager != nullptr)
            manager->NetworkError(this,
                                  "Network View synchronization of  %s is not supported. Pack the state manually "
                                  "from a script.",
                                  Object::ClassIDToString(observed->GetClassIDVirtual()).c_str());
        return false;
    }
    return gSerializers[kind](*observed, packer, info);
}

// With broadcast set, target is the one address left out; otherwise it is the only one served. A
// client skips that test and the group test, and considers each player in its list.
void NetworkView::SendState(const SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const std::vector<NetworkPlayerRecord> players = manager->CopyPlayers();
    // These pointers refer into the local copy of the players, which must therefore stay unchanged
    // until the sends are done.
    std::vector<const NetworkPlayerRecord*> updates, initials;
    for (const NetworkPlayerRecord& player : players)
    {
        const bool matches = broadcast ? player.address != target : player.address == target;
        const bool eligible = manager->IsClient() || (matches && manager->IsSendingEnabled(player.address, m_Group));
        // GetScope may add an entry to m_Scope, so it is asked only about players that passed the
        // earlier tests.
        if (!eligible || !GetScope(player.scopeIndex))
            continue;
        if (GetInitialStateSent(player.scopeIndex))
        {
            updates.push_back(&player);
        }
        else
        {
            initials.push_back(&player);
            // The mark is set as soon as the player is listed, so the next SendState puts it among
            // the updates.
            SetInitialStateSent(player.scopeIndex, true);
        }
    }
    const bool delta = m_StateSynchronization == 1;
    // A delta can be read only against the state before it, so delta updates must arrive complete
    // and in order. A full state stands alone, and a lost one is made good by the next.
    const PacketReliability reliability = delta ? kReliableOrdered : kUnreliableSequenced;
    BitStream stream;

    // Sends the packed stream to each player, proxied ones as a raw relay
    // block through the proxy.
    auto sendToEach =
        [&](const std::vector<const NetworkPlayerRecord*>& list, PacketReliability sendReliability, bool initial)
    {
        for (const NetworkPlayerRecord* player : list)
        {
            if (player->relayedByProxy)
            {
                // The relay block is one request byte, four address bytes, two port bytes and then
                // the packed stream from offset 7, so a 30-byte stream makes 37 bytes. The stream
                // is captured by reference, so what goes out is whatever PackState wrote last.
                std::vector<uint8_t> block(1 + 6 + stream.GetNumberOfBytesUsed());
                block[0] = kRelayRequest;
                std::memcpy(&block[1], &player->address.binaryAddress, 4);
                std::memcpy(&block[5], &player->address.port, 2);
                std::memcpy(&block[7], stream.GetData(), stream.GetNumberOfBytesUsed());
                if (!manager->GetPeer()->Send(block.data(), block.size(), kHighPriority, sendReliability, 0,
                                              manager->GetProxyAddress(), false))
                    manager->NetworkError(nullptr, initial ? "Failed to send relayed initial update"
                                                           : "Failed to send relayed state update");
                manager->NetworkLog(nullptr,
                                    initial ? "Sending initial state relay message through proxy, destination is %s"
                                            : "Sending state update relay message through proxy, destination is %s",
                                    player->address.ToString().c_str());
            }
            else if (!manager->GetPeer()->Send(stream, kHighPriority, sendReliability, 0, player->address, false))
            {
                manager->NetworkError(nullptr,
                                      initial ? "Failed to send initial update" : "Failed to send state update");
            }
        }
    };

    // Updates must be packed before the initial states, which replace m_LastSentState with the
    // current state. In the opposite order the comparison would find no change, and players
    // already in step would miss this update.
    if (!updates.empty())
    {
        std::vector<uint8_t> newState;
        newState.reserve(m_LastSentState.size());
        const bool changed = PackState(stream, delta ? m_LastSentState.data() : nullptr,
                                       delta ? m_LastSentState.size() : 0, delta ? &newState : nullptr, kStateUpdate);
        if (changed)
        {
            sendToEach(updates, reliability, false);
            manager->NetworkLog(nullptr, "Sending generic state update, broadcast %s, view ID '%s'\n",
                                broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // The base moves on only when an update went out, so it keeps matching what receivers
            // hold. Outside delta mode newState stays empty, and so does the base.
            m_LastSentState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> newState;
        newState.reserve(m_LastSentState.size());
        // The result is ignored on purpose: a new player needs this message even when nothing
        // changed, because in delta mode ReceiveState drops updates until one has arrived. It is
        // packed without a base and sent reliably in either mode.
        PackState(stream, nullptr, 0, delta ? &newState : nullptr, kInitialState);
        sendToEach(initials, kReliableOrdered, true);
        manager->NetworkLog(nullptr, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                            broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        m_LastSentState.swap(newState);
    }
}

void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool delta = m_StateSynchronization == 1;
    if (messageID == kInitialState)
    {
        m_HasReceivedInitialState = true;
        // An initial state is packed without a base, so the old one is dropped here to read it the
        // same way.
        m_LastReceivedState.clear();
    }
    else if (delta && !m_HasReceivedInitialState)
    {
        if (manager != nullptr)
            manager->NetworkError(
                nullptr,
                "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                m_ViewID.ToString().c_str());
        return;
    }
    std::vector<uint8_t> newState;
    newState.reserve(m_LastReceivedState.size());
    StatePacker packer =
        delta ? StatePacker(stream, &newState, m_LastReceivedState.data(), m_LastReceivedState.size(), true)
              : StatePacker(stream, true);
    Component* observed = m_Observed;
    if (observed == nullptr)
    {
        MIREL_LOG_REPORT("Receiving state for an object whose network view exists but the observed object no longer "
                         "exists",
                         kLogModeInfo, GetInstanceID());
    }
    else
    {
        const int kind = StateClassOf(*observed);
        if (kind < 0 || gSerializers[kind] == nullptr)
            MIREL_LOG_REPORT("Network View synchronization error. Received packet but the observed class is not "
                             "supported as a synchronization type",
                             kLogModeError, GetInstanceID());
        else
            gSerializers[kind](*observed, packer, info);
    }
    if (manager != nullptr)
        manager->NetworkLog(nullptr, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // The state just read becomes the base for the next delta, the counterpart of the swap in
    // SendState.
    m_LastReceivedState.swap(newState);
}

// --- script remote procedure calls ---

LayerState<NetworkState> gNetworkState("network");

namespace
{
NetworkScriptCalls gScriptCalls;

// Streams below this size are forwarded through a buffer on the stack.
constexpr size_t kStackForwardBytes = 2000;
} // namespace

// The name set filters repeats, so only the first registration of a name reaches the peer. With no
// manager yet, the name is just remembered.
void NetworkView::RegisterScriptRPC(const std::string& name)
{
    if (name.empty() || !gNetworkState->scriptRPCNames.insert(name).second)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && !manager->GetPeer()->IsRPCRegistered(name))
        manager->GetPeer()->RegisterRPC(name, &NetworkView::ReceiveRPC);
}

const std::set<std::string>& NetworkView::GetScriptRPCNames()
{
    return gNetworkState->scriptRPCNames;
}

void NetworkView::SetScriptCalls(const NetworkScriptCalls& calls)
{
    gScriptCalls = calls;
    SeamRegistry::Note("SetNetworkScriptCalls", calls);
}

const NetworkScriptCalls& NetworkView::GetScriptCalls()
{
    return gScriptCalls;
}

// The payload is the view ID, three mode bits, a target bit if the low two mode bits are both set,
// a 32-bit player number if that bit is set, and then the arguments. Reads must follow this order,
// since nothing in the stream marks where a field begins.
void NetworkView::ReceiveRPC(const RPCParameters& call)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const std::string name = call.functionName;
    // Exactly the call's bits: the last byte's unused bits are no argument.
    BitStream stream;
    stream.WriteBits(call.input, call.numberOfBitsOfData, false);
    NetworkViewID viewID;
    viewID.Read(stream);
    uint8_t mode = 0;
    stream.ReadBits(&mode, 3, true);
    manager->NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name.c_str(), mode & 3,
                        call.sender.ToString().c_str());

    // Only the low two bits decide: modes 3 and 7 both carry a target bit, while in mode 2 the
    // arguments start right after the mode.
    if ((mode & 3) == 3)
    {
        bool hasTarget = false;
        stream.ReadBit(hasTarget);
        if (hasTarget)
        {
            int32_t target = 0;
            stream.Read(target);
            manager->NetworkLog(nullptr, "RPC '%s' is for player %d alone: forwarding it", name.c_str(), int(target));
            // The same call without its target: view ID, mode, a clear
            // target bit, then the arguments as they came.
            BitStream forwarded;
            viewID.Write(forwarded);
            // All three mode bits are passed on, so a mode of 7 is forwarded as 7, not as 3.
            const uint8_t lowBits = uint8_t(mode & 7);
            forwarded.WriteBits(&lowBits, 3, true);
            forwarded.Write0();
            const size_t bits = stream.GetNumberOfUnreadBits();
            // Rounds up to whole bytes: 13 remaining bits need 2.
            const size_t bytes = (bits + 7) / 8;
            uint8_t onStack[kStackForwardBytes];
            std::vector<uint8_t> onHeap;
            uint8_t* buffer = onStack;
            if (bytes >= kStackForwardBytes)
            {
                onHeap.resize(bytes);
                buffer = onHeap.data();
            }
            // Reading and writing pass the same alignment flag, so a partly filled last byte comes
            // out as it went in.
            if (bits > 0 && stream.ReadBits(buffer, bits, false))
                forwarded.WriteBits(buffer, bits, false);
            manager->RelayRPCToPlayer(name, forwarded, int(target));
            return;
        }
    }

    NetworkView* view = manager->ViewIDLookup(viewID);
    if (view == nullptr)
    {
        manager->NetworkWarning(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                                name.c_str(), viewID.ToString().c_str());
        return;
    }
    // This test comes before the relay, so a call for a disabled group is neither passed on nor
    // run here.
    if (!manager->IsReceivingEnabled(call.sender, view->GetGroup()))
    {
        manager->NetworkInfo(nullptr, "RPC %s is ignored since the group of the network view is disabled.",
                             name.c_str());
        return;
    }
    // RelayRPC gets the stream rewound to the view ID, while the script must start at its
    // arguments. The saved offset restores that position wherever the relay left the reader.
    const size_t argumentsAt = stream.GetReadOffset();
    stream.ResetReadPointer();
    manager->RelayRPC(name, mode, viewID, view->GetGroup(), call.remoteTimestamp, call.sender, stream);
    stream.SetReadOffset(argumentsAt);

    NetworkMessageInfo info;
    info.timestamp = NetworkManager::TimestampToSeconds(call.remoteTimestamp);
    info.sender = manager->GetPlayerID(call.sender);
    info.viewID = viewID;
    // With no script hook installed, or a view without a game object, the call ends here, although
    // it has already been relayed.
    if (gScriptCalls.invokeRPC != nullptr && view->GetGameObjectPtr() != nullptr)
        gScriptCalls.invokeRPC(view->GetGameObject(), name, stream, info, view);
}

} // namespace Mirel
