#include "tools/databuilder/DescriptionParser.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tools/databuilder/BuildError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <type_traits>

namespace Mirel
{

using nlohmann::json;

namespace
{

// The document tree, as the library builds it, with the place of the first
// error kept: the library's own exception for a number out of range has none.
class PlaceKeepingParser : public nlohmann::detail::json_sax_dom_parser<json>
{
public:
    explicit PlaceKeepingParser(json& result)
        : json_sax_dom_parser(result, false)
    {
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& exception)
    {
        // A syntax error is at the last character read; a number out of
        // range starts its token.
        if constexpr (std::is_same_v<Exception, json::parse_error>)
            errorPosition = exception.byte > 0 ? exception.byte - 1 : 0;
        else
            errorPosition = position >= token.size() ? position - token.size() : 0;
        errorMessage = exception.what();
        return false;
    }

    size_t errorPosition = 0;
    std::string errorMessage;
};

// "line L, column C" of a byte offset, both counted from 1.
std::string LineAndColumn(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

json ParseDescription(const std::string& path, const std::string& text)
{
    json document;
    PlaceKeepingParser parser(document);
    if (json::sax_parse(text, &parser))
        return document;
    // The library's message starts with its own tag and, for syntax errors,
    // a place of its own: the place given first is the one to go by.
    std::string message = parser.errorMessage;
    const size_t tagEnd = message.find("] ");
    if (message.compare(0, 1, "[") == 0 && tagEnd != std::string::npos)
        message.erase(0, tagEnd + 2);
    if (message.compare(0, 15, "parse error at ") == 0)
    {
        const size_t colon = message.find(": ");
        if (colon != std::string::npos)
            message.erase(0, colon + 2);
    }
    throw BuildError(path + ": " + LineAndColumn(text, parser.errorPosition) + ": not valid JSON: " + message);
}

// A name in the data folder: one component, no way out of the folder, and
// nothing a C string or another system would cut or read differently.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace

// A description is a regular file: a FIFO or a device would block or never
// end.
std::string ReadDescription(const std::string& path)
{
    std::string text;
    std::string reason;
    switch (ReadRegularFile(path, std::numeric_limits<size_t>::max(), text, reason))
    {
    case kReadRegularFileDone:
        return text;
    case kReadRegularFileNotRegular:
        throw BuildError(path + ": is not a regular file");
    default:
        throw BuildError(path + ": cannot be read (" + reason + ")");
    }
}

void ParseFile(const std::string& path, const std::string& text, DescribedFile& file)
{
    file.source = path;
    file.document = ParseDescription(path, text);
    const json& doc = file.document;
    if (!doc.is_object() || !doc.contains("file") || !doc["file"].is_string())
        throw BuildError(path + ": needs \"file\", the name of the file to write");
    file.name = doc["file"].get<std::string>();
    if (!IsPlainFileName(file.name))
        throw BuildError(path + ": \"file\" must be a plain file name");
    for (auto it = doc.begin(); it != doc.end(); ++it)
    {
        if (it.key() != "file" && it.key() != "externals" && it.key() != "objects")
            throw BuildError(path + ": unknown key \"" + it.key() + "\"");
    }
    if (doc.contains("externals"))
    {
        if (!doc["externals"].is_array())
            throw BuildError(path + ": \"externals\" must be an array of file names");
        for (size_t i = 0; i < doc["externals"].size(); ++i)
        {
            const json& external = doc["externals"][i];
            if (!external.is_string())
                throw BuildError(path + ": \"externals\" must be an array of file names");
            if (!IsPlainFileName(external.get<std::string>()))
                throw BuildError(path + ": externals[" + std::to_string(i) +
                                 "]: must be a plain file name in the data folder");
            file.externals.push_back(external.get<std::string>());
        }
    }
    if (!doc.contains("objects") || !doc["objects"].is_array())
        throw BuildError(path + ": needs \"objects\", an array");
    std::map<int, size_t> seenIDs;
    std::map<std::string, size_t> seenLabels;
    for (size_t i = 0; i < doc["objects"].size(); ++i)
    {
        const json& entry = doc["objects"][i];
        DescribedObject object;
        const std::string place = file.source + ": objects[" + std::to_string(i) + "]";
        if (!entry.is_object())
            throw BuildError(place + ": expected an object");
        for (auto it = entry.begin(); it != entry.end(); ++it)
        {
            if (it.key() != "id" && it.key() != "label" && it.key() != "class" && it.key() != "fields")
                throw BuildError(place + ": unknown key \"" + it.key() + "\"");
        }
        if (!entry.contains("id") || !entry["id"].is_number_integer() || entry["id"].get<int64_t>() <= 0 ||
            entry["id"].get<int64_t>() > std::numeric_limits<int32_t>::max())
            throw BuildError(place + ": needs \"id\", a positive local identifier");
        object.localID = entry["id"].get<int>();
        if (!seenIDs.emplace(object.localID, i).second)
            throw BuildError(place + ": local identifier " + std::to_string(object.localID) + " is used twice");
        if (entry.contains("label"))
        {
            if (!entry["label"].is_string())
                throw BuildError(place + ": \"label\" must be a string");
            object.label = entry["label"].get<std::string>();
            if (!seenLabels.emplace(object.label, i).second)
                throw BuildError(place + ": label '" + object.label + "' is used twice");
        }
        if (!entry.contains("class") || !entry["class"].is_string())
            throw BuildError(place + ": needs \"class\", a class name");
        const std::string className = entry["class"].get<std::string>();
        object.classID = Object::StringToClassID(className);
        if (object.classID == -1 || Object::ClassIDToRTTI(object.classID)->isAbstract)
            throw BuildError(place + ": unknown or abstract class '" + className + "'");
        if (entry.contains("fields"))
            object.fields = &entry["fields"];
        file.objects.push_back(object);
    }
}

} // namespace Mirel
