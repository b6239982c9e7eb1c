// The network manager's frame: packets received and dispatched, the
// connection and initialisation handshakes, relayed messages and state
// updates.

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

// The kit's events the dispatcher knows besides those of NetTypes.h.
constexpr uint8_t kNetRSAPublicKeyMismatch = 21;
constexpr uint8_t kNetConnectionBanned = 22;
constexpr uint8_t kNetModifiedPacket = 26;
constexpr uint8_t kNetNatTargetNotConnected = 69;
constexpr uint8_t kNetNatTargetConnectionLost = 71;
constexpr uint8_t kNetNatPunchthroughFailed = 73;
constexpr uint8_t kNetNatPunchthroughSucceeded = 74;

// One byte of message ID and six of the client's address stand before a relayed message, so the
// client's own message starts at index 7. HandleRelayedMessage uses the number to find the inner
// ID and to cut the header off an RPC.
constexpr int kRelayHeaderBytes = 7;
// Tells the scripts the server now relays through the proxy (-2) or not (-1).
constexpr int kServerInitializedThroughProxy = -2;
constexpr int kServerInitializedProxyFailed = -1;

// Falls back on the monotonic clock when there is no time manager, so the send pacing in
// NetworkUpdate still has a time to compare with.
double RealtimeSinceStartup()
{
    if (TimeManager* time = GetTimeManager())
        return time->GetRealtimeSinceStartup();
    return GetMonotonicClock().GetSecondsSinceStartup();
}
} // namespace

// One frame of the manager: it drains the peer's queue packet by packet, forgets the buffered
// calls of departed players, and then sends a state round if one is due. The packet in hand stays
// in m_Packet while it is handled, because the handlers read it from there and do not take it as a
// parameter.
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
            // A timestamped message has the timestamp's ID at index 0, eight bytes of time at 1 to
            // 8 and the real ID at index 9. With exactly 9 bytes there is no inner ID to read, so
            // the timestamp's own ID is dispatched.
            uint8_t messageID = data[0];
            if (messageID == kNetTimestamp && data.size() > 9)
                messageID = data[9];
            ProcessPacket(messageID);
        }
        m_Packet.reset();
        // The flag is tested again after each packet, so a queue turned off while one was handled
        // stops the loop before another is taken from the peer.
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
    // A rate of zero or less would give no usable interval and counts as one round a second. At a
    // rate of 20 the rounds are more than 0.05 seconds apart; at most one goes out per call, so
    // slow frames lower the real rate.
    const float rate = m_Sendrate > 0.0f ? m_Sendrate : 1.0f;
    if (m_LastSendTime + 1.0f / rate < now && !m_Players.empty())
    {
        // Set to the present time and not advanced by the interval, so rounds missed during a long
        // frame are not made up in a burst.
        m_LastSendTime = now;
        SendStateRound();
    }
}

// Does for one given packet what the loop of NetworkUpdate does for a received one, but without
// the master server's branch and whatever the state of the queue. A null or empty packet is
// dropped.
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

// The work stream serves both receiving and sending. Reset drops what it held and the copy starts
// at the ID byte, which handlers that already know the ID skip with IgnoreBits(8). Whatever is
// needed from the message must be read before a reply is written into the same stream.
void NetworkManager::CopyPacketToWorkStream()
{
    m_WorkStream.Reset();
    m_WorkStream.WriteBytes(m_Packet->data.data(), m_Packet->data.size());
}

bool NetworkManager::SendWorkStream(const SystemAddress& target)
{
    return m_Peer->Send(m_WorkStream, kHighPriority, kReliableOrdered, 0, target, false);
}

// Dispatches m_Packet by the ID its callers worked out, which is the one behind the timestamp if
// there is a timestamp. Failed connection attempts reach the scripts as kOnFailedToConnect with
// the message ID as argument, so they can tell a refused password from a ban.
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
            // Has to come before the IsServer test below: a peer that is not a server would
            // otherwise close the tester's connection and log an error.
            m_TesterStatus = 2;
            m_ConnectionTester->Finish(2);
            return;
        }
        // A new connection is not yet a player. The server just logs it here and adds the player
        // when its kNetClientInitialization arrives; a peer that is not a server closes the
        // connection.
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
        // The stream is left at the ID byte, because ReceiveStateUpdate reads the ID and an
        // optional timestamp itself.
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

// Answers an accepted connection with the first message of a handshake. A server that reached its
// proxy asks it to relay; a client using a proxy names the server it wants, with the password if
// there is one; any other client greets the server directly. HandleServerInitialization completes
// the client's side later.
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
        // The proxy must learn which server is meant. m_ServerAddress still holds that server
        // here; HandleServerInitialization later replaces it with the proxy's address.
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

// Registers a client, then sends it its player ID, its view-ID batches and the buffered calls. The
// work stream must stand at the protocol version, and m_Packet must still be the packet that
// brought the request, since the reply goes to its sender. An unassigned relayedClient means a
// direct connection.
void NetworkManager::HandleClientInitialization(const SystemAddress& relayedClient)
{
    // IDs count up from the highest one given so far, so a player who leaves does not free an ID
    // for the next to join.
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
        // The relay request and the client's address go in front of the reply, which is sent to
        // the proxy because m_Packet came from there.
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
    // Rounds the reserve up to whole batches: with batches of 50, a reserve of 100 gives 99 / 50 +
    // 1 = 2 and one of 101 gives 100 / 50 + 1 = 3. The reserve is at least 1, so the unsigned
    // subtraction cannot wrap, and a batch size of zero gives no batches instead of a division by
    // zero.
    const uint32_t count = batchSize > 0 ? (reserve - 1) / batchSize + 1 : 0;
    // These fields and their order must match the reads in HandleServerInitialization: version,
    // server's player ID, client's player ID, batch size, count, then the batches.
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
    // The buffered calls follow the initialisation message, which gives the client its ID and
    // batches, and the server's scripts are told last. The player stays registered even if that
    // message could not be sent.
    SendBufferedRPCs(m_Players.back());
    SendNetworkMessageToAll(kOnPlayerConnected, id);
}

// The client's end of the handshake: the peer becomes a client here, not when the connection is
// accepted. Since the peer type must still be none, a repeated message cannot replace the player
// ID or the allocator's batches.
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
    // The fixed fields are checked before the session's state changes. The count is held against
    // the bits left at 32 for each batch: with 96 bits unread, at most 3 batches are accepted, so
    // the loop below cannot run past the end of the message.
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
    // The server goes into the client's own player list, and NetworkUpdate sends state rounds only
    // while that list is not empty. With a proxy the recorded address is the proxy's, as that is
    // the sender.
    NetworkPlayerRecord server;
    server.playerID = serverPlayer;
    server.scopeIndex = 0;
    server.address = sender;
    m_Players.push_back(server);
    m_PeerType = kNetworkPeerClient;
    m_SendGroups = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Sent after the peer type, the IDs and the batches are set, so a script that reacts at once
    // finds the session ready.
    SendNetworkMessageToAll(kOnConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// The order of the tests matters. Outside services and the proxy are sorted out by address first,
// because whatever remains is taken for a player on a server, and for the server itself on a
// client, where it drops the session. A server that loses its proxy logs it and goes on.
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

// Unwraps a client's message that the proxy passed on and handles it under the client's own
// address, so players are found as if they were connected directly.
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
    // At least one byte must follow the header, since data[7] is read below as the inner ID; a
    // packet of exactly 7 bytes is refused.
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
    // Behind the header the timestamp's ID is at index 7, its time at 8 to 15 and the real ID at
    // 16, so a look there needs 17 bytes or more.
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
        // Two versions follow the inner ID: the one logged here, and the one
        // HandleClientInitialization reads for itself from where this read ends.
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

// Takes the proxy's answer to the request a server sent in HandleConnectionAccepted. A nonzero
// port is kept as the relay port, and zero means the proxy had none to give; the scripts get
// kOnServerInitialized either way, with a different argument.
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

// Reads one state update from the work stream, which must stand at the message ID, and hands the
// rest to the view. For relayed traffic the sender is the client's address, so the group and owner
// tests apply to the player and not to the proxy. An update that fails a test is dropped before
// the view sees it.
void NetworkManager::ReceiveStateUpdate(const SystemAddress& sender)
{
    uint8_t id = 0;
    m_WorkStream.Read(id);
    // Stays at -1 for an update that carries no timestamp, and reaches the view that way.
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
        // On a client a nonzero owner address marks the view as this player's own, and its state
        // must not be overwritten from outside.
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

// A server sends the state of each synced view. A client sends only the views it owns, and only to
// m_ServerAddress, which fits the ownership test the server makes in ReceiveStateUpdate.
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

} // namespace Mirel
