/*
 * Turns database requests, table replies and single values into their wire form and back on a
 * BitStream. The writers cut texts, names and cell lists to the limits, while the readers refuse
 * what exceeds them and compare text lengths and table counts with the unread bits before
 * allocating. A failed read gives up the whole message, since the stream may already stand past a
 * length field. DatabaseRequest::Read starts at the ID byte; DatabaseTable::Read expects that byte
 * to be consumed already.
 */
#include "Platform/net/DatabaseTable.h"

namespace Mirel
{

namespace
{

void WriteText16(BitStream& out, const std::string& text)
{
    // The cut length is both announced and written, so the reader stays in step: a text of 1500
    // bytes goes out as length 1024 and its first 1024 bytes.
    const size_t length = text.size() < kDatabaseMaxTextBytes ? text.size() : kDatabaseMaxTextBytes;
    out.Write(uint16_t(length));
    out.WriteBytes(text.data(), length);
}

bool ReadText16(BitStream& in, std::string& text)
{
    uint16_t length = 0;
    // The limit and the unread bits are checked before the string is sized: a length of 300 needs
    // 2400 unread bits. A refusal leaves text as it was.
    if (!in.Read(length) || length > kDatabaseMaxTextBytes || size_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    text.assign(length, '\0');
    return length == 0 || in.ReadBytes(&text[0], length);
}

void WriteColumnName(BitStream& out, const std::string& name)
{
    const size_t length = name.size() < kDatabaseMaxColumnNameBytes ? name.size() : kDatabaseMaxColumnNameBytes;
    out.Write(uint8_t(length));
    out.WriteBytes(name.data(), length);
}

bool ReadColumnName(BitStream& in, std::string& name)
{
    uint8_t length = 0;
    // An empty name is refused here although an empty text is valid, so a column always arrives
    // with a name of 1 to 63 bytes.
    if (!in.Read(length) || length == 0 || length > kDatabaseMaxColumnNameBytes ||
        size_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    name.assign(length, '\0');
    return in.ReadBytes(&name[0], length);
}

bool ReadCellType(BitStream& in, DatabaseCellType& type)
{
    uint8_t value = 0;
    // The range check comes before the cast, so no value outside the enumeration reaches the code
    // that picks a coding by type. It relies on kDatabaseBinary being the highest type.
    if (!in.Read(value) || value > kDatabaseBinary)
        return false;
    type = DatabaseCellType(value);
    return true;
}

} // namespace

// The type argument, not the cell, picks the member that is written: a cell filled by SetBytes but
// written as numeric goes out as 0.0. Neither the type nor isEmpty is part of the value, so the
// surrounding message has to carry them where they matter.
void WriteDatabaseValue(BitStream& out, DatabaseCellType type, const DatabaseCell& cell)
{
    if (type == kDatabaseNumeric)
    {
        out.Write(cell.number);
        return;
    }
    const size_t length = cell.bytes.size() < kDatabaseMaxTextBytes ? cell.bytes.size() : kDatabaseMaxTextBytes;
    out.Write(uint32_t(length));
    out.WriteBytes(cell.bytes.data(), length);
}

bool ReadDatabaseValue(BitStream& in, DatabaseCellType type, DatabaseCell& cell)
{
    if (type == kDatabaseNumeric)
    {
        double number = 0.0;
        if (!in.Read(number))
            return false;
        cell.SetNumber(number);
        return true;
    }
    uint32_t length = 0;
    if (!in.Read(length) || length > kDatabaseMaxTextBytes || size_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    // Bytes are gathered in a local string, so the cell changes only after a complete read. Length
    // zero is valid and yields a cell that is set but holds no bytes.
    std::string bytes(length, '\0');
    if (length > 0 && !in.ReadBytes(&bytes[0], length))
        return false;
    cell.SetBytes(bytes);
    return true;
}

void DatabaseTable::Write(BitStream& out) const
{
    out.Write(uint16_t(columns.size()));
    for (const DatabaseColumn& column : columns)
    {
        WriteColumnName(out, column.name);
        out.Write(uint8_t(column.type));
    }
    out.Write(uint32_t(rows.size()));
    for (const DatabaseRow& row : rows)
    {
        out.Write(row.rowID);
        for (size_t i = 0; i < columns.size(); ++i)
        {
            // Cells beyond the column count are left out. With two numeric columns and only the
            // first cell set, a row takes 4 + 1 + 8 + 1 = 14 bytes.
            const bool set = i < row.cells.size() && !row.cells[i].isEmpty;
            out.Write(uint8_t(set ? 1 : 0));
            if (set)
                WriteDatabaseValue(out, columns[i].type, row.cells[i]);
        }
    }
}

bool DatabaseTable::Read(BitStream& in)
{
    columns.clear();
    rows.clear();
    uint16_t columnCount = 0;
    // Each column takes at least three bytes, each row at least four and a
    // byte per column: counts beyond what is left are refused before any
    // allocation.
    bool ok = in.Read(columnCount) && size_t(columnCount) * 24 <= in.GetNumberOfUnreadBits();
    for (uint16_t i = 0; ok && i < columnCount; ++i)
    {
        DatabaseColumn column;
        ok = ReadColumnName(in, column.name) && ReadCellType(in, column.type);
        columns.push_back(column);
    }
    uint32_t rowCount = 0;
    // The 64-bit product cannot wrap even for the largest counts. With two columns a row needs at
    // least 32 + 16 = 48 bits, so ten rows are refused unless 480 bits are left.
    ok = ok && in.Read(rowCount) && uint64_t(rowCount) * (32 + 8 * uint64_t(columnCount)) <= in.GetNumberOfUnreadBits();
    for (uint32_t r = 0; ok && r < rowCount; ++r)
    {
        DatabaseRow row;
        ok = in.Read(row.rowID);
        // Resizing creates empty cells, so a column whose flag is 0 needs no further work.
        row.cells.resize(columns.size());
        for (size_t c = 0; ok && c < columns.size(); ++c)
        {
            uint8_t set = 0;
            ok = in.Read(set) && set <= 1;
            if (ok && set)
                ok = ReadDatabaseValue(in, columns[c].type, row.cells[c]);
        }
        rows.push_back(std::move(row));
    }
    if (!ok)
    {
        columns.clear();
        rows.clear();
    }
    return ok;
}

// Fields the message does not carry keep their earlier values when a request object is reused; a
// removal, for instance, leaves version and updateMode alone. Callers should go by messageID and
// hasRowID.
bool DatabaseRequest::Read(const uint8_t* data, size_t length)
{
    if (length == 0)
        return false;
    BitStream in(data, length);
    in.Read(messageID);
    cells.clear();
    hasRowID = false;
    bool ok = false;
    if (messageID == kNetDatabaseQueryRequest)
    {
        ok = in.ReadBytes(version, 3) && ReadText16(in, table) && ReadText16(in, password);
    }
    else if (messageID == kNetDatabaseUpdateRow)
    {
        uint8_t rowFlag = 0;
        uint8_t cellCount = 0;
        ok = in.ReadBytes(version, 3) && ReadText16(in, table) && ReadText16(in, password) && in.Read(updateMode) &&
             in.Read(rowFlag) && rowFlag <= 1;
        hasRowID = rowFlag == 1;
        if (ok && hasRowID)
            ok = in.Read(rowID);
        ok = ok && in.Read(cellCount) && cellCount <= kDatabaseMaxCells;
        for (uint8_t i = 0; ok && i < cellCount; ++i)
        {
            DatabaseCellUpdate update;
            ok = ReadColumnName(in, update.columnName) && ReadCellType(in, update.columnType) &&
                 ReadDatabaseValue(in, update.columnType, update.cell);
            cells.push_back(update);
        }
    }
    else if (messageID == kNetDatabaseRemoveRow)
    {
        ok = ReadText16(in, table) && ReadText16(in, password) && in.Read(rowID);
        hasRowID = ok;
    }
    return ok && in.GetNumberOfUnreadBits() == 0;
}

void WriteDatabaseQuery(BitStream& out, const uint8_t version[3], const std::string& table, const std::string& password)
{
    out.Write(uint8_t(kNetDatabaseQueryRequest));
    out.WriteBytes(version, 3);
    WriteText16(out, table);
    WriteText16(out, password);
}

// The field order must match the row update branch of DatabaseRequest::Read. A null rowID writes
// flag 0 and no identifier, and cells after the 64th are dropped because the reader refuses a
// larger count.
void WriteDatabaseRowUpdate(BitStream& out, const uint8_t version[3], const std::string& table,
                            const std::string& password, uint8_t mode, const uint32_t* rowID,
                            const std::vector<DatabaseCellUpdate>& cells)
{
    out.Write(uint8_t(kNetDatabaseUpdateRow));
    out.WriteBytes(version, 3);
    WriteText16(out, table);
    WriteText16(out, password);
    out.Write(mode);
    out.Write(uint8_t(rowID ? 1 : 0));
    if (rowID)
        out.Write(*rowID);
    const size_t count = cells.size() < kDatabaseMaxCells ? cells.size() : kDatabaseMaxCells;
    out.Write(uint8_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        WriteColumnName(out, cells[i].columnName);
        out.Write(uint8_t(cells[i].columnType));
        WriteDatabaseValue(out, cells[i].columnType, cells[i].cell);
    }
}

void WriteDatabaseRowRemoval(BitStream& out, const std::string& table, const std::string& password, uint32_t rowID)
{
    out.Write(uint8_t(kNetDatabaseRemoveRow));
    WriteText16(out, table);
    WriteText16(out, password);
    out.Write(rowID);
}

} // namespace Mirel
