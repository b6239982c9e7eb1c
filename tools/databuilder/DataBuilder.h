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

class Object;

// What a builder that runs the managed runtime installs so that script
// components get their script fields: prepare runs once every object but
// the script components has its fields (it sets up the script manager and
// resolves the scripts' classes); cleanup runs before the objects are
// destroyed. Without them a description may name a script component's
// native fields only.
struct DataBuilderScriptHooks
{
    void (*prepare)(const std::vector<Object*>& objects) = nullptr;
    void (*cleanup)() = nullptr;
};
void SetDataBuilderScriptHooks(const DataBuilderScriptHooks& hooks);

// Checks every description (fields, references and the object graph) before
// anything is written, writes the files into a fresh temporary folder beside
// the output folder and moves them into it: a refused build leaves the output
// untouched, and files of the output folder that the build does not write
// stay. False with the reason in error (file and place in it).
// With gameSkin, the built-in GUI skin joins the description of the
// built-in resources file, which one of the descriptions must be.
bool BuildDataFolder(const std::vector<std::string>& descriptionPaths, const std::string& outputFolder,
                     std::string& error, bool gameSkin = false);

// Checks one description given as text, as a build would, and writes
// nothing. source names it in the error.
bool CheckDescription(const std::string& source, const std::string& text, std::string& error);

} // namespace Mirel
