/*
 * Registers the running game with a master server, keeps that entry current, and fetches the list
 * of hosts of one game type. A request that finds no connection starts one, raises a pending flag
 * and returns; ProcessPacket repeats the request from the stored type, name and comment once the
 * connection is accepted. NetworkUpdate supplies the timing: it refreshes the host entry, drops an
 * idle query connection and reads the query peer's packets. The pending flags, the stored game
 * type and the master server address are shared by hosting and querying, so a change to one path
 * has to be checked against the other.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Mirel
{

namespace
{

// Indexed by HostCell, like the types below: a new cell needs its entry at the same place in the
// names, the types, the enum and UpdateHostCells.
const char* const kHostColumnNames[MasterServerInterface::kHostCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
// The type decides how UpdateHostCells fills the cell: SetNumber for numeric cells, SetBytes for
// string and binary ones.
const DatabaseCellType kHostColumnTypes[MasterServerInterface::kHostCellCount] = {
    kDatabaseNumeric, kDatabaseString, kDatabaseNumeric, kDatabaseNumeric,
    kDatabaseNumeric, kDatabaseBinary, kDatabaseNumeric, kDatabaseString};

enum HostCell
{
    kCellNat,
    kCellName,
    kCellConnected,
    kCellLimit,
    kCellPassword,
    kCellAddresses,
    kCellPort,
    kCellComment,
};

// The reply's columns of a host row.
enum ReplyColumn
{
    // The host's cells follow four columns of the master server's own, so a reply column is the
    // HostCell value plus 4: kCellPort is 6, kColumnPort is 10.
    kColumnNat = 4,
    kColumnName = 5,
    kColumnConnected = 6,
    kColumnLimit = 7,
    kColumnPassword = 8,
    kColumnAddresses = 9,
    kColumnPort = 10,
    kColumnComment = 11,
};

constexpr uint8_t kUpdateModeAddOrUpdate = 1;
// Seconds that must pass after a sent registration or update before RegisterHost acts again.
constexpr double kRegisterInterval = 2.0;
// Seconds without a call to QueryHostList after which NetworkUpdate closes the query connection,
// unless a host is registered or registering.
constexpr double kQueryConnectionIdle = 20.0;
// "Never": the first registration is not held back by the 2 s interval,
// whatever the clock reads at start-up.
constexpr double kNever = -1.0e9;

// Numeric cells hold doubles, truncated to integers; a value an integer
// cannot hold gives 0 rather than an undefined conversion.
int CellInteger(const DatabaseCell& cell)
{
    const double value = cell.number;
    // The bounds lie one outside the range of int because the conversion drops the fraction:
    // 2147483647.9 still fits as 2147483647, while 2147483648.0 is refused. Infinity and NaN fail
    // the first test.
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) - 1.0 ||
        value >= double(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return int(value);
}

bool HasText(const DatabaseCell& cell)
{
    // A cell that is present but holds zero bytes counts as having no text, just like a missing
    // one.
    return !cell.isEmpty && !cell.bytes.empty();
}

// The place in the whole reply of a page's first row, from the master
// server's "Reply row" column; -1 when the page has no rows or no such
// column (a reply of one page), or the cell holds no usable number.
int FirstReplyRow(const DatabaseTable& table)
{
    if (table.rows.empty())
        return -1;
    for (size_t column = 0; column < table.columns.size(); ++column)
    {
        // A column of the right name but another type is passed over and the search goes on.
        if (table.columns[column].name != "Reply row" || table.columns[column].type != kDatabaseNumeric)
            continue;
        const DatabaseCell& cell = table.rows[0].cells[column];
        // A number that CellInteger cannot convert comes back as 0; ReadHostList treats 0 and -1
        // alike, as the start of a new reply.
        return cell.isEmpty ? -1 : CellInteger(cell);
    }
    return -1;
}

// Reports through the network manager's helpers, or at their defaults when
// there is none (errors always, information never).
NetworkManager* Manager()
{
    // May be null, so callers test it before use or rely on EnsureConnected having returned true.
    return GetNetworkManagerPtr();
}

} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return static_cast<MasterServerInterface*>(GetManagerPtrFromContext(kMasterServerInterfaceSlot));
}

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    // Adds nothing to the base class's data: the address, update rate and dedicated flag are not
    // transferred and have to be set at run time.
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(MasterServerInterface)

MasterServerInterface::MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_QueryPeer(new NetPeer())
    , m_RegisterClient(new LightweightDatabaseClient())
    , m_RegisterPending(false)
    , m_QueryPending(false)
    , m_UpdatePending(false)
    , m_HostIdentifier(-1)
    , m_Registered(false)
    , m_LastHostUpdateTime(kNever)
    , m_MasterServerAddress(0, kDefaultPort)
    , m_ProtocolVersion{2, 0, 0}
    , m_UpdateRate(10)
    , m_DedicatedServer(false)
    , m_LastQueryTime(Now())
{
    // Names and types are filled in once here; afterwards UpdateHostCells replaces only the cell
    // values.
    m_HostCells.resize(kHostCellCount);
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnName = kHostColumnNames[i];
        m_HostCells[i].columnType = kHostColumnTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface()
{
    // The query client is a plain member and outlives this body, while its peer is destroyed two
    // lines down, so it must let go of the peer first.
    m_QueryClient.Detach();
    m_RegisterClient.reset();
    m_QueryPeer.reset();
    m_HostCells.clear();
    m_HostList.clear();
}

double MasterServerInterface::Now() const
{
    // A monotonic clock keeps the intervals right when the system's date or time is changed.
    return GetMonotonicClock().GetSecondsSinceStartup();
}

bool MasterServerInterface::ResolveMasterServerAddress()
{
    // Zero is the unset address that the constructor and ResetState give. No name lookup takes
    // place here.
    if (m_MasterServerAddress.binaryAddress != 0)
        return true;
    // No host name is built in: an address that was never set stays
    // unresolved.
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set "
                "the address to something accessible to you.");
    return false;
}

void MasterServerInterface::ConnectToMasterServer()
{
    NetworkManager* manager = Manager();
    NetPeer* peer = manager ? manager->GetPeer() : nullptr;
    if (peer == nullptr ||
        !peer->Connect(m_MasterServerAddress.AddressText().c_str(), m_MasterServerAddress.port, "", 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        // The negative codes mark attempts that failed locally: -5 here, -2 and -3 in
        // StartQueryConnection. Failures reported by a packet carry the packet's id instead.
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -5);
    }
    if (manager)
        manager->NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d",
                             m_MasterServerAddress.AddressText().c_str(), int(m_MasterServerAddress.port));
    // While this is set RegisterHost returns at once and SendHostUpdate only notes that an update
    // is wanted. It is set for a connection begun by SendHostUpdate too, so acceptance repeats the
    // registration first in that case as well.
    m_RegisterPending = true;
}

// True means the connection already stands, and also that the network manager and its peer exist.
// On false an attempt has just been made and the caller must return; the work resumes in
// ProcessPacket.
bool MasterServerInterface::EnsureConnected()
{
    ResolveMasterServerAddress();
    NetworkManager* manager = Manager();
    NetPeer* peer = manager ? manager->GetPeer() : nullptr;
    if (peer && peer->IsActive() && peer->IsConnected(m_MasterServerAddress))
        return true;
    ConnectToMasterServer();
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const double now = Now();
    // Calls that come too early are dropped without a message. With the last send at 10.0 s, a
    // call at 11.5 s is refused (10.0 is above 9.5) and one at 12.0 s goes through.
    if (m_RegisterPending || !(m_LastHostUpdateTime <= now - kRegisterInterval))
        return;
    NetworkManager* manager = Manager();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, kMasterServerEmptyGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendNetworkMessageToAll(kOnMasterServerEvent, kMasterServerEmptyGameName);
        return;
    }
    // The internal port stays the test for a running server: 0 means there is nothing to register
    // yet.
    if (manager == nullptr || manager->GetInternalPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendNetworkMessageToAll(kOnMasterServerEvent, kMasterServerNotRunning);
        return;
    }
    // Stored before the connection is checked, because the accepted connection repeats this call
    // from these members. The update time is left alone on that path, so the attempt itself does
    // not hold the repeat back.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_RegisterClient->Attach(manager->GetPeer());
    if (!EnsureConnected())
        return;

    // The result is ignored on purpose of the call: a registration is sent even when no cell has
    // changed, unlike an update.
    UpdateHostCells();
    m_LastHostUpdateTime = now;
    m_RegisterClient->UpdateRow(m_GameType, m_ProtocolVersion, "", kUpdateModeAddOrUpdate, nullptr, m_HostCells,
                                m_MasterServerAddress);
    const bool nat = m_HostCells[kCellNat].cell.number != 0.0;
    manager->NetworkLog(nullptr,
                        "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
                        "%d, %s, \"%s\"",
                        nat ? "" : "non-", m_GameName.c_str(), CellInteger(m_HostCells[kCellConnected].cell),
                        CellInteger(m_HostCells[kCellLimit].cell),
                        m_HostCells[kCellPassword].cell.number != 0.0 ? "password protected" : "not password protected",
                        m_Comment.c_str());
    // Means that the row was sent, not that the server has confirmed it. It switches on the
    // periodic updates and keeps the query connection from timing out.
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* manager = Manager();
    // Dropping the second request loses nothing: the waiting update reads the player counts and
    // other values when it is sent, not when it was asked for.
    if (m_UpdatePending)
    {
        if (manager)
            manager->NetworkInfo(
                nullptr, "Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    // While the connection to the master server is being made the update
    // waits for it: the accepted connection sends it.
    if (m_RegisterPending)
    {
        m_UpdatePending = true;
        return;
    }
    if (!EnsureConnected())
    {
        m_UpdatePending = true;
        return;
    }
    // With nothing changed the update time stays as it was. Once the period has passed,
    // NetworkUpdate therefore compares again on each frame, and the next change goes out without a
    // further wait.
    if (!UpdateHostCells())
        return;
    m_LastHostUpdateTime = Now();
    // The client has no peer after UnregisterHost on a server. The manager needs no test here,
    // since EnsureConnected returned true.
    if (m_RegisterClient->GetPeer() == nullptr)
        m_RegisterClient->Attach(manager->GetPeer());
    // -1 means that no identifier has arrived yet, so the row is sent without one.
    if (m_HostIdentifier == -1)
    {
        m_RegisterClient->UpdateRow(m_GameType, m_ProtocolVersion, "", kUpdateModeAddOrUpdate, nullptr, m_HostCells,
                                    m_MasterServerAddress);
        manager->NetworkInfo(nullptr, "Sent new host update to master server");
    }
    else
    {
        // UpdateRow takes a pointer to the row number, hence the local copy.
        const uint32_t row = uint32_t(m_HostIdentifier);
        m_RegisterClient->UpdateRow(m_GameType, m_ProtocolVersion, "", kUpdateModeAddOrUpdate, &row, m_HostCells,
                                    m_MasterServerAddress);
        manager->NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_HostIdentifier);
    }
    m_Registered = true;
}

// Builds a full set of current values, compares it with the stored set and returns whether they
// differ. Both callers send straight after a change is stored, so m_HostCells holds what the
// server was last sent.
bool MasterServerInterface::UpdateHostCells()
{
    char block[kMaxLocalIPAddresses * kLocalIPAddressSlot];
    // Whatever the address source leaves unwritten stays zero. Stack leftovers would make equal
    // addresses compare as changed, and the reader cuts a slot at its first zero byte.
    std::memset(block, 0, sizeof(block));
    int count = m_LocalAddresses ? m_LocalAddresses(block) : GetLocalIPAddresses(block);
    // The count sizes the copy out of the block below, so a value outside the block's slots is
    // taken as no addresses.
    if (count < 0 || count > kMaxLocalIPAddresses)
        count = 0;
    // Only reports: the function goes on and stores an empty address cell.
    if (count == 0)
        ErrorString("Could not retreive internal IP address. Host registration failed.");

    NetworkManager* manager = Manager();
    // A host that is not dedicated plays too and takes a place: 3 connected players and a limit of
    // 7 are sent as 4 and 8, but as 3 and 7 by a dedicated server.
    const int extra = m_DedicatedServer ? 0 : 1;
    std::vector<DatabaseCell> current(kHostCellCount);
    current[kCellNat].SetNumber(manager && manager->GetUseNat() ? 1.0 : 0.0);
    current[kCellName].SetBytes(m_GameName);
    current[kCellConnected].SetNumber(double((manager ? manager->GetPlayerCount() : 0) + extra));
    current[kCellLimit].SetNumber(double((manager ? manager->GetPlayerLimit() : 0) + extra));
    current[kCellPassword].SetNumber(manager && manager->IsPasswordProtected() ? 1.0 : 0.0);
    // The explicit length keeps the zero padding inside the slots; two addresses give exactly two
    // slots of bytes.
    current[kCellAddresses].SetBytes(std::string(block, size_t(count) * kLocalIPAddressSlot));
    current[kCellPort].SetNumber(double(manager ? manager->GetInternalPort() : 0));
    current[kCellComment].SetBytes(m_Comment);

    bool changed = false;
    for (int i = 0; i < kHostCellCount; ++i)
        if (!(m_HostCells[i].cell == current[i]))
            changed = true;
    if (!changed)
        return false;
    for (int i = 0; i < kHostCellCount; ++i)
        m_HostCells[i].cell = current[i];
    return true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = Manager())
    {
        NetPeer* peer = manager->GetPeer();
        // The row is removed only over a connection that already stands; none is made just for
        // this.
        if (peer->IsActive() && peer->IsConnected(m_MasterServerAddress))
        {
            m_RegisterClient->Attach(peer);
            m_RegisterClient->RemoveRow(m_GameType, "", uint32_t(m_HostIdentifier), m_MasterServerAddress);
        }
        if (manager->IsServer())
            m_RegisterClient->Detach();
    }
    // The next registration starts without a row number. This must follow RemoveRow, which still
    // needs the old one.
    m_HostIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameTypeArgument)
{
    // A copy: the re-query passes the stored type itself.
    const std::string gameType = gameTypeArgument;
    // Noted even when the query is then dropped as pending, so repeated calls keep the connection
    // from counting as idle.
    m_LastQueryTime = Now();
    // Only the first query waits for the connection; a different game type given meanwhile is
    // ignored.
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for the repeat after the connection is accepted, and for ReadHostList, which writes it
    // into the entries.
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.Attach(m_QueryPeer.get());
        m_QueryClient.QueryTable(m_GameType, m_ProtocolVersion, "", m_MasterServerAddress);
        return;
    }
    StartQueryConnection();
    m_QueryPending = true;
}

void MasterServerInterface::StartQueryConnection()
{
    ResolveMasterServerAddress();
    // The peer is started on first use and again after a shutdown; a peer still active is reused.
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0, nullptr))
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -2);
    m_QueryClient.Attach(m_QueryPeer.get());
    if (!m_QueryPeer->Connect(m_MasterServerAddress.AddressText().c_str(), m_MasterServerAddress.port, "", 12, 500))
    {
        // With a connection already present the failure is only logged; otherwise the failure
        // message goes out too.
        if (m_QueryPeer->IsActive() && m_QueryPeer->GetConnectionCount() >= 1)
        {
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        }
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, -3);
        }
    }
}

void MasterServerInterface::CloseQueryConnection()
{
    // The peer object survives the shutdown, and StartQueryConnection can start it again.
    m_QueryPeer->Shutdown(200);
    m_QueryClient.Detach();
}

// Handles packets of both peers without knowing which one brought them, so it goes by the pending
// flags. A repeated request whose own peer is not connected begins its connection again.
void MasterServerInterface::ProcessPacket(const NetPacket& packet)
{
    if (packet.data.empty())
        return;
    NetworkManager* manager = Manager();
    const std::string sender = packet.systemAddress.ToString();
    const uint8_t id = packet.data[0];
    switch (id)
    {
    case kNetConnectionRequestAccepted:
        if (manager)
            manager->NetworkInfo(nullptr, "Connected to master server at %s", sender.c_str());
        if (m_RegisterPending)
        {
            // Must be cleared before the call, since RegisterHost returns at once while it is set.
            // The query and update flags below follow the same order.
            m_RegisterPending = false;
            // Copies, because RegisterHost takes references and assigns to these same members.
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            QueryHostList();
        }
        // Comes after the registration, which has just stored the current cells; if that was sent,
        // this update finds nothing changed and sends nothing.
        if (m_UpdatePending)
        {
            m_UpdatePending = false;
            SendHostUpdate();
        }
        return;
    case kNetConnectionAttemptFailed:
        ErrorString(Format("Failed to connect to master server at %s", sender.c_str()));
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        m_RegisterPending = false;
        m_UpdatePending = false;
        // Stops the periodic updates until a registration or update is sent again.
        m_Registered = false;
        return;
    case kNetAlreadyConnected:
        if (manager)
            manager->NetworkError(nullptr, "Already connected to the master server, the server probably hasn't "
                                           "cleaned up because of an abrupt disconnection.");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        m_QueryPending = false;
        return;
    case kNetDisconnectionNotification:
        if (manager)
            manager->NetworkInfo(nullptr, "Disconnected from master server");
        SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, id);
        m_QueryPending = false;
        return;
    case kNetConnectionLost:
        if (manager && manager->IsServer())
        {
            manager->NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            // The flags are cleared first because SendHostUpdate would otherwise stop at them. It
            // then finds no connection and starts one, and acceptance repeats the registration,
            // which sends the row even if its cells are unchanged.
            m_RegisterPending = false;
            m_UpdatePending = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendNetworkMessageToAll(kOnDisconnectedFromMasterServer, id);
            m_QueryPending = false;
        }
        return;
    case 22: // banned
        ErrorString("Temporarily banned from the master server");
        SendNetworkMessageToAll(kOnFailedToConnectToMasterServer, id);
        return;
    case kNetDatabaseQueryReply:
        ReadHostList(packet);
        return;
    case kNetDatabaseUnknownTable:
        ErrorString("Unkown game type");
        return;
    case kNetDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        return;
    case kNetMasterServerIdentifier:
    {
        BitStream in(packet.data.data(), packet.data.size());
        // Skips the one-byte message id that ProcessPacket has already switched on; the other
        // readers do the same.
        in.IgnoreBits(8);
        uint32_t identifier = 0;
        if (!in.Read(identifier))
        {
            ErrorString(Format("Truncated identifier message from master server %s dropped", sender.c_str()));
            return;
        }
        if (manager)
            manager->NetworkInfo(nullptr, "Received identifier %u from master server", identifier);
        SendNetworkMessageToAll(kOnMasterServerEvent, kMasterServerIdentifierReceived);
        // From now on SendHostUpdate names this row instead of sending one without a number.
        m_HostIdentifier = int(identifier);
        return;
    }
    case kNetMasterServerRedirect:
        Redirect(packet);
        return;
    case kNetMasterServerMessage:
        LogServerMessage(packet);
        return;
    default:
        if (manager)
            manager->NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), int(id));
        else
            ErrorString(Format("Unknown message from master server (%s) %d", sender.c_str(), int(id)));
        return;
    }
}

void MasterServerInterface::ReadHostList(const NetPacket& packet)
{
    if (NetworkManager* manager = Manager())
        manager->NetworkInfo(nullptr, "Incoming host list query response from master server.");
    BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    DatabaseTable table;
    if (!table.Read(in))
    {
        // An unreadable reply empties the list rather than leaving the hosts of an earlier query
        // in it.
        m_HostList.clear();
        m_HostListRowsRead = 0;
        return;
    }
    // A reply too large for one packet comes as pages of whole rows, each
    // row numbered by its place in the whole reply: a page that begins past
    // row 0 adds to the list, provided it follows the rows read so far.
    const int first = FirstReplyRow(table);
    // After a first page of 40 rows the next must begin at row 40. One that begins at 80 is
    // refused, and the 40 rows already read stay.
    if (first > 0 && size_t(first) != m_HostListRowsRead)
    {
        ErrorString(Format("Host list page from the master server ignored: it begins at row %d, the reply so far "
                           "has %d rows",
                           first, int(m_HostListRowsRead)));
        return;
    }
    // Row 0, no row number or a reply without rows starts a new list, so an empty reply clears the
    // old hosts.
    if (first <= 0)
    {
        m_HostList.clear();
        m_HostListRowsRead = 0;
    }
    // Pages could otherwise grow the list without end.
    if (m_HostListRowsRead + table.rows.size() > kMaxHostListRows)
    {
        // Exactly 4096 rows are allowed: with 4000 read, a page of 96 is taken and one of 97 is
        // refused whole. Earlier pages are kept.
        ErrorString(Format("Host list page from the master server ignored: the list would pass %d rows",
                           int(kMaxHostListRows)));
        return;
    }
    // Counts malformed rows as well, because the server numbers its rows without regard to what is
    // rejected below.
    m_HostListRowsRead += table.rows.size();
    for (const DatabaseRow& row : table.rows)
    {
        const std::vector<DatabaseCell>& cells = row.cells;
        // The size test must stay first: it guards the fixed cell indexes after it. Name,
        // addresses, port and server text are required; a missing comment is accepted and becomes
        // an empty string.
        const bool valid =
            cells.size() > size_t(kServerTextColumn) && table.columns[kColumnName].type == kDatabaseString &&
            HasText(cells[kColumnName]) && table.columns[kColumnAddresses].type == kDatabaseBinary &&
            HasText(cells[kColumnAddresses]) && table.columns[kColumnPort].type == kDatabaseNumeric &&
            !cells[kColumnPort].isEmpty && cells[kColumnPort].number != 0.0 &&
            table.columns[kServerTextColumn].type == kDatabaseString && HasText(cells[kServerTextColumn]);
        if (!valid)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            // One bad row is skipped and the rest of the page is still read.
            continue;
        }
        HostListEntry entry;
        entry.useNat = CellInteger(cells[kColumnNat]);
        entry.gameType = m_GameType;
        entry.gameName = cells[kColumnName].bytes;
        entry.connectedPlayers = CellInteger(cells[kColumnConnected]);
        entry.playerLimit = CellInteger(cells[kColumnLimit]);
        entry.port = CellInteger(cells[kColumnPort]);
        entry.passwordProtected = CellInteger(cells[kColumnPassword]) != 0;
        entry.comment = cells[kColumnComment].isEmpty ? std::string() : cells[kColumnComment].bytes;
        entry.serverText = cells[kServerTextColumn].bytes;
        const std::string& addresses = cells[kColumnAddresses].bytes;
        // A length that is not a whole number of slots costs the entry its addresses only; the
        // host is still listed.
        if (addresses.size() % kLocalIPAddressSlot != 0)
        {
            ErrorString(Format("Malformed data inside IP information packet. Size was %d", int(addresses.size())));
        }
        else
        {
            for (size_t offset = 0; offset < addresses.size(); offset += kLocalIPAddressSlot)
            {
                // A slot that starts with a zero byte is unused and ends the list.
                if (addresses[offset] == '\0')
                    break;
                const std::string slot = addresses.substr(offset, kLocalIPAddressSlot);
                // Without a zero byte find gives npos, and the whole slot is taken as the address.
                entry.ipAddresses.push_back(slot.substr(0, slot.find('\0')));
            }
        }
        m_HostList.push_back(entry);
        // Sent once per valid row, not once per reply: three good rows give three events, and a
        // reply with none gives no event.
        SendNetworkMessageToAll(kOnMasterServerEvent, kMasterServerHostListReceived);
    }
}

void MasterServerInterface::Redirect(const NetPacket& packet)
{
    BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    SystemAddress master, facilitator;
    // Both addresses are read before anything is changed, so a truncated message leaves the
    // present server in use.
    if (!ReadSystemAddress(in, master) || !ReadSystemAddress(in, facilitator))
    {
        ErrorString(
            Format("Truncated redirection from master server %s dropped", packet.systemAddress.ToString().c_str()));
        return;
    }
    NetworkManager* manager = Manager();
    // A copy, because the member is overwritten below while the old address is still needed to
    // close its connection.
    const SystemAddress previous = m_MasterServerAddress;
    if (manager)
    {
        manager->SetFacilitatorAddress(facilitator);
        manager->SetPrevMasterServerAddress(previous);
    }
    m_MasterServerAddress = master;
    // Left set, these flags would make the SendHostUpdate below return without connecting to the
    // new server.
    m_RegisterPending = false;
    m_UpdatePending = false;
    m_Registered = false;
    if (manager && manager->IsServer())
    {
        // Only the master server's connection is closed; the manager's peer stays up for the game
        // itself.
        manager->GetPeer()->CloseConnection(previous, true);
        manager->NetworkInfo(nullptr, "Redirecting master server host updates to %s", master.ToString().c_str());
        manager->NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    if (manager)
    {
        manager->NetworkInfo(nullptr, "Redirecting master server host list queries to %s", master.ToString().c_str());
        manager->NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
    }
    // The query peer is shut down as a whole, so the query that follows finds it inactive and
    // starts it afresh towards the new address.
    CloseQueryConnection();
    QueryHostList();
}

void MasterServerInterface::LogServerMessage(const NetPacket& packet)
{
    BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    int32_t length = 0;
    // The length must name bytes the packet holds: anything else is dropped
    // rather than read.
    if (!in.Read(length) || length < 1 || size_t(length) > in.GetNumberOfUnreadBits() / 8)
    {
        ErrorString(Format("Malformed message from master server %s dropped", packet.systemAddress.ToString().c_str()));
        return;
    }
    // The length is at least 1 and within the packet here, so the buffer is never empty and its
    // size is bounded.
    std::string text(size_t(length), '\0');
    in.ReadBytes(&text[0], text.size());
    LogString(Format("Message from master server: %s", text.c_str()));
}

void MasterServerInterface::NetworkUpdate()
{
    if (!m_QueryPeer)
        return;
    const double now = Now();
    // A rate of zero or less turns the periodic updates off. At the default of 10, an entry sent
    // at 100 s is looked at again after 110 s.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > double(m_UpdateRate) &&
        m_GameName.size() >= 2 && !m_RegisterPending)
        SendHostUpdate();
    // The host update stands above this test because it travels over the network manager's peer;
    // the rest concerns the query peer alone.
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_RegisterPending && now - m_LastQueryTime > kQueryConnectionIdle)
    {
        m_QueryPeer->Shutdown(50);
        // A query still waiting for this connection would otherwise hold
        // every later query back.
        m_QueryPending = false;
    }
    // Empties the queue each frame. The loop owns the packet, so a handler may shut the peer down,
    // as Redirect does, while still reading it.
    while (std::unique_ptr<NetPacket> packet = m_QueryPeer->Receive())
    {
        // Only the master server speaks on this peer.
        if (packet->systemAddress == m_MasterServerAddress)
            ProcessPacket(*packet);
    }
}

// Returns settings and requests to their defaults, but not the time of the last send: the 2 s
// interval still applies after a reset.
void MasterServerInterface::ResetState()
{
    m_HostList.clear();
    m_HostListRowsRead = 0;
    m_MasterServerAddress = SystemAddress(0, kDefaultPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_HostIdentifier = -1;
    m_RegisterPending = false;
    m_QueryPending = false;
    m_UpdatePending = false;
    m_Registered = false;
    // Must agree with the constructor's default.
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::PlayerQuitting()
{
    // The peer is shut down but not destroyed, so NetworkUpdate may still be called and finds it
    // inactive.
    m_QueryPeer->Shutdown(100);
    m_QueryClient.Detach();
    ResetState();
}

} // namespace Mirel
