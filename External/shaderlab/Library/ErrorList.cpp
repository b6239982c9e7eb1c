#include "External/shaderlab/Library/ErrorList.h"

namespace Mirel
{

bool ShaderError::operator<(const ShaderError& other) const
{
    // Entries are told apart by line and message only: the same message at
    // the same line is kept once, whatever its flags.
    if (line != other.line)
        return line < other.line;
    return message.compare(other.message) < 0;
}

void ErrorList::Add(const std::string& message, int line, bool warning, bool persistent)
{
    ShaderError entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning ? 1 : 0;
    entry.persistent = persistent ? 1 : 0;
    Container::iterator found = m_Entries.find(entry);
    if (found == m_Entries.end())
    {
        m_Entries.insert(entry);
        return;
    }
    // A warning of the same text and line (a #warning can name any text)
    // must not hide an error: the error takes its place.
    if (found->warning && !entry.warning)
    {
        entry.persistent |= found->persistent;
        m_Entries.erase(found);
        m_Entries.insert(entry);
    }
}

bool ErrorList::HasErrors() const
{
    for (const ShaderError& entry : m_Entries)
    {
        if (!entry.warning)
            return true;
    }
    return false;
}

void ErrorList::RemoveNonPersistent()
{
    for (Container::iterator it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->persistent)
            ++it;
        else
            it = m_Entries.erase(it);
    }
}

} // namespace Mirel
