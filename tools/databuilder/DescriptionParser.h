#pragma once

// Reading a description: the file as text, the JSON with the place of its
// first error, and the file's name, references and objects checked.

#include "tools/databuilder/DescribedFile.h"

#include <string>

namespace Mirel
{

// A description is a regular file: a FIFO or a device would block or never
// end.
std::string ReadDescription(const std::string& path);
void ParseFile(const std::string& path, const std::string& text, DescribedFile& file);

} // namespace Mirel
