#include "Runtime/WebStream/WebStreamHeader.h"

#include <cstring>

namespace Mirel
{

namespace
{

const char kSignature[] = "MirelWeb";

// Reads forwards over [cursor, end); every read reports whether the bytes
// held what it asked for.
class HeaderReader
{
public:
    HeaderReader(const uint8_t* begin, const uint8_t* end)
        : m_Cursor(begin)
        , m_End(end)
    {
    }
    // A text closed by its zero byte, which must lie strictly before the end.
    bool ReadText(std::string& text)
    {
        const void* zero = std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor));
        if (!zero)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(zero);
        text.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = stop + 1;
        return true;
    }
    bool ReadUInt32(uint32_t& value)
    {
        if (m_End - m_Cursor < 4)
            return false;
        value = (uint32_t(m_Cursor[0]) << 24) | (uint32_t(m_Cursor[1]) << 16) | (uint32_t(m_Cursor[2]) << 8) |
                uint32_t(m_Cursor[3]);
        m_Cursor += 4;
        return true;
    }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

} // namespace

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    if (!begin || end < begin)
        return kWebStreamHeaderNeedsMoreBytes;
    HeaderReader reader(begin, end);
    std::string signature;
    if (!reader.ReadText(signature))
        return kWebStreamHeaderNeedsMoreBytes;
    if (signature != kSignature)
        return kWebStreamHeaderInvalid;

    if (!reader.ReadUInt32(header.streamVersion) || !reader.ReadText(header.firstVersionText) ||
        !reader.ReadText(header.secondVersionText) || !reader.ReadUInt32(header.reservedWord) ||
        !reader.ReadUInt32(header.headerSize))
        return kWebStreamHeaderNeedsMoreBytes;
    if (uint64_t(end - begin) < header.headerSize)
        return kWebStreamHeaderNeedsMoreBytes;

    uint32_t levelCount = 0;
    if (!reader.ReadUInt32(header.levelsNeeded) || !reader.ReadUInt32(levelCount))
        return kWebStreamHeaderNeedsMoreBytes;
    if (header.levelsNeeded > levelCount)
        return kWebStreamHeaderInvalid;
    // Each level takes eight bytes: a count beyond the bytes present cannot
    // be read, and is not allowed to size the table first.
    if (uint64_t(levelCount) * 8 > uint64_t(end - begin))
        return kWebStreamHeaderNeedsMoreBytes;
    header.levels.assign(levelCount, std::make_pair(0u, 0u));
    for (auto& level : header.levels)
    {
        if (!reader.ReadUInt32(level.first) || !reader.ReadUInt32(level.second))
            return kWebStreamHeaderNeedsMoreBytes;
    }
    if (header.streamVersion > 1)
    {
        if (!reader.ReadUInt32(header.completeFileSize))
            return kWebStreamHeaderNeedsMoreBytes;
    }
    else
    {
        header.completeFileSize = 0;
    }
    header.headerComplete = true;
    return kWebStreamHeaderComplete;
}

} // namespace Mirel
