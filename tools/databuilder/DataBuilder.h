#pragma once

// Builds a data folder from readable descriptions. Each description (JSON)
// is one serialized file: its name, the files it references and its objects,
// each naming its class and its fields by their serialized names. Fields are
// checked against the class's own type tree; fields left out keep the
// class's defaults. References name an object by its label, in the same file
// or (with "file") in another described file.

#include <string>
#include <vector>

namespace Mirel
{

// Writes every described file into a temporary folder beside the output
// folder and renames it into place, so the output is either complete or
// untouched. False with the reason in error (file and place in it).
bool BuildDataFolder(const std::vector<std::string>& descriptionPaths, const std::string& outputFolder,
                     std::string& error);

} // namespace Mirel
