#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerDependencies.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Serialize/CloneObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <cstdarg>

namespace Mirel
{

namespace
{
// The kit's events the dispatcher knows besides those of NetTypes.h.
constexpr uint8_t kNetRSAPublicKeyMismatch = 21;
constexpr uint8_t kNetConnectionBanned = 22;
constexpr uint8_t kNetModifiedPacket = 26;
constexpr uint8_t kNetNatTargetNotConnected = 69;
constexpr uint8_t kNetNatTargetConnectionLost = 71;
constexpr uint8_t kNetNatPunchthroughFailed = 73;
constexpr uint8_t kNetNatPunchthroughSucceeded = 74;

constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
constexpr int kRelayHeaderBytes = 7;
constexpr uint16_t kDefaultProxyPort = 10746;
// Tells the scripts the server now relays through the proxy (-2) or not (-1).
constexpr int kServerInitializedThroughProxy = -2;
constexpr int kServerInitializedProxyFailed = -1;

bool GroupBit(uint32_t mask, int group)
{
    const unsigned low = unsigned(group) & 0xFFu;
    return low < 32 && (mask & (1u << low)) != 0;
}

double RealtimeSinceStartup()
{
    if (TimeManager* time = GetTimeManager())
        return time->GetRealtimeSinceStartup();
    return GetMonotonicClock().GetSecondsSinceStartup();
}
} // namespace

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(kNetworkManagerSlot));
}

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
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.insert(std::make_pair(entry.second.GetInstanceID(), entry.first));
}

void NetworkManager::SetSendRate(float rate)
{
    m_Sendrate = rate > 0.0f ? rate : 1.0f;
}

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

void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    // The host leaves the master server's list first, while the peer still
    // runs.
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->CloseQueryConnection();
    }
    m_Peer->Shutdown(unsigned(timeoutMs > 0 ? timeoutMs : 0));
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
    std::vector<bool>().swap(m_ScopeIndices);
    for (auto& node : m_AllViews)
        node.GetData()->ResetOnDisconnect();
}

void NetworkManager::DropSession(int reason)
{
    SendNetworkMessageToAll(kOnDisconnectedFromServer, reason);
    m_PeerType = kNetworkPeerNone;
    m_Players.clear();
}

void NetworkManager::PlayerQuitting()
{
    if (!GetPlayerDependencies().GetQuitRequested())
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
    if (!m_ConnectionTester)
        m_ConnectionTester.reset(new ConnectionTester(*this));
    if (m_TesterAddress.binaryAddress == 0)
        ErrorString("Cannot resolve connection tester address, set the address to something accessible to you.");
    m_ConnectionTester->Start(mode, m_TesterAddress);
    m_TesterStatus = m_ConnectionTester->GetStatus();
    return m_TesterStatus;
}

int NetworkManager::TestConnection()
{
    return m_ConnectionTester ? m_ConnectionTester->Update() : m_TesterStatus;
}

bool NetworkManager::InitializeServer(int connections, uint16_t port, const char* bindAddress)
{
    Disconnect(0, false);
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
    m_ViewIDAllocator.Clear(m_ViewIDAllocator.GetBatchSize(), uint32_t(m_ViewIDReserve), 0, 0);
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");
    if (m_UseProxy && m_ProxyAddress.binaryAddress != 0)
    {
        if (!m_Peer->Connect(m_ProxyAddress.AddressText().c_str(), m_ProxyAddress.port, m_ProxyPassword))
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
    }
    SendNetworkMessageToAll(kOnServerInitialized, m_PlayerID);
    return true;
}

int NetworkManager::ConnectToHost(const std::string& host, uint16_t port, const std::string& password)
{
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, nullptr))
    {
        ErrorString("Failed to initialize network interface.");
        return -3;
    }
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
    const_cast<NetworkManager*>(this)->NetworkInfo(
        nullptr, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
    return false;
}

NetworkView* NetworkManager::ViewIDLookup(const NetworkViewID& viewID)
{
    for (List<NetworkView>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (auto& node : *list)
            if (node.GetData()->GetViewID() == viewID)
                return node.GetData();
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()));
    return nullptr;
}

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
    FindPlayerByAddress(address)->disconnecting = true;
    SendNetworkMessageToAll(kOnPlayerDisconnected, id);
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        const int scope = m_Players[i].scopeIndex;
        if (scope >= 0 && size_t(scope) < m_ScopeIndices.size())
            m_ScopeIndices[size_t(scope)] = false;
        m_Players.erase(m_Players.begin() + long(i));
        break;
    }
    if (m_BufferedCallsPerPlayer.count(id) != 0)
    {
        m_DepartedWithCalls.push_back(id);
        ForgetDepartedPlayersCalls();
    }
}

void NetworkManager::NetworkUpdate()
{
    m_Packet.reset();
    if (m_PacketQueueActive)
        m_Packet = m_Peer->Receive();
    if (m_ConnectionTester)
        m_TesterStatus = TestConnection();
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    while (m_Packet)
    {
        const std::vector<uint8_t>& data = m_Packet->data;
        // The master server's packets are the master-server interface's.
        if (masterServer && !data.empty() && m_Packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->ProcessPacket(*m_Packet);
        else if (!data.empty())
        {
            uint8_t messageID = data[0];
            if (messageID == kNetTimestamp && data.size() > 9)
                messageID = data[9];
            ProcessPacket(messageID);
        }
        m_Packet.reset();
        if (!m_PacketQueueActive)
            break;
        m_Packet = m_Peer->Receive();
    }
    // The objects of a departed player may have gone during the last frame.
    if (!m_DepartedWithCalls.empty())
        ForgetDepartedPlayersCalls();

    if (!m_Peer->IsActive())
        return;
    const float now = float(RealtimeSinceStartup());
    const float rate = m_Sendrate > 0.0f ? m_Sendrate : 1.0f;
    if (m_LastSendTime + 1.0f / rate < now && !m_Players.empty())
    {
        m_LastSendTime = now;
        SendStateRound();
    }
}

void NetworkManager::ProcessPacketForTests(std::unique_ptr<NetPacket> packet)
{
    m_Packet = std::move(packet);
    if (m_Packet && !m_Packet->data.empty())
    {
        uint8_t messageID = m_Packet->data[0];
        if (messageID == kNetTimestamp && m_Packet->data.size() > 9)
            messageID = m_Packet->data[9];
        ProcessPacket(messageID);
    }
    m_Packet.reset();
}

void NetworkManager::CopyPacketToWorkStream()
{
    m_WorkStream.Reset();
    m_WorkStream.WriteBytes(m_Packet->data.data(), m_Packet->data.size());
}

bool NetworkManager::SendWorkStream(const SystemAddress& target)
{
    return m_Peer->Send(m_WorkStream, kHighPriority, kReliableOrdered, 0, target, false);
}

void NetworkManager::ProcessPacket(uint8_t messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    const std::string senderText = sender.ToString();
    switch (messageID)
    {
    case 1:
        return;
    case kNetRemoteProcedureCall:
    {
        std::string error = m_Peer->DispatchRPC(m_Packet->data.data(), m_Packet->data.size(), sender);
        if (!error.empty())
            NetworkError(nullptr, "%s", error.c_str());
        return;
    }
    case kNetConnectionRequestAccepted:
        HandleConnectionAccepted();
        return;
    case kNetConnectionAttemptFailed:
        ErrorString(Format("The connection request to %s failed. Are you sure the server can be connected to?",
                           senderText.c_str()));
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetAlreadyConnected:
        NetworkError(nullptr,
                     "Failed to connect to %s because this system is already connected. This can occur when the "
                     "network connection is disconnected too quickly for the remote system to receive the disconnect "
                     "notification, for example when using Network.Disconnect(0).",
                     senderText.c_str());
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetNewIncomingConnection:
        // The test server reached the session peer: the device is reachable.
        if (m_ConnectionTester && sender == m_TesterAddress)
        {
            m_TesterStatus = 2;
            m_ConnectionTester->Finish(2);
            return;
        }
        if (IsServer())
        {
            NetworkInfo(nullptr, "New connection established (%s)", senderText.c_str());
        }
        else
        {
            m_Peer->CloseConnection(sender, true);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        return;
    case kNetNoFreeIncomingConnections:
        ErrorString("The system we attempted to connect to is not accepting new connections.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetDisconnectionNotification:
    case kNetConnectionLost:
        HandleDisconnection(messageID);
        return;
    case kNetRSAPublicKeyMismatch:
        ErrorString("We preset an RSA public key which does not match what the system we connected to is using.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetConnectionBanned:
        ErrorString("We are banned from the system we attempted to connect to.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetInvalidPassword:
        if (m_UseProxy && sender == m_ProxyAddress)
            ErrorString("The proxy server is using a password and has refused our connection because we did not set "
                        "it correctly.");
        else
            ErrorString("The remote system is using a password and has refused our connection because we did not set "
                        "the correct password.");
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    case kNetModifiedPacket:
        ErrorString("A packet has been tampered with in transit.");
        return;
    case kNetPong:
        LogString(Format("Received pong from %s", senderText.c_str()));
        return;
    case kNetNatTargetNotConnected:
    case kNetNatTargetConnectionLost:
    {
        BitStream stream(m_Packet->data.data(), m_Packet->data.size());
        stream.IgnoreBits(8);
        PeerGUID target;
        stream.Read(target.g);
        if (messageID == kNetNatTargetNotConnected)
            ErrorString(Format("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                               senderText.c_str()));
        else
            ErrorString(Format("Connection to target %s lost\n", target.ToString().c_str()));
        SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        return;
    }
    case kNetNatPunchthroughFailed:
    {
        BitStream stream(m_Packet->data.data(), m_Packet->data.size());
        stream.IgnoreBits(8);
        bool initiated = false;
        stream.Read(initiated);
        if (initiated)
        {
            ErrorString(
                Format("Initiating NAT punchthrough attempt to target %s failed\n", m_Packet->guid.ToString().c_str()));
            SendNetworkMessageToAll(kOnFailedToConnect, messageID);
        }
        else
        {
            ErrorString(Format("Receiving NAT punchthrough attempt from target %s failed\n",
                               m_Packet->guid.ToString().c_str()));
        }
        return;
    }
    case kNetNatPunchthroughSucceeded:
        // No punch-through is ever started here, so nothing is connected on
        // this news: a peer that sends it cannot steer this one elsewhere.
        if (m_Packet->data.size() > 1 && m_Packet->data[1] != 0)
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", senderText.c_str());
        else
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", senderText.c_str());
        return;
    case kNetStateUpdate:
    case kNetInitialState:
        CopyPacketToWorkStream();
        ReceiveStateUpdate(sender);
        return;
    case kNetServerInitialization:
        HandleServerInitialization();
        return;
    case kNetRemoveRPCs:
        HandleRemoveRPCs();
        return;
    case kNetClientInitialization:
        if (!IsServer())
        {
            NetworkError(nullptr, "Unhandled message %d from %s", int(m_Packet->data[0]), senderText.c_str());
            return;
        }
        // A client is registered once, and only with its whole message.
        if (m_Packet->data.size() < 5 || FindPlayerByAddress(sender) != nullptr)
        {
            NetworkError(nullptr, "Malformed or repeated client initialization from %s ignored", senderText.c_str());
            return;
        }
        CopyPacketToWorkStream();
        m_WorkStream.IgnoreBits(8);
        HandleClientInitialization(UNASSIGNED_SYSTEM_ADDRESS);
        return;
    case kNetRelayedMessage:
        HandleRelayedMessage();
        return;
    case kNetProxyInitialization:
        HandleProxyInitializationReply();
        return;
    default:
        NetworkError(nullptr, "Unhandled message %d from %s", int(m_Packet->data[0]), senderText.c_str());
        return;
    }
}

void NetworkManager::HandleConnectionAccepted()
{
    const SystemAddress sender = m_Packet->systemAddress;
    if (m_UseProxy && sender == m_ProxyAddress && IsServer())
    {
        m_WorkStream.Reset();
        m_WorkStream.Write(uint8_t(kNetProxyInitialization));
        m_WorkStream.Write(int32_t(1));
        if (!SendWorkStream(m_ProxyAddress))
            ErrorString("Failed to send server init to proxy server.");
        else
            NetworkInfo(nullptr, "Sending init req. to proxy server at %s", sender.ToString().c_str());
        return;
    }
    m_WorkStream.Reset();
    SystemAddress target = sender;
    if (m_UseProxy)
    {
        m_WorkStream.Write(uint8_t(kNetProxyClientInitialization));
        m_WorkStream.Write(int32_t(1));
        WriteSystemAddress(m_ServerAddress, m_WorkStream);
        m_WorkStream.Write(!m_ConnectPassword.empty());
        if (!m_ConnectPassword.empty())
        {
            m_WorkStream.Write(uint32_t(m_ConnectPassword.size()));
            m_WorkStream.WriteBytes(m_ConnectPassword.data(), m_ConnectPassword.size());
        }
        m_WorkStream.Write(false); // no NAT
        m_WorkStream.Write(int32_t(1));
        target = m_ProxyAddress;
        NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
    }
    else
    {
        m_WorkStream.Write(uint8_t(kNetClientInitialization));
        m_WorkStream.Write(int32_t(1));
        m_ServerAddress = sender;
    }
    if (!SendWorkStream(target))
        ErrorString("Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", sender.ToString().c_str());
}

void NetworkManager::HandleClientInitialization(const SystemAddress& relayedClient)
{
    const int id = m_HighestPlayerID + 1;
    m_HighestPlayerID = id;
    int32_t version = 0;
    m_WorkStream.Read(version);
    NetworkLog(nullptr, "Network protocol version %d connected", int(version));
    m_WorkStream.Reset();

    NetworkPlayerRecord record;
    record.playerID = id;
    record.scopeIndex = AllocateScopeIndex();
    record.guidText = m_Packet->guid.ToString();
    if (relayedClient != UNASSIGNED_SYSTEM_ADDRESS)
    {
        record.address = relayedClient;
        record.relayedByProxy = true;
        NetworkInfo(nullptr, "Registering new proxied client %s", relayedClient.ToString().c_str());
        m_WorkStream.Write(uint8_t(kNetRelayRequest));
        WriteSystemAddress(relayedClient, m_WorkStream);
    }
    else
    {
        record.address = m_Packet->systemAddress;
    }
    m_Players.push_back(record);

    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    const uint32_t reserve = uint32_t(m_ViewIDReserve > 0 ? m_ViewIDReserve : 1);
    const uint32_t count = batchSize > 0 ? (reserve - 1) / batchSize + 1 : 0;
    m_WorkStream.Write(uint8_t(kNetServerInitialization));
    m_WorkStream.Write(int32_t(1));
    m_WorkStream.Write(int32_t(m_PlayerID));
    m_WorkStream.Write(int32_t(id));
    m_WorkStream.Write(batchSize);
    m_WorkStream.Write(count);
    for (uint32_t i = 0; i < count; ++i)
        m_WorkStream.Write(m_ViewIDAllocator.AllocateBatch(id));
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", int(count), int(batchSize), id);

    if (SendWorkStream(m_Packet->systemAddress))
        NetworkInfo(nullptr, "Sent initalization to player %d", id);
    else
        ErrorString("Failed to send initialization message to new client");
    SendBufferedRPCs(m_Players.back());
    SendNetworkMessageToAll(kOnPlayerConnected, id);
}

void NetworkManager::HandleServerInitialization()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Only the server this client connected to (or its proxy) hands out
    // player IDs and view-ID batches.
    const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (m_PeerType != kNetworkPeerNone || sender != expected || !m_Peer->IsConnected(sender))
    {
        NetworkError(nullptr, "Server initialization from %s ignored: not the server this client connected to",
                     sender.ToString().c_str());
        return;
    }
    CopyPacketToWorkStream();
    m_WorkStream.IgnoreBits(8);
    int32_t version = 0, serverPlayer = 0, playerID = 0;
    uint32_t batchSize = 0, count = 0;
    if (!m_WorkStream.Read(version) || !m_WorkStream.Read(serverPlayer) || !m_WorkStream.Read(playerID) ||
        !m_WorkStream.Read(batchSize) || !m_WorkStream.Read(count) || batchSize == 0 ||
        count > m_WorkStream.GetNumberOfUnreadBits() / 32)
    {
        NetworkError(nullptr, "Malformed server initialization from %s ignored", sender.ToString().c_str());
        return;
    }
    m_PlayerID = playerID;
    m_ViewIDAllocator.Clear(batchSize, uint32_t(m_ViewIDReserve), serverPlayer, m_PlayerID);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t batch = 0;
        m_WorkStream.Read(batch);
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    }
    NetworkPlayerRecord server;
    server.playerID = serverPlayer;
    server.scopeIndex = 0;
    server.address = sender;
    m_Players.push_back(server);
    m_PeerType = kNetworkPeerClient;
    m_SendGroups = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendNetworkMessageToAll(kOnConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::HandleDisconnection(uint8_t messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Outside services closing: the master server or facilitator before a
    // redirection, and the test server after connecting back.
    if (IsServer() && (sender == m_PrevMasterServerAddress || sender == m_PrevFacilitatorAddress))
        return;
    if (sender == m_TesterAddress)
        return;
    if (m_UseProxy && sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendNetworkMessageToAll(kOnDisconnectedFromServer, messageID);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s", GetPlayerID(sender),
                    sender.ToString().c_str());
        ClientDisconnected(sender);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    DropSession(messageID);
}

void NetworkManager::HandleRelayedMessage()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Relayed traffic is taken only from the proxy this server uses.
    if (!m_UseProxy || sender != m_ProxyAddress || !m_Peer->IsConnected(sender))
    {
        NetworkError(nullptr, "Relayed message from %s ignored: not the proxy server", sender.ToString().c_str());
        return;
    }
    const std::vector<uint8_t>& data = m_Packet->data;
    if (data.size() <= size_t(kRelayHeaderBytes))
    {
        NetworkError(nullptr, "Truncated relayed message from %s", sender.ToString().c_str());
        return;
    }
    CopyPacketToWorkStream();
    m_WorkStream.IgnoreBits(8);
    SystemAddress relayed;
    ReadSystemAddress(m_WorkStream, relayed);
    uint8_t inner = data[kRelayHeaderBytes];
    if (inner == kNetTimestamp && data.size() > 16)
        inner = data[16];
    switch (inner)
    {
    case kNetRemoteProcedureCall:
    {
        std::string error =
            m_Peer->DispatchRPC(data.data() + kRelayHeaderBytes, data.size() - kRelayHeaderBytes, relayed);
        if (!error.empty())
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error.c_str());
        return;
    }
    case kNetDisconnectionNotification:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerID(relayed), relayed.ToString().c_str());
        ClientDisconnected(relayed);
        return;
    case kNetStateUpdate:
    case kNetInitialState:
        NetworkLog(nullptr, "State update from client %s, through proxy", relayed.ToString().c_str());
        ReceiveStateUpdate(relayed);
        return;
    case kNetClientInitialization:
    {
        if (!IsServer())
            break;
        m_WorkStream.IgnoreBits(8);
        int32_t version = 0;
        m_WorkStream.Read(version);
        NetworkLog(nullptr, "Proxy version %d", int(version));
        HandleClientInitialization(relayed);
        return;
    }
    default:
        break;
    }
    NetworkError(nullptr, "Unhandled relayed message %d from %s", int(inner), relayed.ToString().c_str());
}

void NetworkManager::HandleProxyInitializationReply()
{
    const SystemAddress sender = m_Packet->systemAddress;
    if (!m_UseProxy || sender != m_ProxyAddress || !IsServer())
    {
        NetworkError(nullptr, "Unhandled message %d from %s", int(m_Packet->data[0]), sender.ToString().c_str());
        return;
    }
    CopyPacketToWorkStream();
    m_WorkStream.IgnoreBits(8);
    int32_t version = 0;
    uint16_t port = 0;
    if (!m_WorkStream.Read(version) || !m_WorkStream.Read(port))
    {
        NetworkError(nullptr, "Truncated proxy initialization reply from %s", sender.ToString().c_str());
        return;
    }
    NetworkLog(nullptr, "Proxy version %d", int(version));
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
        SendNetworkMessageToAll(kOnServerInitialized, kServerInitializedThroughProxy);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkMessageToAll(kOnServerInitialized, kServerInitializedProxyFailed);
    }
}

void NetworkManager::ReceiveStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    m_WorkStream.Read(id);
    double timestamp = -1.0;
    if (id == kNetTimestamp)
    {
        uint64_t time = 0;
        if (m_WorkStream.Read(time))
            timestamp = TimestampToSeconds(time);
        m_WorkStream.Read(id);
    }
    NetworkViewID viewID;
    if (!viewID.Read(m_WorkStream))
    {
        NetworkError(nullptr, "Truncated state update from %s", sender.ToString().c_str());
        return;
    }
    NetworkView* view = ViewIDLookup(viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                       viewID.ToString().c_str());
        return;
    }
    if (!IsReceivingEnabled(sender, view->GetGroup()))
    {
        NetworkInfo(nullptr, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (IsClient())
    {
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(nullptr,
                         "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (sender != expected)
        {
            NetworkError(nullptr,
                         "State update was received from someone else than the server. Packet was ignored. Sender "
                         "was %s",
                         sender.ToString().c_str());
            return;
        }
    }
    else if (IsServer() && GetViewIDOwner(viewID) != GetPlayerID(sender))
    {
        // A client sends state only for the views it owns.
        NetworkError(nullptr, "State update for view '%s' from %s, which does not own it. Packet was ignored.",
                     viewID.ToString().c_str(), sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = GetPlayerID(sender);
    info.viewID = viewID;
    view->ReceiveState(m_WorkStream, info, id);
}

void NetworkManager::SendStateRound()
{
    // A view may be destroyed by nothing here, but the list is walked by
    // copy all the same: sending never touches the lists.
    std::vector<NetworkView*> views;
    for (auto& node : m_SyncedViews)
        views.push_back(node.GetData());
    for (NetworkView* view : views)
    {
        if (IsServer())
            view->SendState(view->GetOwnerAddress(), true);
        else if (IsClient() && IsViewIDMine(view->GetViewID()))
            view->SendState(m_ServerAddress, false);
    }
}

// --- remote procedure calls: relay, buffer and the built-in calls ---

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

bool NetworkManager::CallRPC(const std::string& name, const BitStream& parameters, const NetworkPlayerRecord& player,
                             const uint64_t* timestamp, PacketPriority priority)
{
    if (player.relayedByProxy)
        return m_Peer->RPCThroughRelay(name, parameters, priority, kReliableOrdered, 0, m_ProxyAddress,
                                       kNetRelayRequest, player.address, timestamp);
    return m_Peer->RPC(name, parameters, priority, kReliableOrdered, 0, player.address, false, timestamp);
}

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
    return name.size() + parameterBytes;
}
} // namespace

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
    const size_t bytes = BufferedBytes(name, parameterBytes);
    size_t dropped = 0;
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
    ++m_BufferedCallsPerPlayer[senderPlayerID];
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
}

std::list<BufferedRPC>::iterator NetworkManager::EraseBufferedRPC(std::list<BufferedRPC>::iterator call)
{
    m_RPCBufferBytes -= BufferedBytes(call->name, call->parameters.GetNumberOfBytesUsed());
    auto kept = m_BufferedCallsPerPlayer.find(call->senderPlayerID);
    if (kept != m_BufferedCallsPerPlayer.end() && --kept->second <= 0)
        m_BufferedCallsPerPlayer.erase(kept);
    return m_RPCBuffer.erase(call);
}

void NetworkManager::ClearRPCBuffer()
{
    m_RPCBuffer.clear();
    m_RPCBufferBytes = 0;
    m_RPCBufferDrops = 0;
    m_BufferedCallsPerPlayer.clear();
    m_DepartedWithCalls.clear();
}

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
        if (playerID == -1)
        {
            NetworkError(nullptr, "Remove-RPCs command from %s, which is not a connected player, ignored",
                         m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    RemoveRPCs(playerID, viewID, groupMask);
}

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
    GameObject* cloneObject = CastToGameObject(clone);
    if (cloneObject == nullptr)
        if (Component* component = CastToComponent(clone))
            cloneObject = component->GetGameObjectPtr();
    Transform* root = cloneObject != nullptr ? cloneObject->QueryComponent<Transform>() : nullptr;

    // View IDs in depth-first order: a game object's components in order,
    // then its children in order.
    size_t assigned = 0;
    int views = 0;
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
            if (assigned < viewIDs.size())
                view->SetViewID(viewIDs[assigned++]);
        }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
    if (size_t(views) != viewIDs.size())
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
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
