#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Mirel
{

// Path names are plain strings with "/" as the only separator.

// Not empty and beginning with "/".
bool IsAbsoluteFilePath(const std::string& path);

// Joins two path names with exactly one "/" between them; an empty side gives
// the other unchanged.
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension; path alone when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);
// Cuts the extension of the last component (from its last "."); a "." in a
// folder name is no extension.
std::string DeletePathNameExtension(const std::string& path);
// The part after the last "/", or the whole path.
std::string GetLastPathNameComponent(const std::string& path);
// The part before the last "/", or the empty string.
std::string DeleteLastPathNameComponent(const std::string& path);
void ConvertSeparatorsToForwardSlash(std::string& path);
// The non-empty runs of text between separators, in order.
std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);

} // namespace Mirel
