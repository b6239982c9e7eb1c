/*
 * Builds and takes apart path names by their characters alone, so no file has to exist and "." or
 * ".." is not resolved. Joining looks at just the two characters that meet, while cutting searches
 * from the right for the last separator or dot. No state is shared between calls.
 */
#include "Runtime/Utilities/PathNameUtility.h"

namespace Mirel
{

bool IsAbsoluteFilePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aEnds = a.back() == '/';
    const bool bBegins = b.front() == '/';
    if (aEnds && bBegins)
        return a + b.substr(1);
    if (aEnds || bBegins)
        return a + b;
    return a + "/" + b;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string DeletePathNameExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    // A dot left of the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at
    // 3, so it stays whole.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && dot < slash)
        return path;
    return path.substr(0, dot);
}

std::string GetLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    // A path ending in the separator gives an empty name, as in "a/b/".
    return path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

void ConvertSeparatorsToForwardSlash(std::string& path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
}

std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> components;
    if (!text)
        return components;
    size_t start = 0;
    // i runs up to length itself so that the end closes the last run; testing i == length first
    // keeps text[length] unread.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return components;
}

} // namespace Mirel
