// Feeds the input to the master-server interface as a host-list reply (78
// and the table's form), and the same bytes as the master server's own
// messages (200, 202). Nothing may crash or read beyond the packet; a
// host taken into the list must hold together.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a reply of two
// hosts (one with a malformed address cell) into that folder.

#include "Platform/net/DatabaseTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace HostListReplyFuzzer
{

namespace
{

// One interface serves every input, so whatever a packet leaves in it is still there for the next.
Mirel::MasterServerInterface* gInterface = nullptr;

// Builds the table in memory, serializes it and writes the bytes without a message number, because
// TestOneInput puts that in front of whatever it is given.
void WriteSeed(const std::string& folder)
{
    using namespace Mirel;
    DatabaseTable table;
    // Names, types and each row's cells share one index, so a new column means changing both
    // arrays, the counts of 14 and the cell numbers used below.
    const char* names[] = {"Row ID",    "Owner address",     "Owner port",     "Last update",        "NAT",
                           "Game name", "Connected players", "Player limit",   "Password protected", "IP address",
                           "Port",      "Comment",           "Public address", "Reply row"};
    const DatabaseCellType types[] = {kDatabaseNumeric, kDatabaseString, kDatabaseNumeric, kDatabaseNumeric,
                                      kDatabaseNumeric, kDatabaseString, kDatabaseNumeric, kDatabaseNumeric,
                                      kDatabaseNumeric, kDatabaseBinary, kDatabaseNumeric, kDatabaseString,
                                      kDatabaseString,  kDatabaseNumeric};
    for (int i = 0; i < 14; ++i)
        table.columns.push_back({names[i], types[i]});
    for (int r = 0; r < 2; ++r)
    {
        DatabaseRow row;
        row.rowID = uint32_t(r + 1);
        row.cells.resize(14);
        // Numeric cells get a filler that tells the columns apart: column 10, the port, holds
        // 4010. Column 13 is overwritten below with the row's index.
        for (int i = 0; i < 14; ++i)
            if (types[i] == kDatabaseNumeric)
                row.cells[i].SetNumber(4000 + i);
        row.cells[1].SetBytes("10.0.0.1");
        row.cells[5].SetBytes("Tower");
        // The explicit length keeps the zero bytes, making the first row's cell exactly 16 bytes.
        // The second row's 40 bytes are two such units and 8 left over, which is the malformed
        // case.
        row.cells[9].SetBytes(r == 0 ? std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) : std::string(40, 'a'));
        row.cells[11].SetBytes("comment");
        row.cells[12].SetBytes("10.0.0.1:4000");
        row.cells[13].SetNumber(r);
        table.rows.push_back(row);
    }
    BitStream stream;
    table.Write(stream);
    if (FILE* file = std::fopen((folder + "/two-hosts").c_str(), "wb"))
    {
        std::fwrite(stream.GetData(), 1, stream.GetNumberOfBytesUsed(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    MirelFuzz::InstallLayersOnce();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteSeed(folder);
    // The class is registered and initialised before Produce is asked for it by its ID. Writing
    // the seeds needs only the table and the stream, so it can come earlier.
    RegisterClassStartup<MasterServerInterface>();
    Object::InitializeAllClasses();
    gInterface = static_cast<MasterServerInterface*>(Object::Produce(MasterServerInterface::kClassID));
    SetManagerPtrInContext(kMasterServerInterfaceSlot, gInterface);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    NetPacket packet;
    // Each packet carries the master server's own address, as if that server had sent it.
    packet.systemAddress = gInterface->GetMasterServerAddress();
    for (uint8_t id : {uint8_t(78), uint8_t(200), uint8_t(202)})
    {
        // Assigning drops the previous round's bytes, so a 10-byte input always makes an 11-byte
        // packet. The three messages go to the same interface in turn, so the later ones meet the
        // state left by the earlier.
        packet.data.assign(1, id);
        packet.data.insert(packet.data.end(), data, data + size);
        gInterface->ProcessPacket(packet);
    }
    for (const HostListEntry& host : gInterface->GetHostList())
    {
        // Every address has to be paid for with 16 bytes of input: 40 bytes allow a host two at
        // most, and fewer than 16 allow none.
        if (host.gameName.empty() || host.ipAddresses.size() > size / 16)
            std::abort();
        for (const std::string& address : host.ipAddresses)
            if (address.empty() || address.size() > 16)
                std::abort();
    }
    return 0;
}

// Initialize has to be passed along, because TestOneInput uses gInterface without checking it for
// null.
const MirelFuzz::FuzzTarget kTarget("fuzz_HostListReply", &TestOneInput, &Initialize);

} // namespace HostListReplyFuzzer
