#pragma once

// The global manager of engine networking: it owns the kit's peer and the
// state of a session (server or client, this peer's player ID, the connected
// players, the server's address), routes every received packet once per
// frame, lets the synchronised views send their state at the send rate and
// keeps the registries of the scene's network views.
//
// Engine messages after the ID byte (numbers in network byte order):
//   127/128 state update / initial state: view ID, the observed state
//   129 server initialisation: int32 1, server's player ID, new player ID,
//       UInt32 batch size, UInt32 batch count, the batch indices
//   130 remove-RPCs command, 131 client initialisation: int32 1
//   132 client initialisation through the proxy, 133 proxied state prefix
//   134 relay request: client address, then the message to relay
//   135 relayed message: sender address (7 bytes with the ID), the message
//   136 proxy initialisation: request int32 1; reply int32 version, UInt16 port

#include "Platform/net/BitStream.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/NetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/ListNode.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class ConnectionTester;
class GameObject;
class NetworkView;

enum NetworkMessageID : uint8_t
{
    kNetStateUpdate = 127,
    kNetInitialState = 128,
    kNetServerInitialization = 129,
    kNetRemoveRPCs = 130,
    kNetClientInitialization = 131,
    kNetProxyClientInitialization = 132,
    kNetProxiedStatePrefix = 133,
    kNetRelayRequest = 134,
    kNetRelayedMessage = 135,
    kNetProxyInitialization = 136,
};

enum NetworkPeerType
{
    kNetworkPeerNone = 0,
    kNetworkPeerServer = 1,
    kNetworkPeerClient = 2,
};

// A remote procedure call kept on the server for players who join later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int senderPlayerID = -1;
    int group = 0;
    // A copy of the call's parameters, in whole bytes.
    BitStream parameters;
};

struct NetworkPlayerRecord
{
    int playerID = -1;
    int scopeIndex = 0;
    SystemAddress address;
    uint32_t receiveGroups = 0xFFFFFFFFu;
    uint32_t sendGroups = 0xFFFFFFFFu;
    bool disconnecting = false;
    bool relayedByProxy = false;
    std::string guidText;
};

// GUIDs in the order of their four words, first word first.
struct GUIDLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};

class NetworkManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(NetworkManager, GlobalGameManager, kNetworkManagerClassID)
    MIREL_DECLARE_TRANSFER()

    typedef std::map<GUID, PPtr<GameObject>, GUIDLess> AssetToPrefab;

    NetworkManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~NetworkManager() override;

    bool SkipsReferenceCollection() const override { return true; }
    // Rebuilds the reverse map of the prefabs.
    void AwakeObject(int mode) override;
    // The application's quit: the session ends with a 100 ms notice and
    // every outside-service setting returns to its default.
    void PlayerQuitting() override;

    // Once per frame: routes every waiting packet, then sends state.
    void NetworkUpdate();
    void Disconnect(int timeoutMs, bool resetSecurity);
    void DropSession(int reason);

    // Sessions. The engine's scripts start none; the player starts one for
    // tests (its network test option), tests call these directly.
    // A server on the port (0: any) of 127.0.0.1 or every interface.
    bool InitializeServer(int connections, uint16_t port, const char* bindAddress = nullptr);
    // Connects as a client from a free port; 0, -2 (proxy unreachable) or
    // -3 (connect refused).
    int ConnectToHost(const std::string& host, uint16_t port, const std::string& password);
    void SetUseProxy(bool use, const SystemAddress& proxy, const std::string& password);
    void SetIncomingPassword(const std::string& password);

    // Outside services: the master server (MasterServerInterface.h), the NAT
    // facilitator and the connection tester (ConnectionTester.h). Their
    // addresses are settings, unresolved (empty) until set: no host name is
    // built in, so resolving an unset one only reports it.
    int GetPlayerLimit() const { return m_PlayerLimit; }
    bool IsPasswordProtected() const { return m_Peer->HasIncomingPassword(); }
    // No punch-through is ever started here.
    bool GetUseNat() const { return false; }
    SystemAddress GetFacilitatorAddress(bool resolve);
    void SetFacilitatorAddress(const SystemAddress& address);
    SystemAddress GetPrevMasterServerAddress() const { return m_PrevMasterServerAddress; }
    void SetPrevMasterServerAddress(const SystemAddress& address) { m_PrevMasterServerAddress = address; }
    SystemAddress GetTesterAddress() const { return m_TesterAddress; }
    void SetTesterAddress(const SystemAddress& address) { m_TesterAddress = address; }
    // Starts a connection test against the tester address (1 NAT type, 2
    // public address: the session must be running); answers the status so
    // far.
    int StartConnectionTest(int mode);
    // The tester's poll, once per frame while there is a tester.
    int TestConnection();
    int GetTesterStatus() const { return m_TesterStatus; }
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }

    // The dispatcher for one received packet (m_Packet) by its message ID.
    void ProcessPacket(uint8_t messageID);
    // Hands a packet to the dispatcher as if the peer had received it.
    void ProcessPacketForTests(std::unique_ptr<NetPacket> packet);

    // Queries.
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    bool IsServer() const { return m_PeerType == kNetworkPeerServer; }
    bool IsClient() const { return m_PeerType == kNetworkPeerClient; }
    int GetPeerType() const { return m_PeerType; }
    NetPeer* GetPeer() { return m_Peer.get(); }
    SystemAddress GetLocalAddress() const;
    uint16_t GetInternalPort() const;
    int GetPlayerID() const { return m_PlayerID; }
    int GetHighestPlayerID() const { return m_HighestPlayerID; }
    int GetPlayerCount() const { return int(m_Players.size()); }
    std::vector<NetworkPlayerRecord> CopyPlayers() const { return m_Players; }
    int GetPlayerID(const SystemAddress& address) const;
    SystemAddress GetPlayerAddress(int playerID) const;
    NetworkPlayerRecord* FindPlayer(int playerID);
    NetworkPlayerRecord* FindPlayerByAddress(const SystemAddress& address);
    bool IsReceivingEnabled(const SystemAddress& address, int group) const;
    bool IsSendingEnabled(const SystemAddress& address, int group) const;
    int GetViewIDOwner(const NetworkViewID& viewID) const { return m_ViewIDAllocator.FindOwner(viewID); }
    bool IsViewIDMine(const NetworkViewID& viewID) const { return GetViewIDOwner(viewID) == m_PlayerID; }
    uint64_t GetTime() const { return m_Peer->GetTime(); }
    static double TimestampToSeconds(uint64_t milliseconds) { return double(milliseconds) / 1000.0; }
    SystemAddress GetServerAddress() const { return m_ServerAddress; }
    float GetSendRate() const { return m_Sendrate; }
    // A rate of 0 or less (or not a number) gives no interval: 1 per second.
    void SetSendRate(float rate);
    float GetLastSendTime() const { return m_LastSendTime; }
    uint32_t GetSendGroups() const { return m_SendGroups; }
    int GetViewIDReserve() const { return m_ViewIDReserve; }
    void SetViewIDReserve(int reserve) { m_ViewIDReserve = reserve; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    const std::vector<bool>& GetScopeIndicesInUse() const { return m_ScopeIndices; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    bool GetUseProxy() const { return m_UseProxy; }
    SystemAddress GetProxyAddress() const { return m_ProxyAddress; }
    // One round of state: every synchronised view sends what it must.
    void SendStateRound();
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    // The prefabs network instantiation may create.
    AssetToPrefab& GetAssetToPrefab() { return m_AssetToPrefab; }
    const std::map<int, GUID>& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // View registries.
    void AddSyncedView(ListNode<NetworkView>& node) { m_SyncedViews.PushBack(node); }
    void AddUnsyncedView(ListNode<NetworkView>& node) { m_UnsyncedViews.PushBack(node); }
    void AddToAllViews(ListNode<NetworkView>& node) { m_AllViews.PushBack(node); }
    List<NetworkView>& GetSyncedViews() { return m_SyncedViews; }
    List<NetworkView>& GetUnsyncedViews() { return m_UnsyncedViews; }
    List<NetworkView>& GetAllViews() { return m_AllViews; }
    NetworkView* ViewIDLookup(const NetworkViewID& viewID);
    NetworkViewID NextSceneViewID();
    NetworkViewID ValidateSceneViewID(NetworkView* view, const NetworkViewID& viewID);
    int AllocateScopeIndex();
    void ClientDisconnected(const SystemAddress& address);

    // Remote procedure calls. mode: the low two bits are the target (0 the
    // server only, 1 every other player, 2 every player), 4 buffers the call.
    void RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group, uint64_t timestamp,
                  const SystemAddress& sender, const BitStream& parameters);
    // To every player but the sender; timestamp null: none.
    void BroadcastRPC(const std::string& name, const BitStream& parameters, PacketPriority priority,
                      const SystemAddress& sender, const uint64_t* timestamp, int group);
    void RelayRPCToPlayer(const std::string& name, const BitStream& parameters, int playerID);
    void AddRPCToBuffer(const std::string& name, int senderPlayerID, const NetworkViewID& viewID, int group,
                        const BitStream& parameters);
    // Removes the buffered calls of the player (-1: any), the view (the
    // all-zero ID: any) and the groups of the mask; on a client the command
    // goes to the server.
    void RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask);
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    const std::list<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // The bytes the buffer holds (names and parameters), and how many calls
    // have made room for newer ones since the session began.
    size_t GetRPCBufferBytes() const { return m_RPCBufferBytes; }
    size_t GetRPCBufferDropCount() const { return m_RPCBufferDrops; }

    // Limits on what one player may make the server keep.
    static const int kMaxBufferedRPCsPerPlayer = 4096;
    // Limits on the whole buffer: a call that would pass either makes room
    // by dropping the oldest calls.
    static const size_t kMaxBufferedRPCs = 8192;
    static const size_t kMaxBufferedRPCBytes = 8 * 1024 * 1024;
    static const int kMaxBatchesPerPlayer = 256;
    // The most view IDs one network instantiation may carry.
    static const uint32_t kMaxInstantiateViewIDs = 1024;

    // Logging by m_DebugLevel: errors and warnings at 0 and above, info at
    // 1, log lines at 2.
    void NetworkError(Object* context, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetworkWarning(Object* context, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetworkInfo(Object* context, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetworkLog(Object* context, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    // The one body of the four logging helpers: reports in the mode when
    // the debug level reaches the minimum.
    void NetworkReport(int minimumLevel, LogMode mode, Object* context, const char* format, va_list args)
        __attribute__((format(printf, 5, 0)));
    void HandleConnectionAccepted();
    void HandleRemoveRPCs();
    void RegisterBuiltinRPCs();
    void ReceiveNetworkInstantiate(const RPCParameters& call);
    // False for a call the relay must not pass on: malformed, or carrying
    // view IDs the sending client does not own.
    bool NetworkInstantiate(BitStream& stream, const SystemAddress& sender, uint64_t timestamp);
    void ReceiveNetworkDestroy(const RPCParameters& call);
    void ReceiveRequestViewIDBatch(const RPCParameters& call);
    void ReceiveViewIDBatch(const RPCParameters& call);
    bool CallRPC(const std::string& name, const BitStream& parameters, const NetworkPlayerRecord& player,
                 const uint64_t* timestamp, PacketPriority priority);
    void HandleClientInitialization(const SystemAddress& relayedClient);
    void HandleServerInitialization();
    void HandleDisconnection(uint8_t messageID);
    void HandleRelayedMessage();
    void HandleProxyInitializationReply();
    void ReceiveStateUpdate(const SystemAddress& sender);
    bool SendWorkStream(const SystemAddress& target);
    void CopyPacketToWorkStream();
    // Every buffered call leaves through here, so that the counts hold.
    std::list<BufferedRPC>::iterator EraseBufferedRPC(std::list<BufferedRPC>::iterator call);
    void ClearRPCBuffer();
    // A departed player's calls are kept for later players while a view it
    // owns stands (the objects those calls made); once none does they go.
    // Runs when a player leaves and each frame while such calls remain.
    void ForgetDepartedPlayersCalls();
    // A view of a prefab that network instantiation may create (or of its
    // children).
    bool IsPrefabView(NetworkView& view) const;

    bool m_PacketQueueActive;
    float m_Sendrate;
    float m_LastSendTime;
    int m_PeerType;
    int m_PlayerID;
    int m_HighestPlayerID;
    int m_ViewIDReserve;
    std::unique_ptr<NetPeer> m_Peer;
    std::unique_ptr<NetPacket> m_Packet;
    BitStream m_WorkStream;
    SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    List<NetworkView> m_SyncedViews;
    List<NetworkView> m_UnsyncedViews;
    List<NetworkView> m_AllViews;
    std::list<BufferedRPC> m_RPCBuffer;
    size_t m_RPCBufferBytes = 0;
    size_t m_RPCBufferDrops = 0;
    std::map<int, int> m_BufferedCallsPerPlayer;
    // Players who left while calls of theirs were buffered.
    std::vector<int> m_DepartedWithCalls;
    std::vector<NetworkPlayerRecord> m_Players;
    int m_DebugLevel;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendGroups;
    std::vector<bool> m_ScopeIndices;
    int m_PlayerLimit;
    SystemAddress m_ProxyAddress;
    bool m_UseProxy;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort;
    uint32_t m_LevelPrefix;
    AssetToPrefab m_AssetToPrefab;
    std::map<int, GUID> m_PrefabToAsset;

    // Outside services (see above).
    SystemAddress m_FacilitatorAddress = SystemAddress(0, 50005);
    SystemAddress m_PrevMasterServerAddress;
    SystemAddress m_PrevFacilitatorAddress;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_TesterStatus = -1;
    SystemAddress m_TesterAddress = SystemAddress(0, 10737);
    void ResetOutsideServices();
};

NetworkManager* GetNetworkManagerPtr();

} // namespace Mirel
