/*
 * Keeps the state of one network session: opening it as a server or requesting a connection as a
 * client, looking up its players and views, and ending it. InitializeServer first runs Disconnect,
 * which returns the session fields to their defaults, and then takes the server role;
 * ConnectToHost only sends a request and leaves the role as it was. Player lookups scan m_Players
 * by ID or address. A player's scopeIndex is a slot in m_ScopeIndices that the views use too:
 * ClientDisconnected frees the slot and AllocateScopeIndex hands it out again. Settings such as
 * the send rate and the proxy survive Disconnect.
 */
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManagerImpl.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Serialize/CloneObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdarg>

namespace Mirel
{

namespace
{

// Shared by the constructor and PlayerQuitting, so that a quit returns the proxy to the value it
// started with.
constexpr uint16_t kDefaultProxyPort = 10746;
} // namespace

// Null when the slot is empty, so callers must check. The cast is unchecked: the slot must hold
// nothing but a NetworkManager.
NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(kNetworkManagerSlot));
}

// Only these three settings are serialized; session state is not. The strings name the fields in
// the data, so they must stay stable. The reverse prefab map is not stored either, because
// AwakeObject derives it from m_AssetToPrefab.
template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
MIREL_IMPLEMENT_TRANSFER(NetworkManager)

NetworkManager::NetworkManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_PacketQueueActive(true)
    , m_Sendrate(15.0f)
    , m_LastSendTime(-1.0f)
    , m_PeerType(kNetworkPeerNone)
    , m_PlayerID(-1)
    , m_HighestPlayerID(0)
    , m_ViewIDReserve(100)
    , m_Peer(new NetPeer())
    , m_DebugLevel(0)
    , m_SendGroups(0)
    , m_PlayerLimit(0)
    , m_ProxyAddress(0, kDefaultProxyPort)
    , m_UseProxy(false)
    , m_RelayPort(0)
    , m_LevelPrefix(0)
{
    // Needs m_Peer, which the initialiser list has already made. The role is still
    // kNetworkPeerNone, so no disconnection message goes out.
    Disconnect(0, true);
    RegisterBuiltinRPCs();
}

NetworkManager::~NetworkManager()
{
    // The views outlive nothing here: unlink them so that their nodes do
    // not point into freed heads.
    m_SyncedViews.ClearList();
    m_UnsyncedViews.ClearList();
    m_AllViews.ClearList();
    m_Packet.reset();
    m_Peer.reset();
}

void NetworkManager::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    m_PrefabToAsset.clear();
    // When two GUIDs name the same prefab, insert keeps the first one met, which is the lower in
    // GUIDLess order; later ones do not replace it.
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.insert(std::make_pair(entry.second.GetInstanceID(), entry.first));
}

void NetworkManager::SetSendRate(float rate)
{
    // Written as a test for greater than zero so that a NaN, which fails every comparison, also
    // falls to 1.
    m_Sendrate = rate > 0.0f ? rate : 1.0f;
}

// Formats only after the level test, so a suppressed message costs little. With m_DebugLevel 1,
// minimum levels 0 and 1 are reported and 2 is dropped. The caller keeps ownership of args and
// must call va_end itself.
void NetworkManager::NetworkReport(int minimumLevel, LogMode mode, Object* context, const char* format, va_list args)
{
    if (m_DebugLevel < minimumLevel)
        return;
    MIREL_LOG_REPORT(VFormat(format, args), mode, context ? context->GetInstanceID() : 0);
}

void NetworkManager::NetworkError(Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkReport(0, kLogModeError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkWarning(Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkReport(0, kLogModeError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkInfo(Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkReport(1, kLogModeInfo, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkLog(Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetworkReport(2, kLogModeInfo, context, format, args);
    va_end(args);
}

// Safe to repeat with no session running: the constructor and InitializeServer both rely on that.
// A false resetSecurity keeps the incoming password for the next session.
void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    // The host leaves the master server's list first, while the peer still
    // runs.
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->CloseQueryConnection();
    }
    // A negative timeout counts as 0; converted directly to unsigned it would become a very long
    // wait.
    m_Peer->Shutdown(unsigned(timeoutMs > 0 ? timeoutMs : 0));
    // Sent before the fields below are reset, so that handlers still see the old role, player ID
    // and player list.
    if (m_PeerType == kNetworkPeerServer || m_PeerType == kNetworkPeerClient)
        SendNetworkMessageToAll(kOnDisconnectedFromServer, kNetDisconnectionNotification);
    if (resetSecurity)
        m_Peer->SetIncomingPassword("");
    m_Players.clear();
    ClearRPCBuffer();
    m_PeerType = kNetworkPeerNone;
    m_PacketQueueActive = true;
    m_SendGroups = 0;
    m_ServerAddress = UNASSIGNED_SYSTEM_ADDRESS;
    m_ConnectPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0f;
    // The swap also releases the storage, so the next session hands out scope indices from 0
    // again. The views are reset along with it because their own per-index state would otherwise
    // refer to players of the old session.
    std::vector<bool>().swap(m_ScopeIndices);
    for (auto& node : m_AllViews)
        node.GetData()->ResetOnDisconnect();
}

// Lighter than Disconnect: the peer is not shut down, and the player ID, buffered calls and server
// address stay. The message goes first so that handlers can still read the role and the players.
void NetworkManager::DropSession(int reason)
{
    SendNetworkMessageToAll(kOnDisconnectedFromServer, reason);
    m_PeerType = kNetworkPeerNone;
    m_Players.clear();
}

void NetworkManager::PlayerQuitting()
{
    // A quit callback without a requested quit leaves the session and its settings alone.
    if (!GetPlayerLibraryHooks().getQuitRequested())
        return;
    Disconnect(100, true);
    m_ViewIDReserve = 100;
    m_PlayerLimit = 0;
    m_ProxyAddress = SystemAddress(0, kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
    ResetOutsideServices();
}

// Outside services: the facilitator, the master server's redirection and
// the connection tester.
void NetworkManager::ResetOutsideServices()
{
    m_FacilitatorAddress = SystemAddress(0, 50005);
    m_TesterAddress = SystemAddress(0, 10737);
    m_ConnectionTester.reset();
    m_TesterStatus = -1;
}

// The address is returned even when it is empty; resolve only decides whether that is reported, so
// callers must check the result themselves.
SystemAddress NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (m_FacilitatorAddress.binaryAddress == 0 && resolve)
        ErrorString("Cannot resolve facilitator address, make sure you are connected to the internet before attempting "
                    "operations which require access to the facilitator (like connection testing) or set the address "
                    "to something accessible to you.");
    return m_FacilitatorAddress;
}

void NetworkManager::SetFacilitatorAddress(const SystemAddress& address)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_PrevFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_Peer->IsConnected(m_PrevFacilitatorAddress) &&
        !m_Peer->Connect(address.AddressText().c_str(), address.port, "", 12, 500))
        ErrorString("Internal problem connecting to new facilitator address");
}

int NetworkManager::StartConnectionTest(int mode)
{
    // The tester is made on first use and kept for later tests, until ResetOutsideServices drops
    // it.
    if (!m_ConnectionTester)
        m_ConnectionTester.reset(new ConnectionTester(*this));
    if (m_TesterAddress.binaryAddress == 0)
        ErrorString("Cannot resolve connection tester address, set the address to something accessible to you.");
    m_ConnectionTester->Start(mode, m_TesterAddress);
    m_TesterStatus = m_ConnectionTester->GetStatus();
    return m_TesterStatus;
}

// Polls the tester if there is one; otherwise answers the stored status, which is -1 initially and
// after a reset.
int NetworkManager::TestConnection()
{
    return m_ConnectionTester ? m_ConnectionTester->Update() : m_TesterStatus;
}

bool NetworkManager::InitializeServer(int connections, uint16_t port, const char* bindAddress)
{
    // Keeps the incoming password, since a host sets it before starting. The earlier session is
    // gone even if the startup below fails.
    Disconnect(0, false);
    // A negative count becomes 0 instead of wrapping to a huge limit.
    const unsigned limit = connections > 0 ? unsigned(connections) : 0u;
    if (!m_Peer->Startup(limit, port, bindAddress))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_Peer->SetMaximumIncomingConnections(limit);
    m_PlayerLimit = int(limit);
    m_PeerType = kNetworkPeerServer;
    m_PlayerID = 0;
    m_SendGroups = kAllGroups;
    // Restarts view ID allocation for the new session with the batch size unchanged and the
    // current reserve, so SetViewIDReserve has to be called before this point to count.
    m_ViewIDAllocator.Clear(m_ViewIDAllocator.GetBatchSize(), uint32_t(m_ViewIDReserve), 0, 0);
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");
    // A proxy failure is only reported: the server keeps running and the method still answers
    // true.
    if (m_UseProxy && m_ProxyAddress.binaryAddress != 0)
    {
        if (!m_Peer->Connect(m_ProxyAddress.AddressText().c_str(), m_ProxyAddress.port, m_ProxyPassword))
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
    }
    // Comes last so that handlers find the server role and player ID 0 already in place.
    SendNetworkMessageToAll(kOnServerInitialized, m_PlayerID);
    return true;
}

// An answer of 0 means that the request was sent, not that the host accepted it; neither the role
// nor the player ID changes here. A peer that is already active is reused, otherwise one is
// started with a single connection on a free port.
int NetworkManager::ConnectToHost(const std::string& host, uint16_t port, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, nullptr))
    {
        ErrorString("Failed to initialize network interface.");
        return -3;
    }
    // With a proxy the connection goes to the proxy under the proxy's own password. The real
    // host's address and password are put aside in m_ServerAddress and m_ConnectPassword; a host
    // that FromString rejects or an empty password leaves the earlier value there.
    if (m_UseProxy)
    {
        if (!m_Peer->Connect(m_ProxyAddress.AddressText().c_str(), m_ProxyAddress.port, m_ProxyPassword))
        {
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        SystemAddress server;
        if (server.FromString(host.c_str(), port))
            m_ServerAddress = server;
        if (!password.empty())
            m_ConnectPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), port, password))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                    "existing connections.");
        return -3;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::SetUseProxy(bool use, const SystemAddress& proxy, const std::string& password)
{
    m_UseProxy = use;
    m_ProxyAddress = proxy;
    m_ProxyPassword = password;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password);
}

SystemAddress NetworkManager::GetLocalAddress() const
{
    return m_Peer->GetInternalID();
}

uint16_t NetworkManager::GetInternalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

// Answers -1 for an unknown address, which ClientDisconnected uses to recognise a stranger.
int NetworkManager::GetPlayerID(const SystemAddress& address) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return record.playerID;
    return -1;
}

SystemAddress NetworkManager::GetPlayerAddress(int playerID) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.playerID == playerID)
            return record.address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

// The pointer leads into m_Players, so it must not be kept across anything that adds, erases or
// clears players.
NetworkPlayerRecord* NetworkManager::FindPlayer(int playerID)
{
    for (NetworkPlayerRecord& record : m_Players)
        if (record.playerID == playerID)
            return &record;
    return nullptr;
}

NetworkPlayerRecord* NetworkManager::FindPlayerByAddress(const SystemAddress& address)
{
    for (NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return &record;
    return nullptr;
}

// An unknown address counts as disabled, so nothing is accepted for a group from a peer without a
// record.
bool NetworkManager::IsReceivingEnabled(const SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return GroupBit(record.receiveGroups, group);
    return false;
}

bool NetworkManager::IsSendingEnabled(const SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& record : m_Players)
        if (record.address == address)
            return GroupBit(record.sendGroups, group);
    // The cast is needed because the logging helpers are not const; the message appears only from
    // debug level 1.
    const_cast<NetworkManager*>(this)->NetworkInfo(
        nullptr, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
    return false;
}

// Searches the synced and unsynced lists but not m_AllViews, so a view in neither is not found. A
// miss is logged as an error and gives null.
NetworkView* NetworkManager::ViewIDLookup(const NetworkViewID& viewID)
{
    for (List<NetworkView>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (auto& node : *list)
            if (node.GetData()->GetViewID() == viewID)
                return node.GetData();
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()));
    return nullptr;
}

// One above the highest scene ID in m_AllViews; gaps are not filled. Scene IDs 1, 2 and 5 give 6,
// and with no scene views the result is 1.
NetworkViewID NetworkManager::NextSceneViewID()
{
    uint32_t highest = 0;
    for (auto& node : m_AllViews)
    {
        const NetworkViewID id = node.GetData()->GetViewID();
        if (id.IsSceneID() && id.GetIDValue() > highest)
            highest = id.GetIDValue();
    }
    return NetworkViewID::Scene(highest + 1);
}

// Keeps the ID if it is a nonzero scene ID that no other listed view holds; the view itself is
// left out of the comparison, or it would clash with its own ID. Otherwise the caller gets a fresh
// ID and must assign it, as the view is not changed here.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID)
{
    bool valid = viewID.IsSceneID() && viewID.GetIDValue() != 0;
    for (List<NetworkView>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (auto& node : *list)
            if (valid && node.GetData() != view && node.GetData()->GetViewID() == viewID)
                valid = false;
    if (valid)
        return viewID;
    LogString(Format("Fixing invalid scene view ID %s", viewID.ToString().c_str()));
    return NextSceneViewID();
}

// Takes the lowest free slot and grows the vector only when all are in use: {true, false, true}
// gives 1, {true, true} gives 2. Each view then starts in scope for that index.
int NetworkManager::AllocateScopeIndex()
{
    size_t index = 0;
    while (index < m_ScopeIndices.size() && m_ScopeIndices[index])
        ++index;
    if (index == m_ScopeIndices.size())
    {
        m_ScopeIndices.push_back(true);
        for (auto& node : m_AllViews)
            node.GetData()->SetScope(int(index), true);
        return int(index);
    }
    m_ScopeIndices[index] = true;
    for (auto& node : m_AllViews)
    {
        // A reused slot still carries the flag of the player who held it before; without clearing
        // it the newcomer would count as having received the initial state.
        node.GetData()->SetInitialStateSent(int(index), false);
        node.GetData()->SetScope(int(index), true);
    }
    return int(index);
}

void NetworkManager::ClientDisconnected(const SystemAddress& address)
{
    const int id = GetPlayerID(address);
    if (id == -1)
    {
        ErrorString("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Cannot be null, since GetPlayerID has just matched the same address. The flag is set before
    // the message so that handlers can tell that this player is leaving while its record still
    // exists.
    FindPlayerByAddress(address)->disconnecting = true;
    SendNetworkMessageToAll(kOnPlayerDisconnected, id);
    // Searches afresh after the message instead of reusing a pointer, because handlers may have
    // changed the list. The loop stops right after the erase, which shifts the later elements.
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        const int scope = m_Players[i].scopeIndex;
        // The slot is only marked free; the vector keeps its size so that other players' indices
        // stay valid.
        if (scope >= 0 && size_t(scope) < m_ScopeIndices.size())
            m_ScopeIndices[size_t(scope)] = false;
        m_Players.erase(m_Players.begin() + long(i));
        break;
    }
    // Listing the player lets its calls be dropped later, once its views are gone; the immediate
    // check covers a player who owns none now.
    if (m_BufferedCallsPerPlayer.count(id) != 0)
    {
        m_DepartedWithCalls.push_back(id);
        ForgetDepartedPlayersCalls();
    }
}

} // namespace Mirel
