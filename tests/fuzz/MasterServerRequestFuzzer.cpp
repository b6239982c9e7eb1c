// Feeds arbitrary requests to our master server from three hosts, with a
// leaving host now and then. Nothing may crash; the server keeps within its
// bounds (rows per host, rows in all), every reply it writes is one message
// of its own, and every table it sends parses back.
//
// Input: messages, each a sender byte (which of three hosts; above 250 the
// host leaves), a length (two bytes) and that many bytes.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes an input of a
// registration, an update, a query and a removal into that folder.

#include "FuzzSupport.h"
#include "Platform/net/DatabaseTable.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/masterserver/MasterServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace MasterServerRequestFuzzer
{

namespace
{

void Append(std::vector<uint8_t>& input, uint8_t sender, const Mirel::BitStream& message)
{
    input.push_back(sender);
    input.push_back(uint8_t(message.GetNumberOfBytesUsed() >> 8));
    input.push_back(uint8_t(message.GetNumberOfBytesUsed()));
    input.insert(input.end(), message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
}

void WriteSeed(const std::string& folder)
{
    using namespace Mirel;
    const uint8_t version[3] = {2, 0, 0};
    std::vector<DatabaseCellUpdate> cells(2);
    cells[0].columnName = "Game name";
    cells[0].columnType = kDatabaseString;
    cells[0].cell.SetBytes("Tower");
    cells[1].columnName = "Port";
    cells[1].columnType = kDatabaseNumeric;
    cells[1].cell.SetNumber(4000);
    std::vector<uint8_t> input;
    BitStream message;
    WriteDatabaseRowUpdate(message, version, "vexil", "", 1, nullptr, cells);
    Append(input, 0, message);
    const uint32_t row = 1;
    message.Reset();
    WriteDatabaseRowUpdate(message, version, "vexil", "", 1, &row, cells);
    Append(input, 1, message);
    message.Reset();
    WriteDatabaseQuery(message, version, "vexil", "");
    Append(input, 2, message);
    message.Reset();
    WriteDatabaseRowRemoval(message, "vexil", "", row);
    Append(input, 0, message);
    if (FILE* file = std::fopen((folder + "/requests").c_str(), "wb"))
    {
        std::fwrite(input.data(), 1, input.size(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    MirelFuzz::SilenceLog();
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteSeed(folder);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    MasterServer server;
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t who = data[at];
        const SystemAddress sender(0x0a000001u + who % 3, 4000);
        const size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        if (length > size - at)
            break;
        if (who > 250)
        {
            server.DropHost(sender);
            continue;
        }
        std::vector<MasterServer::Reply> replies;
        server.HandleMessage(sender, data + at, length, 0.0, replies);
        at += length;
        for (const MasterServer::Reply& reply : replies)
        {
            if (reply.bytes.empty() || reply.target != sender)
                std::abort();
            const uint8_t id = reply.bytes[0];
            if (id == kNetDatabaseQueryReply)
            {
                BitStream in(reply.bytes.data(), reply.bytes.size());
                in.IgnoreBits(8);
                DatabaseTable table;
                if (!table.Read(in))
                    std::abort();
            }
            else if (id != 200 && id != 202 && id != kNetDatabaseUnknownTable && id != kNetDatabaseIncorrectPassword)
                std::abort();
        }
    }
    if (server.RowCount() > 3 * MasterServer::kMaxRowsPerAddress)
        std::abort();
    std::map<uint32_t, int> rowsPerHost;
    for (const auto& table : server.GetTables())
        for (const MasterServer::Row& row : table.second)
            if (++rowsPerHost[row.owner.binaryAddress] > int(MasterServer::kMaxRowsPerAddress))
                std::abort();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_MasterServerRequests", &TestOneInput, &Initialize);

} // namespace MasterServerRequestFuzzer
