#pragma once

// The largest host row a master server keeps: a row update of the eight host
// cells with the game name, the address cell and the comment at the table
// database's text limit. The name and comment begin with the host's number,
// so that each row can be told from the others.

#include "Platform/net/BitStream.h"
#include "Platform/net/DatabaseTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

inline std::string MaximalHostText(const char* what, int host)
{
    std::string text = std::string(what) + " " + std::to_string(host) + " ";
    text.resize(kDatabaseMaxTextBytes, 'x');
    return text;
}

inline std::vector<uint8_t> MaximalHostRowUpdate(const std::string& table, int host)
{
    auto cell = [](const char* name, DatabaseCellType type)
    {
        DatabaseCellUpdate update;
        update.columnName = name;
        update.columnType = type;
        return update;
    };
    std::vector<DatabaseCellUpdate> cells = {cell("NAT", kDatabaseNumeric),
                                             cell("Game name", kDatabaseString),
                                             cell("Connected players", kDatabaseNumeric),
                                             cell("Player limit", kDatabaseNumeric),
                                             cell("Password protected", kDatabaseNumeric),
                                             cell("IP address", kDatabaseBinary),
                                             cell("Port", kDatabaseNumeric),
                                             cell("Comment", kDatabaseString)};
    cells[0].cell.SetNumber(0);
    cells[1].cell.SetBytes(MaximalHostText("Game", host));
    cells[2].cell.SetNumber(1);
    cells[3].cell.SetNumber(32);
    cells[4].cell.SetNumber(0);
    // Every 16-byte slot holds an address.
    std::string addresses;
    while (addresses.size() < kDatabaseMaxTextBytes)
    {
        std::string slot = "10.0." + std::to_string(host % 256) + "." + std::to_string(addresses.size() / 16 + 1);
        slot.resize(16, '\0');
        addresses += slot;
    }
    cells[5].cell.SetBytes(addresses);
    cells[6].cell.SetNumber(4000 + host);
    cells[7].cell.SetBytes(MaximalHostText("Comment", host));
    const uint8_t version[3] = {2, 0, 0};
    BitStream stream;
    WriteDatabaseRowUpdate(stream, version, table, "", 1, nullptr, cells);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

} // namespace Mirel
