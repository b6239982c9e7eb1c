#pragma once

// The networking kit's lightweight table database on the wire: a server keeps
// named tables of rows; a client asks for a table, adds or updates a row and
// removes one. Only the kit's client and servers built on the kit speak it.
//
// Requests (numbers in network byte order, texts as a UInt16 length and
// their bytes, at most the limits below):
//   75 table query   version (3 bytes), table, password
//   76 row update    version (3 bytes), table, password, mode (1 byte),
//                    row flag (1 byte, 0 or 1), row identifier (UInt32, only
//                    with the flag), cell count (1 byte), the cells
//   77 row removal   table, password, row identifier (UInt32)
// Replies:
//   78 table         the table (below)
//   79 unknown table, 80 incorrect password: the ID alone
// A cell update: column name (1 byte length, 1 to 63 bytes), column type
// (1 byte), then the value. A value: numeric a double (8 bytes), string and
// binary a UInt32 length and the bytes.
// A table: column count (UInt16), each column's name (1 byte length) and
// type (1 byte); row count (UInt32); each row: its identifier (UInt32), then
// per column a set flag (1 byte, 0 or 1) and, when set, the value of the
// column's type.
// Every count and length is checked against the bytes that are left, so a
// reader never allocates more than the packet could hold.

#include "Platform/net/BitStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

enum DatabaseMessageID : uint8_t
{
    kNetDatabaseQueryRequest = 75,
    kNetDatabaseUpdateRow = 76,
    kNetDatabaseRemoveRow = 77,
    kNetDatabaseQueryReply = 78,
    kNetDatabaseUnknownTable = 79,
    kNetDatabaseIncorrectPassword = 80,
};

enum DatabaseCellType : uint8_t
{
    kDatabaseNumeric = 0,
    kDatabaseString = 1,
    kDatabaseBinary = 2,
};

const size_t kDatabaseMaxColumnNameBytes = 63;
const size_t kDatabaseMaxTextBytes = 1024;
const size_t kDatabaseMaxCells = 64;

struct DatabaseCell
{
    bool isEmpty = true;
    double number = 0.0;
    // The text of a string cell or the bytes of a binary one.
    std::string bytes;

    void Clear()
    {
        isEmpty = true;
        number = 0.0;
        bytes.clear();
    }
    void SetNumber(double value)
    {
        isEmpty = false;
        number = value;
        bytes.clear();
    }
    void SetBytes(const std::string& value)
    {
        isEmpty = false;
        number = 0.0;
        bytes = value;
    }
    bool operator==(const DatabaseCell& other) const
    {
        return isEmpty == other.isEmpty && number == other.number && bytes == other.bytes;
    }
};

struct DatabaseCellUpdate
{
    std::string columnName;
    DatabaseCellType columnType = kDatabaseNumeric;
    DatabaseCell cell;
};

struct DatabaseColumn
{
    std::string name;
    DatabaseCellType type = kDatabaseNumeric;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;

    // The table's form after the reply's ID byte. Rows whose cell count
    // differs from the column count are written with empty cells for the
    // missing ones.
    void Write(BitStream& out) const;
    // False, with the table cleared, when the bytes are not one table.
    bool Read(BitStream& in);
};

// One request as a server reads it.
struct DatabaseRequest
{
    uint8_t messageID = 0;
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseCellUpdate> cells;

    // The whole request, its ID byte included. False when the bytes are not
    // one request of 75, 76 or 77 (bytes left over included).
    bool Read(const uint8_t* data, size_t length);
};

void WriteDatabaseQuery(BitStream& out, const uint8_t version[3], const std::string& table,
                        const std::string& password);
void WriteDatabaseRowUpdate(BitStream& out, const uint8_t version[3], const std::string& table,
                            const std::string& password, uint8_t mode, const uint32_t* rowID,
                            const std::vector<DatabaseCellUpdate>& cells);
void WriteDatabaseRowRemoval(BitStream& out, const std::string& table, const std::string& password, uint32_t rowID);

// A value of the type; false when the bytes end first or a length is beyond
// them or beyond the kit's limit.
void WriteDatabaseValue(BitStream& out, DatabaseCellType type, const DatabaseCell& cell);
bool ReadDatabaseValue(BitStream& in, DatabaseCellType type, DatabaseCell& cell);

} // namespace Mirel
