#pragma once

// The problems one shader parse found: the scanner, the parser and the
// builders add to it, the caller reports it. Entries are kept ordered by line
// and then by message, and an entry equal to one already present is not added
// again, except that an error replaces a warning of the same line and message.

#include <cstdint>
#include <set>
#include <string>

namespace Mirel
{

struct ShaderError
{
    std::string message;
    int line = -1; // -1 when no line applies
    uint8_t warning = 0;
    uint8_t persistent = 0; // kept across parses

    bool operator<(const ShaderError& other) const;
    bool operator==(const ShaderError& other) const
    {
        return line == other.line && message == other.message && warning == other.warning &&
               persistent == other.persistent;
    }
};

class ErrorList
{
public:
    typedef std::set<ShaderError> Container;

    void Add(const std::string& message, int line, bool warning, bool persistent);
    bool HasErrors() const;
    void RemoveNonPersistent();
    void Clear() { m_Entries.clear(); }

    const Container& GetEntries() const { return m_Entries; }
    size_t GetSize() const { return m_Entries.size(); }
    bool IsEmpty() const { return m_Entries.empty(); }

private:
    Container m_Entries;
};

} // namespace Mirel
