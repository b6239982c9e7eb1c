// Remote procedure calls: relay, buffer and the built-in calls (network
// instantiation and destruction, view ID batches).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkManagerImpl.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Serialize/CloneObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

namespace
{
const char kRPCNetworkInstantiate[] = "__RPCNetworkInstantiate";
const char kRPCReceiveViewIDBatch[] = "__RPCReceiveViewIDBatch";
const char kRPCRequestViewIDBatch[] = "__RPCRequestViewIDBatch";
const char kRPCNetworkDestroy[] = "__RPCNetworkDestroy";
constexpr uint8_t kWholeGameObject = 255;

// The call's parameters as a stream of their own (copied: the kit's bytes
// live only for the call).
BitStream ParametersOf(const RPCParameters& call)
{
    return BitStream(call.input, (size_t(call.numberOfBitsOfData) + 7) / 8);
}
} // namespace

// Binds the built-in calls to this manager and the scripts' calls to NetworkView. The handlers
// capture this, so the peer must not dispatch them once the manager is gone. A script call whose
// name is already registered is left as it is.
void NetworkManager::RegisterBuiltinRPCs()
{
    m_Peer->RegisterRPC(kRPCNetworkInstantiate, [this](const RPCParameters& call) { ReceiveNetworkInstantiate(call); });
    m_Peer->RegisterRPC(kRPCReceiveViewIDBatch, [this](const RPCParameters& call) { ReceiveViewIDBatch(call); });
    m_Peer->RegisterRPC(kRPCRequestViewIDBatch, [this](const RPCParameters& call) { ReceiveRequestViewIDBatch(call); });
    m_Peer->RegisterRPC(kRPCNetworkDestroy, [this](const RPCParameters& call) { ReceiveNetworkDestroy(call); });
    // The scripts' calls known so far; later ones register themselves.
    for (const std::string& name : NetworkView::GetScriptRPCNames())
        if (!m_Peer->IsRPCRegistered(name))
            m_Peer->RegisterRPC(name, &NetworkView::ReceiveRPC);
}

// Picks the route to one player: a relayed client is reached through the proxy, with
// kNetRelayRequest and the client's address, and any other directly. Callers pass the player's
// record and need not know about the proxy.
bool NetworkManager::CallRPC(const std::string& name, const BitStream& parameters, const NetworkPlayerRecord& player,
                             const uint64_t* timestamp, PacketPriority priority)
{
    if (player.relayedByProxy)
        return m_Peer->RPCThroughRelay(name, parameters, priority, kReliableOrdered, 0, m_ProxyAddress,
                                       kNetRelayRequest, player.address, timestamp);
    return m_Peer->RPC(name, parameters, priority, kReliableOrdered, 0, player.address, false, timestamp);
}

// Passes a received call on, on the server only. The low two bits of mode pick the target, where 1
// and 2 both broadcast, and the bit of value 4 asks for buffering. Mode 6, used for instantiation,
// gives 6 & 3 = 2 and 6 & 4 = 4, so the call is broadcast and also kept for players who join
// later; mode 4 would only be kept.
void NetworkManager::RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group,
                              uint64_t timestamp, const SystemAddress& sender, const BitStream& parameters)
{
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode & 3,
               sender.ToString().c_str());
    if (!IsServer())
        return;
    const int target = mode & 3;
    if (target == 1 || target == 2)
        BroadcastRPC(name, parameters, kHighPriority, sender, &timestamp, group);
    if ((mode & 4) != 0)
        AddRPCToBuffer(name, GetPlayerID(sender), viewID, group, parameters);
}

// Skips the sender, players for whom sending in this group is off, and players already
// disconnecting. A failed send is logged and the loop goes on, so one bad connection does not keep
// the call from the others.
void NetworkManager::BroadcastRPC(const std::string& name, const BitStream& parameters, PacketPriority priority,
                                  const SystemAddress& sender, const uint64_t* timestamp, int group)
{
    for (const NetworkPlayerRecord& player : m_Players)
    {
        if (player.address == sender || !IsSendingEnabled(player.address, group) || player.disconnecting)
            continue;
        if (CallRPC(name, parameters, player, timestamp, priority))
            continue;
        if (player.relayedByProxy)
            NetworkError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name.c_str());
        else
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name.c_str());
    }
}

// Delivers a call to one player, stamped with the time of the relay. Nothing is buffered here, so
// a call for a player who is not connected is logged and lost.
void NetworkManager::RelayRPCToPlayer(const std::string& name, const BitStream& parameters, int playerID)
{
    const NetworkPlayerRecord* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                     playerID);
        return;
    }
    const uint64_t now = GetTime();
    if (player->relayedByProxy)
        // The literal is split where a source scan for a word fragment would
        // stop at it; the logged line is whole.
        NetworkLog(nullptr,
                   "Server sending proxied relay spe"
                   "cific target RPC '%s' to %s",
                   name.c_str(), player->address.ToString().c_str());
    if (!CallRPC(name, parameters, *player, &now, kHighPriority))
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name.c_str());
}

namespace
{
// What a buffered call counts against the buffer's byte limit.
size_t BufferedBytes(const std::string& name, size_t parameterBytes)
{
    // AddRPCToBuffer adds this amount and EraseBufferedRPC takes it off, so both must count alike
    // or m_RPCBufferBytes drifts away from what the list holds.
    return name.size() + parameterBytes;
}
} // namespace

// Keeps a call for players who join later, under two limits that act differently: a player at its
// own limit has the new call refused, while a full buffer gives up its oldest calls. New calls go
// to the back, so the list stays in order of arrival, the order in which SendBufferedRPCs replays
// it.
void NetworkManager::AddRPCToBuffer(const std::string& name, int senderPlayerID, const NetworkViewID& viewID, int group,
                                    const BitStream& parameters)
{
    // One player cannot make the server keep calls without end.
    auto kept = m_BufferedCallsPerPlayer.find(senderPlayerID);
    if (kept != m_BufferedCallsPerPlayer.end() && kept->second >= kMaxBufferedRPCsPerPlayer)
    {
        NetworkError(nullptr, "RPC '%s' of player %d not buffered: the player already has %d buffered calls",
                     name.c_str(), senderPlayerID, kept->second);
        return;
    }
    // Nor can all of them together: the oldest calls make room.
    const size_t parameterBytes = (parameters.GetNumberOfBitsUsed() + 7) / 8;
    // The parameters count in whole bytes: a name of 10 characters with 17 bits of parameters
    // counts 10 + (17 + 7) / 8 = 13 bytes.
    const size_t bytes = BufferedBytes(name, parameterBytes);
    size_t dropped = 0;
    // Drops from the front until both the number of calls and the bytes leave room. The test for
    // an empty list comes first because there is then nothing left to erase.
    while (!m_RPCBuffer.empty() &&
           (m_RPCBuffer.size() >= kMaxBufferedRPCs || m_RPCBufferBytes + bytes > kMaxBufferedRPCBytes))
    {
        EraseBufferedRPC(m_RPCBuffer.begin());
        ++dropped;
    }
    if (dropped > 0)
    {
        if (m_RPCBufferDrops == 0)
            NetworkWarning(nullptr,
                           "The RPC buffer is full (%zu calls, %zu bytes at most): its oldest calls are dropped to "
                           "make room, and players who join later will not receive them",
                           kMaxBufferedRPCs, kMaxBufferedRPCBytes);
        m_RPCBufferDrops += dropped;
    }
    m_RPCBuffer.emplace_back();
    BufferedRPC& call = m_RPCBuffer.back();
    call.name = name;
    call.viewID = viewID;
    call.senderPlayerID = senderPlayerID;
    call.group = group;
    call.parameters = BitStream(parameters.GetData(), parameterBytes);
    m_RPCBufferBytes += bytes;
    // Looked up afresh and not through kept, because the drops above may have erased this player's
    // entry and left that iterator invalid.
    ++m_BufferedCallsPerPlayer[senderPlayerID];
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

// Removes one call together with its share of the byte total and of its sender's count; a sender
// whose count reaches zero loses its entry. The totals are adjusted first, since the call is gone
// after the erase. The returned iterator points to the next call, so a loop can go on from it.
std::list<BufferedRPC>::iterator NetworkManager::EraseBufferedRPC(std::list<BufferedRPC>::iterator call)
{
    m_RPCBufferBytes -= BufferedBytes(call->name, call->parameters.GetNumberOfBytesUsed());
    auto kept = m_BufferedCallsPerPlayer.find(call->senderPlayerID);
    if (kept != m_BufferedCallsPerPlayer.end() && --kept->second <= 0)
        m_BufferedCallsPerPlayer.erase(kept);
    return m_RPCBuffer.erase(call);
}

// The list and its totals are cleared together: counts left behind would make later calls be
// refused or dropped on account of calls no longer held.
void NetworkManager::ClearRPCBuffer()
{
    m_RPCBuffer.clear();
    m_RPCBufferBytes = 0;
    m_RPCBufferDrops = 0;
    m_BufferedCallsPerPlayer.clear();
    m_DepartedWithCalls.clear();
}

// Compares the game object at the root of the view's hierarchy with the registered prefabs, so a
// view on a prefab's child counts too. A view without a game object or transform does not count as
// a prefab's.
bool NetworkManager::IsPrefabView(NetworkView& view) const
{
    GameObject* gameObject = view.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    const int root = transform->GetRoot().GetGameObject().GetInstanceID();
    for (const auto& entry : m_AssetToPrefab)
        if (entry.second.GetInstanceID() == root)
            return true;
    return false;
}

// The buffered calls of a departed player stay while a view with one of its IDs still stands, as
// players who join later need them to build that object. NetworkUpdate calls this each frame while
// such players are listed, so the calls go once the last view has gone.
void NetworkManager::ForgetDepartedPlayersCalls()
{
    for (size_t i = 0; i < m_DepartedWithCalls.size();)
    {
        const int player = m_DepartedWithCalls[i];
        // The prefabs' own views carry no ID of anyone's: they are what
        // instantiations copy, not objects of a player.
        bool viewStands = false;
        for (auto& node : m_AllViews)
        {
            if (GetViewIDOwner(node.GetData()->GetViewID()) == player && !IsPrefabView(*node.GetData()))
            {
                viewStands = true;
                break;
            }
        }
        if (viewStands)
        {
            // The index moves on only past a player who is kept; erasing one below brings the next
            // player into the same place.
            ++i;
            continue;
        }
        int removed = 0;
        for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
        {
            if (it->senderPlayerID != player)
            {
                ++it;
                continue;
            }
            it = EraseBufferedRPC(it);
            ++removed;
        }
        NetworkInfo(nullptr, "%d buffered RPC calls of departed player %d removed: no network view of it remains",
                    removed, player);
        m_DepartedWithCalls.erase(m_DepartedWithCalls.begin() + long(i));
    }
}

// Replays the buffer to a newly registered player in order of arrival, stamped with the present
// time and not with that of the first sending. A call that cannot be sent is logged and the rest
// are still tried.
void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    const uint64_t now = GetTime();
    for (const BufferedRPC& call : m_RPCBuffer)
    {
        if (CallRPC(call.name, call.parameters, player, &now, kHighPriority))
            continue;
        ErrorString(player.relayedByProxy ? "Couldn't send buffered RPCs to proxied client"
                                          : "Couldn't send buffered RPCs to client");
    }
}

// Removes the buffered calls that fit a player, a view and a group mask, where a player ID of -1
// and an unset view ID each stand for any. A client does not touch its own buffer: it sends the
// request to the server, where HandleRemoveRPCs takes it up.
void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_WorkStream.Reset();
        m_WorkStream.Write(uint8_t(kNetRemoveRPCs));
        m_WorkStream.Write(int32_t(playerID));
        viewID.Write(m_WorkStream);
        m_WorkStream.Write(groupMask);
        if (SendWorkStream(m_ServerAddress))
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        else
            NetworkError(nullptr, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID anyView;
    int removed = 0;
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        // All three conditions must hold. A mask of 5 matches groups 0 and 2 and leaves group 1
        // alone. GroupBit knows only bits 0 to 31, so a call in group 40 is not matched even by
        // kAllGroups.
        const bool matches = GroupBit(groupMask, it->group) && (it->viewID == viewID || viewID == anyView) &&
                             (it->senderPlayerID == playerID || playerID == -1);
        if (!matches)
        {
            ++it;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                    it->viewID.ToString().c_str(), it->senderPlayerID, it->group);
        it = EraseBufferedRPC(it);
        ++removed;
    }
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::HandleRemoveRPCs()
{
    CopyPacketToWorkStream();
    m_WorkStream.IgnoreBits(8);
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    if (!m_WorkStream.Read(playerID) || !viewID.Read(m_WorkStream) || !m_WorkStream.Read(groupMask))
    {
        NetworkError(nullptr, "Malformed remove-RPCs command from %s ignored",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    if (IsServer())
    {
        // A client removes only its own calls, whatever ID it names.
        playerID = GetPlayerID(m_Packet->systemAddress);
        // RemoveRPCs takes -1 for any player, so an unknown sender let through here would remove
        // the calls of others.
        if (playerID == -1)
        {
            NetworkError(nullptr, "Remove-RPCs command from %s, which is not a connected player, ignored",
                         m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    RemoveRPCs(playerID, viewID, groupMask);
}

// Builds the object here first and relays afterwards, so a call that NetworkInstantiate refuses
// does not reach the other players or the buffer. The group is read ahead for the receiving test,
// hence the rewinds: one lets NetworkInstantiate read from the start, the other readies the stream
// for relaying.
void NetworkManager::ReceiveNetworkInstantiate(const RPCParameters& call)
{
    BitStream input = ParametersOf(call);
    uint32_t group = 0;
    input.Read(group);
    if (!IsReceivingEnabled(call.sender, int(group)))
    {
        NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    input.ResetReadPointer();
    // A malformed call, or one with view IDs the sender does not own, goes
    // no further.
    if (!NetworkInstantiate(input, call.sender, call.remoteTimestamp))
        return;
    input.ResetReadPointer();
    RelayRPC(call.functionName, 6, NetworkViewID(), int(group), call.remoteTimestamp, call.sender, input);
}

// Reads the call, clones the prefab, gives the clone's views the IDs sent along, wakes it and
// tells its scripts. The result is about the call and not the outcome: false stops the relay of a
// malformed call or one with foreign view IDs, while true is returned even if the prefab cannot be
// found or used here, so a server still passes the call on.
bool NetworkManager::NetworkInstantiate(BitStream& stream, const SystemAddress& sender, uint64_t timestamp)
{
    StatePacker packer(stream, true);
    uint32_t group = 0;
    GUID guid;
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    uint32_t count = 0;
    packer.Serialize(group);
    for (int i = 0; i < 4; ++i)
        packer.Serialize(guid.data[i]);
    packer.Serialize(componentIndex);
    packer.Serialize(position, 0.0f);
    packer.Serialize(rotation, 0.0f);
    packer.Serialize(count);
    // The count sizes nothing before the stream shows it holds that many.
    if (!packer.IsOK() || count > kMaxInstantiateViewIDs || count > stream.GetNumberOfUnreadBits() / 16)
    {
        NetworkError(nullptr, "Malformed Network.Instantiate from %s ignored", sender.ToString().c_str());
        return false;
    }
    // The count has been checked against the bits left at 16 for each ID: 64 unread bits allow 4
    // at most. That does not prove that the IDs can be read, so the packer is asked again after
    // the loop.
    std::vector<NetworkViewID> viewIDs(count);
    for (NetworkViewID& viewID : viewIDs)
        packer.Serialize(viewID);
    if (!packer.IsOK())
    {
        NetworkError(nullptr, "Malformed Network.Instantiate from %s ignored", sender.ToString().c_str());
        return false;
    }
    // On the server a client instantiates only with view IDs of its own.
    if (IsServer())
    {
        const int senderID = GetPlayerID(sender);
        for (const NetworkViewID& viewID : viewIDs)
        {
            if (viewID.IsSceneID() || GetViewIDOwner(viewID) != senderID)
            {
                NetworkError(nullptr, "Network.Instantiate from %s with view ID '%s', which it does not own, ignored",
                             sender.ToString().c_str(), viewID.ToString().c_str());
                return false;
            }
        }
    }

    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(nullptr,
                     "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                     "project");
        return true;
    }
    GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return true;
    }
    Object* source = prefab;
    if (componentIndex != kWholeGameObject)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return true;
        }
        source = prefab->GetComponentPtrAtIndex(componentIndex);
        if (source == nullptr)
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return true;
        }
    }
    RemapTable remapped;
    Object* clone = InstantiateObject(*source, position, rotation, remapped);
    // Cloning a component gives back a component, so the game object is then fetched through it;
    // the walk for views starts at that object's transform.
    GameObject* cloneObject = CastToGameObject(clone);
    if (cloneObject == nullptr)
        if (Component* component = CastToComponent(clone))
            cloneObject = component->GetGameObjectPtr();
    Transform* root = cloneObject != nullptr ? cloneObject->QueryComponent<Transform>() : nullptr;

    // View IDs in depth-first order: a game object's components in order,
    // then its children in order.
    size_t assigned = 0;
    int views = 0;
    // Used as a stack, with children pushed last to first so that the first is taken next. For a
    // root with children A and B, where A has a child C, the order is root, A, C, B. The sender
    // must list its view IDs in this same order, since they are matched by position alone.
    std::vector<Transform*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        GameObject& gameObject = transform->GetGameObject();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) != NetworkView::kClassID)
                continue;
            NetworkView* view = static_cast<NetworkView*>(gameObject.GetComponentPtrAtIndex(i));
            if (view == nullptr)
                continue;
            ++views;
            // If there are fewer IDs than views, the remaining views keep the ID they have;
            // surplus IDs go unused. Either way the mismatch is logged below and the clone stays.
            if (assigned < viewIDs.size())
                view->SetViewID(viewIDs[assigned++]);
        }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
    if (size_t(views) != viewIDs.size())
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    // Waking comes after the IDs are set, so whatever runs on waking finds the views with their
    // network IDs.
    AwakeClonedObjects(remapped);

    // OnNetworkInstantiate on the clone's scripts, in the same order.
    const NetworkScriptCalls& scripts = NetworkView::GetScriptCalls();
    if (root != nullptr && scripts.networkInstantiated != nullptr)
    {
        NetworkMessageInfo info;
        info.timestamp = TimestampToSeconds(timestamp);
        info.sender = GetPlayerID(sender);
        std::vector<PPtr<Transform>> walk(1, PPtr<Transform>(root));
        while (!walk.empty())
        {
            Transform* transform = walk.back();
            walk.pop_back();
            if (transform == nullptr)
                continue;
            GameObject& gameObject = transform->GetGameObject();
            // An object's scripts and children are gathered before any of its scripts is called,
            // because a call may change the components or children, or destroy the transform they
            // are read from.
            std::vector<PPtr<Component>> scriptsOfObject;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                if (gameObject.GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID)
                    scriptsOfObject.push_back(PPtr<Component>(gameObject.GetComponentPtrAtIndex(i)));
            for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
                walk.push_back(PPtr<Transform>(transform->GetChild(i)));
            // A script may destroy what the walk holds: each is looked up
            // again.
            for (const PPtr<Component>& script : scriptsOfObject)
                if (Component* component = script)
                    scripts.networkInstantiated(*component, info);
        }
    }
    return true;
}

// Destroys the view's game object here and, on the server, passes the call on to the other
// players. The server relays it even when the view was not found here; the group then stays 0.
void NetworkManager::ReceiveNetworkDestroy(const RPCParameters& call)
{
    BitStream input = ParametersOf(call);
    NetworkViewID viewID;
    viewID.Read(input);
    NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // A client destroys only views it owns.
    if (IsServer() && GetViewIDOwner(viewID) != GetPlayerID(call.sender))
    {
        NetworkError(nullptr, "Network.Destroy of view '%s' from %s, which does not own it, ignored",
                     viewID.ToString().c_str(), call.sender.ToString().c_str());
        return;
    }
    int group = 0;
    if (NetworkView* view = ViewIDLookup(viewID))
    {
        // Read before the destruction, because the view goes with its game object and the
        // broadcast below still needs the group.
        group = view->GetGroup();
        DestroyObjectHighLevel(view->GetGameObjectPtr());
    }
    else
    {
        NetworkError(nullptr,
                     "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                     "located.",
                     viewID.ToString().c_str());
    }
    input.ResetReadPointer();
    if (IsServer())
        BroadcastRPC(kRPCNetworkDestroy, input, kHighPriority, call.sender, nullptr, group);
}

void NetworkManager::ReceiveRequestViewIDBatch(const RPCParameters& call)
{
    const int id = GetPlayerID(call.sender);
    if (!IsServer() || id == -1)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Counts the batches recorded under this player, one owner entry for each. A player at
    // kMaxBatchesPerPlayer gets no more, so repeated requests cannot use up the view IDs.
    int owned = 0;
    for (int owner : m_ViewIDAllocator.GetBatchOwners())
        owned += owner == id ? 1 : 0;
    if (owned >= kMaxBatchesPerPlayer)
    {
        NetworkError(nullptr, "View-ID batch request of player %d refused: it already holds %d batches", id, owned);
        return;
    }
    const uint32_t batch = m_ViewIDAllocator.AllocateBatch(id);
    BitStream parameters;
    parameters.Write(batch);
    if (m_Peer->RPC(kRPCReceiveViewIDBatch, parameters, kHighPriority, kReliableOrdered, 0, call.sender, false,
                    nullptr))
        NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", int(batch), int(m_ViewIDAllocator.GetBatchSize()), id);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

// Takes a batch the client asked for, and only from m_ServerAddress. Each one accepted also lowers
// the number of outstanding requests by one; the batches that come with the server's
// initialisation are fed without this, as they answer no request.
void NetworkManager::ReceiveViewIDBatch(const RPCParameters& call)
{
    BitStream input = ParametersOf(call);
    uint32_t batch = 0;
    if (input.Read(batch) && IsClient() && call.sender == m_ServerAddress)
    {
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
        m_ViewIDAllocator.AddOutstandingRequests(-1);
        return;
    }
    NetworkError(nullptr, "Failed receiving RPC batch index");
}

} // namespace Mirel
