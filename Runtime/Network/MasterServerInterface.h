#pragma once

// The global manager that talks to a master server: a server registers its
// game there (game type, name, comment, player counts, addresses, port) and
// keeps the entry current; a client asks for the list of hosts of one game
// type. The master server speaks the kit's table database (DatabaseTable.h)
// plus three messages of its own:
//   200 UInt32 row identifier given to this host
//   201 redirection: the new master server's and the new facilitator's
//       system addresses
//   202 int32 length, then that many bytes of a text to log
// Host registration goes through the network manager's peer, host-list
// queries through a second peer of this manager's own. A host list too large
// for one packet comes as several replies, the rows numbered by their place
// in the whole list (tools/masterserver/MasterServer.h).
//
// The master server's address is a setting, unresolved (empty) until set:
// no host name is built in.

#include "Platform/net/DatabaseTable.h"
#include "Platform/net/LightweightDatabaseClient.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/NetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

enum MasterServerMessageID : uint8_t
{
    kNetMasterServerIdentifier = 200,
    kNetMasterServerRedirect = 201,
    kNetMasterServerMessage = 202,
};

// What OnMasterServerEvent carries.
enum MasterServerEvent
{
    kMasterServerEmptyGameType = 0,
    kMasterServerEmptyGameName = 1,
    kMasterServerNotRunning = 2,
    kMasterServerIdentifierReceived = 3,
    kMasterServerHostListReceived = 4,
};

struct HostListEntry
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ipAddresses;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string serverText;
};

class MasterServerInterface : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(MasterServerInterface, GlobalGameManager, kMasterServerInterfaceClassID)
    MIREL_DECLARE_TRANSFER()

public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kHostCellCount = 8;
    // The reply's columns: the master server's own 0 to 3, the host's eight,
    // then the master server's text.
    static constexpr int kServerTextColumn = 12;
    // The most rows one reply (all its pages) may bring.
    static constexpr size_t kMaxHostListRows = 4096;

    MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    bool SkipsReferenceCollection() const override { return true; }
    // The application's quit: the query connection closes and every setting
    // returns to its default.
    void PlayerQuitting() override;
    // Once per frame: periodic host updates, the query connection's time-out
    // and the query peer's packets.
    void NetworkUpdate();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void QueryHostList() { QueryHostList(m_GameType); }
    void CloseQueryConnection();
    // A packet of either peer whose sender is the master server.
    void ProcessPacket(const NetPacket& packet);

    // Settings.
    const SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const SystemAddress& address) { m_MasterServerAddress = address; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }

    // State.
    const std::vector<HostListEntry>& GetHostList() const { return m_HostList; }
    int GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegisterPending() const { return m_RegisterPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    bool IsUpdatePending() const { return m_UpdatePending; }
    const std::string& GetGameType() const { return m_GameType; }
    const std::string& GetGameName() const { return m_GameName; }
    const std::string& GetComment() const { return m_Comment; }
    NetPeer& GetQueryPeer() { return *m_QueryPeer; }
    const std::vector<DatabaseCellUpdate>& GetHostCells() const { return m_HostCells; }

    // Where the device's IPv4 addresses come from (GetLocalIPAddresses of
    // NetworkUtility.h); tests give fixed ones. Null restores the system's.
    typedef std::function<int(char* block)> LocalAddressSource;
    void SetLocalAddressSource(LocalAddressSource source) { m_LocalAddresses = std::move(source); }

private:
    bool ResolveMasterServerAddress();
    void ConnectToMasterServer();
    bool EnsureConnected();
    bool UpdateHostCells();
    void StartQueryConnection();
    void ReadHostList(const NetPacket& packet);
    void Redirect(const NetPacket& packet);
    void LogServerMessage(const NetPacket& packet);
    void ResetState();
    double Now() const;

    std::unique_ptr<NetPeer> m_QueryPeer;
    LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<LightweightDatabaseClient> m_RegisterClient;
    bool m_RegisterPending;
    bool m_QueryPending;
    bool m_UpdatePending;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostListEntry> m_HostList;
    // Rows of the current reply read so far, valid or not (a reply may come
    // as several pages).
    size_t m_HostListRowsRead = 0;
    int m_HostIdentifier;
    bool m_Registered;
    double m_LastHostUpdateTime;
    SystemAddress m_MasterServerAddress;
    uint8_t m_ProtocolVersion[3];
    int m_UpdateRate;
    std::vector<DatabaseCellUpdate> m_HostCells;
    bool m_DedicatedServer;
    double m_LastQueryTime;
    LocalAddressSource m_LocalAddresses;
};

MasterServerInterface* GetMasterServerInterfacePtr();

} // namespace Mirel
