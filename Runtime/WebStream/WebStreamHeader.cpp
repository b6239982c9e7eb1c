#include "Runtime/WebStream/WebStreamHeader.h"

#include <algorithm>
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

    const uint8_t* Cursor() const { return m_Cursor; }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

} // namespace

bool StartsWithWebStreamSignature(const uint8_t* begin, const uint8_t* end)
{
    return begin && end >= begin && size_t(end - begin) >= sizeof(kSignature) &&
           std::memcmp(begin, kSignature, sizeof(kSignature)) == 0;
}

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    if (!begin || end < begin)
        return kWebStreamHeaderNeedsMoreBytes;
    // The signature and its zero byte, compared as far as bytes are there:
    // anything else is known not to be a stream from its first bytes on.
    const size_t present = std::min(size_t(end - begin), sizeof(kSignature));
    if (std::memcmp(begin, kSignature, present) != 0)
        return kWebStreamHeaderInvalid;
    if (present < sizeof(kSignature))
        return kWebStreamHeaderNeedsMoreBytes;
    HeaderReader reader(begin + sizeof(kSignature), end);

    if (!reader.ReadUInt32(header.streamVersion) || !reader.ReadText(header.firstVersionText) ||
        !reader.ReadText(header.secondVersionText) || !reader.ReadUInt32(header.reservedWord) ||
        !reader.ReadUInt32(header.headerSize))
        return kWebStreamHeaderNeedsMoreBytes;
    if (uint64_t(end - begin) < header.headerSize)
        return kWebStreamHeaderNeedsMoreBytes;

    // From here on the whole header is present, and its fields must lie
    // inside it (the compressed part starts where it ends): a level count
    // beyond its bytes or a field past its end is a damaged header, not one
    // still arriving.
    const auto fits = [&](uint64_t bytes)
    { return uint64_t(reader.Cursor() - begin) + bytes <= uint64_t(header.headerSize); };
    uint32_t levelCount = 0;
    if (!fits(8) || !reader.ReadUInt32(header.levelsNeeded) || !reader.ReadUInt32(levelCount))
        return kWebStreamHeaderInvalid;
    if (header.levelsNeeded > levelCount)
        return kWebStreamHeaderInvalid;
    // Each level takes eight bytes: a count beyond the header's bytes cannot
    // be read, and is not allowed to size the table first.
    if (!fits(uint64_t(levelCount) * 8 + (header.streamVersion > 1 ? 4 : 0)))
        return kWebStreamHeaderInvalid;
    header.levels.assign(levelCount, std::make_pair(0u, 0u));
    for (auto& level : header.levels)
    {
        if (!reader.ReadUInt32(level.first) || !reader.ReadUInt32(level.second))
            return kWebStreamHeaderInvalid;
    }
    if (header.streamVersion > 1)
    {
        if (!reader.ReadUInt32(header.completeFileSize))
            return kWebStreamHeaderInvalid;
    }
    else
    {
        header.completeFileSize = 0;
    }
    header.headerComplete = true;
    return kWebStreamHeaderComplete;
}

} // namespace Mirel
