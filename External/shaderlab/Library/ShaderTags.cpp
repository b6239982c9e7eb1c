#include "External/shaderlab/Library/ShaderTags.h"

#include <map>
#include <vector>

namespace Mirel
{

namespace
{

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t count = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < count; ++i)
        {
            unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
            unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct TagTable
{
    std::map<std::string, int, CaseInsensitiveLess> ids;
    std::vector<std::string> names; // by ID
};

TagTable& Table()
{
    static TagTable table;
    return table;
}

} // namespace

int GetTagID(const std::string& text)
{
    TagTable& table = Table();
    std::map<std::string, int, CaseInsensitiveLess>::iterator found = table.ids.find(text);
    if (found != table.ids.end())
        return found->second;
    int id = static_cast<int>(table.ids.size());
    table.ids.emplace(text, id);
    table.names.push_back(text);
    return id;
}

std::string GetTagName(int id)
{
    TagTable& table = Table();
    if (id < 0 || id >= static_cast<int>(table.names.size()))
        return "<unknown tag>";
    return table.names[id];
}

void ClearTagTable()
{
    TagTable& table = Table();
    table.ids.clear();
    table.names.clear();
}

} // namespace Mirel
