#include "tools/databuilder/DataBuilder.h"
#include "Platform/audio/WavWriter.h"
#include "tools/databuilder/BuildError.h"
#include "tools/databuilder/TextureImageSource.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace Mirel
{

namespace
{

using nlohmann::json;
namespace fs = std::filesystem;

struct DescribedObject
{
    int localID = 0;
    std::string label;
    int classID = -1;
    Object* object = nullptr;
    const json* fields = nullptr;
    // The fields as the class reads them, checked before any is read back.
    std::vector<unsigned char> encoded;
    // A texture's image, given to it once its other fields are read back.
    std::shared_ptr<const TextureImageSource> image;
};

struct DescribedFile
{
    std::string source;
    std::string name;
    std::vector<std::string> externals;
    std::vector<DescribedObject> objects;
    json document;
};

struct ObjectLocation
{
    int fileIndex;
    int localID;
};

// Turns the builder's in-memory references into (file ID, local ID) pairs of
// the file being written.
class BuilderPersistence : public ObjectPersistence
{
public:
    Object* ReadAndActivateObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool CanLoadObject(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    int ResolveFileAndPathID(int, int) override { return 0; }
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        fileID = 0;
        pathID = 0;
        auto found = locations.find(instanceID);
        if (found == locations.end())
            return;
        pathID = found->second.localID;
        if (found->second.fileIndex == writingFile)
            return;
        const std::string& target = files->at(size_t(found->second.fileIndex)).name;
        const std::vector<std::string>& externals = files->at(size_t(writingFile)).externals;
        for (size_t i = 0; i < externals.size(); ++i)
        {
            if (externals[i] == target)
                fileID = int(i) + 1;
        }
    }

    std::map<int, ObjectLocation> locations;
    const std::vector<DescribedFile>* files = nullptr;
    int writingFile = -1;
};

class ByteWriter
{
public:
    template <class T>
    void Put(T value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(&bytes[at], &value, sizeof(T));
    }
    void PutBytes(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void Align4()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    std::vector<unsigned char> bytes;
};

// Reads the class's default data alongside the description, for the fields
// the description leaves out.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<unsigned char>& bytes)
        : m_Bytes(bytes)
    {
    }
    const unsigned char* Take(size_t size)
    {
        if (m_Position + size > m_Bytes.size())
            throw BuildError("internal: the class's default data ended early");
        const unsigned char* at = m_Bytes.data() + m_Position;
        m_Position += size;
        return at;
    }
    int32_t TakeInt()
    {
        int32_t value;
        std::memcpy(&value, Take(4), 4);
        return value;
    }
    void Align4() { m_Position = (m_Position + 3) & ~size_t(3); }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Position = 0;
};

class ObjectEncoder
{
public:
    ObjectEncoder(const std::string& place, const std::map<std::string, int>& localLabels,
                  const std::map<std::string, std::map<std::string, int>>& fileLabels,
                  const std::vector<std::string>& externals)
        : m_Place(place)
        , m_LocalLabels(localLabels)
        , m_FileLabels(fileLabels)
        , m_Externals(externals)
    {
    }

    // Description values where given, defaults elsewhere.
    void EncodeStruct(const TypeTree& node, const json* value, ByteReader* defaults, ByteWriter& out,
                      const std::string& path)
    {
        if (value && !value->is_object())
            Fail(path, "expected an object with the fields of " + node.m_Type);
        if (value)
        {
            for (auto it = value->begin(); it != value->end(); ++it)
            {
                bool known = false;
                for (const TypeTree& child : node.m_Children)
                    known = known || child.m_Name == it.key();
                if (!known)
                    Fail(Join(path, it.key()), "unknown field of " + node.m_Type);
            }
        }
        for (const TypeTree& child : node.m_Children)
        {
            const std::string childPath = Join(path, child.m_Name);
            const json* childValue = nullptr;
            if (value && value->contains(child.m_Name))
                childValue = &(*value)[child.m_Name];
            if (!childValue && !defaults)
                Fail(childPath, "missing field (no default inside an array)");
            Encode(child, childValue, childValue ? nullptr : defaults, out, childPath, defaults);
        }
    }

private:
    static std::string Join(const std::string& path, const std::string& name)
    {
        return path.empty() ? name : path + "." + name;
    }
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const
    {
        throw BuildError(m_Place + (path.empty() ? "" : "." + path) + ": " + what);
    }

    // value given: encode it (defaults still advanced past the field);
    // value null: copy the field from defaults.
    void Encode(const TypeTree& node, const json* value, ByteReader* copyFrom, ByteWriter& out, const std::string& path,
                ByteReader* defaults)
    {
        if (!value)
        {
            Copy(node, *copyFrom, out);
            return;
        }
        if (defaults)
            Skip(node, *defaults);
        EncodeValue(node, *value, out, path);
    }

    void EncodeValue(const TypeTree& node, const json& value, ByteWriter& out, const std::string& path)
    {
        if (node.m_Type.compare(0, 5, "PPtr<") == 0)
            EncodeReference(node, value, out, path);
        else if (node.m_Type == "string")
        {
            if (!value.is_string())
                Fail(path, "expected a string");
            const std::string text = value.get<std::string>();
            out.Put(int32_t(text.size()));
            out.PutBytes(text.data(), text.size());
            out.Align4();
        }
        else if (node.m_Children.empty())
            EncodeBasic(node, value, out, path);
        else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray && value.is_object() &&
                 node.m_Children.front().m_Children.back().m_Type == "UInt8")
            EncodeGeneratedBytes(node.m_Children.front(), value, out, path);
        else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
        {
            const TypeTree& array = node.m_Children.front();
            if (!value.is_array())
                Fail(path, "expected an array");
            const TypeTree& element = array.m_Children.back();
            out.Put(int32_t(value.size()));
            for (size_t i = 0; i < value.size(); ++i)
            {
                const std::string elementPath = path + "[" + std::to_string(i) + "]";
                if (element.m_Children.empty() || element.m_Type.compare(0, 5, "PPtr<") == 0 ||
                    element.m_Type == "string" || element.m_Children.front().m_IsArray)
                    EncodeValue(element, value[i], out, elementPath);
                else
                    EncodeStruct(element, &value[i], nullptr, out, elementPath);
            }
            if (array.m_MetaFlag & kAlignBytesFlag)
                out.Align4();
        }
        else
            EncodeStruct(node, &value, nullptr, out, path);
        if (node.m_MetaFlag & kAlignBytesFlag)
            out.Align4();
    }

    // A byte array given as a generated sound: {"tone": {"pitch": Hz (0: a
    // constant), "rate": samples per second, "seconds": length, "amplitude":
    // 0..1, "fade": seconds of fade-out at the end}}, written as a WAVE file.
    void EncodeGeneratedBytes(const TypeTree& array, const json& value, ByteWriter& out, const std::string& path)
    {
        if (value.size() != 1 || !value.contains("tone") || !value["tone"].is_object())
            Fail(path, "expected an array of bytes or {\"tone\": {...}}");
        const json& tone = value["tone"];
        auto number = [&](const char* key, double low, double high, double fallback)
        {
            if (!tone.contains(key))
                return fallback;
            if (!tone[key].is_number() || !(tone[key].get<double>() >= low && tone[key].get<double>() <= high))
            {
                char range[64];
                std::snprintf(range, sizeof(range), "expected a number in [%g, %g]", low, high);
                Fail(path + ".tone." + key, range);
            }
            return tone[key].get<double>();
        };
        for (auto it = tone.begin(); it != tone.end(); ++it)
            if (it.key() != "pitch" && it.key() != "rate" && it.key() != "seconds" && it.key() != "amplitude" &&
                it.key() != "fade")
                Fail(path + ".tone." + it.key(), "unknown field");
        const std::vector<uint8_t> bytes =
            MakeToneWav(number("pitch", 0, 20000, 440), int(number("rate", 8000, 48000, 44100)),
                        number("seconds", 0.001, 60, 1), number("amplitude", 0, 1, 0.5), number("fade", 0, 60, 0));
        out.Put(int32_t(bytes.size()));
        out.PutBytes(bytes.data(), bytes.size());
        if (array.m_MetaFlag & kAlignBytesFlag)
            out.Align4();
    }

    void EncodeReference(const TypeTree& node, const json& value, ByteWriter& out, const std::string& path)
    {
        int instanceID = 0;
        if (!value.is_null())
        {
            if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string())
                Fail(path, "expected null or {\"ref\": label} for " + node.m_Type);
            const std::string label = value["ref"].get<std::string>();
            const std::map<std::string, int>* labels = &m_LocalLabels;
            if (value.contains("file"))
            {
                const std::string file = value["file"].is_string() ? value["file"].get<std::string>() : "";
                bool listed = false;
                for (const std::string& external : m_Externals)
                    listed = listed || external == file;
                auto found = m_FileLabels.find(file);
                if (!listed || found == m_FileLabels.end())
                    Fail(path, "reference to file '" + file + "' that is not a described file in \"externals\"");
                labels = &found->second;
            }
            auto target = labels->find(label);
            if (target == labels->end())
                Fail(path, "dangling reference to '" + label + "'");
            instanceID = target->second;
            std::string className = node.m_Type.substr(5, node.m_Type.size() - 6);
            // Script fields name their class after a "$"; a script class
            // stands for no engine class of its own name.
            if (!className.empty() && className[0] == '$')
                className.erase(0, 1);
            Object* object = Object::LookupInstanceID(instanceID);
            const int classID = Object::StringToClassID(className);
            if (object && classID != -1 && !object->IsDerivedFrom(classID))
                Fail(path, "'" + label + "' is a " + Object::GetClassName(object) + ", not a " + className);
        }
        // In memory a reference is the instance ID with path ID 0.
        out.Put(int32_t(instanceID));
        out.Put(int32_t(0));
    }

    void EncodeBasic(const TypeTree& node, const json& value, ByteWriter& out, const std::string& path)
    {
        const std::string& type = node.m_Type;
        if (type == "bool")
        {
            if (!value.is_boolean())
                Fail(path, "expected true or false");
            out.Put(uint8_t(value.get<bool>() ? 1 : 0));
            return;
        }
        if (type == "float" || type == "double")
        {
            if (!value.is_number())
                Fail(path, "expected a number");
            if (type == "float")
            {
                const double number = value.get<double>();
                if (!(std::fabs(number) <= double(FLT_MAX)))
                    Fail(path, "out of range for float");
                out.Put(float(number));
            }
            else
                out.Put(value.get<double>());
            return;
        }
        if (!value.is_number_integer())
            Fail(path, "expected an integer (" + type + ")");
        const bool isSigned = value.is_number_unsigned() ? false : true;
        const long double number = isSigned ? (long double)value.get<int64_t>() : (long double)value.get<uint64_t>();
        auto put = [&](auto typed)
        {
            using T = decltype(typed);
            if (number < (long double)std::numeric_limits<T>::min() ||
                number > (long double)std::numeric_limits<T>::max())
                Fail(path, "out of range for " + type);
            out.Put(T(isSigned ? T(value.get<int64_t>()) : T(value.get<uint64_t>())));
        };
        switch (node.m_ByteSize)
        {
        case 1:
            (type == "UInt8") ? put(uint8_t()) : put(int8_t());
            return;
        case 2:
            (type == "UInt16") ? put(uint16_t()) : put(int16_t());
            return;
        case 4:
            (type == "UInt32" || type == "unsigned int") ? put(uint32_t()) : put(int32_t());
            return;
        case 8:
            (type == "UInt64") ? put(uint64_t()) : put(int64_t());
            return;
        default:
            Fail(path, "field of type " + type + " cannot be described");
        }
    }

    // Walks one field of the default data, copying it when out is given.
    void Walk(const TypeTree& node, ByteReader& in, ByteWriter* out)
    {
        if (node.m_Children.empty() || node.m_Type.compare(0, 5, "PPtr<") == 0)
        {
            const size_t size = node.m_Children.empty() ? size_t(node.m_ByteSize) : 8;
            const unsigned char* bytes = in.Take(size);
            if (out)
                out->PutBytes(bytes, size);
        }
        else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
        {
            const TypeTree& array = node.m_Children.front();
            const int32_t count = in.TakeInt();
            if (count < 0)
                throw BuildError("internal: negative count in default data");
            if (out)
                out->Put(count);
            const TypeTree& element = array.m_Children.back();
            for (int32_t i = 0; i < count; ++i)
                Walk(element, in, out);
            if (array.m_MetaFlag & kAlignBytesFlag)
            {
                in.Align4();
                if (out)
                    out->Align4();
            }
        }
        else if (node.m_IsArray)
        {
            // Bytes without a type of their own (a texture's image): the
            // node is the array, its count and its element its children.
            const int32_t count = in.TakeInt();
            if (count < 0)
                throw BuildError("internal: negative count in default data");
            if (out)
                out->Put(count);
            for (int32_t i = 0; i < count; ++i)
                Walk(node.m_Children.back(), in, out);
        }
        else
        {
            for (const TypeTree& child : node.m_Children)
                Walk(child, in, out);
        }
        if (node.m_MetaFlag & kAlignBytesFlag)
        {
            in.Align4();
            if (out)
                out->Align4();
        }
    }
    void Copy(const TypeTree& node, ByteReader& in, ByteWriter& out) { Walk(node, in, &out); }
    void Skip(const TypeTree& node, ByteReader& in) { Walk(node, in, nullptr); }

    std::string m_Place;
    const std::map<std::string, int>& m_LocalLabels;
    const std::map<std::string, std::map<std::string, int>>& m_FileLabels;
    const std::vector<std::string>& m_Externals;
};

DataBuilderScriptHooks& GetScriptHooks()
{
    static DataBuilderScriptHooks hooks;
    return hooks;
}

std::string Place(const DescribedFile& file, size_t index, const std::string& label)
{
    std::string place = file.source + ": objects[" + std::to_string(index) + "]";
    if (!label.empty())
        place += " (" + label + ")";
    return place;
}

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

// With nativeOnly, only the fields the object's tree has now are taken: a
// script component's script fields join its tree once its script is set.
void Encode(DescribedFile& file, size_t index, const std::map<std::string, int>& localLabels,
            const std::map<std::string, std::map<std::string, int>>& fileLabels, bool nativeOnly = false)
{
    DescribedObject& described = file.objects[index];
    Object& object = *described.object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    const std::vector<unsigned char> defaults = SerializedFileWriter::WriteObjectData(object, 0);
    ByteReader defaultReader(defaults);
    ByteWriter out;
    ObjectEncoder encoder(Place(file, index, described.label), localLabels, fileLabels, file.externals);
    const json* fields = described.fields;
    json withoutImage;
    json known;
    if (object.IsDerivedFrom(Texture2D::kClassID) && fields && fields->is_object())
    {
        // The image is given to the texture after its other fields, and sets
        // its size.
        const std::string place = Place(file, index, described.label);
        for (const char* sizeField : TextureImageSource::kSizeFields)
        {
            if (fields->contains(sizeField))
                throw BuildError(place + "." + sizeField + ": set from \"image data\", not described");
        }
        if (fields->contains("image data"))
        {
            if (object.GetClassIDVirtual() != Texture2D::kClassID)
                throw BuildError(place + ".image data: only a Texture2D is made from an image");
            described.image = std::make_shared<const TextureImageSource>(*fields, file.source, place);
            // The texture reads back without pixels and without mip maps,
            // which hang together; the image brings both.
            withoutImage = *fields;
            withoutImage.erase("image data");
            withoutImage.erase("m_MipMap");
            fields = &withoutImage;
        }
    }
    if (nativeOnly && fields && fields->is_object())
    {
        known = json::object();
        for (const TypeTree& child : tree.m_Children)
        {
            if (fields->contains(child.m_Name))
                known[child.m_Name] = (*fields)[child.m_Name];
        }
        fields = &known;
    }
    encoder.EncodeStruct(tree, fields, &defaultReader, out, "");
    described.encoded.swap(out.bytes);
}

// nativePartOnly: the bytes hold a script component's native part alone;
// reading it sets the script, and the script fields it then finds no bytes
// for keep their defaults.
void ReadBack(DescribedFile& file, size_t index, bool nativePartOnly = false)
{
    DescribedObject& described = file.objects[index];
    std::vector<unsigned char>& bytes = described.encoded;
    // The block reader reads kBlockSize bytes a block, from a table that
    // ends with a null entry.
    std::vector<unsigned char*> blocks;
    for (size_t at = 0; at < bytes.size(); at += MemoryCacherReadBlocks::kBlockSize)
        blocks.push_back(bytes.data() + at);
    blocks.push_back(nullptr);
    MemoryCacherReadBlocks cache(blocks.data(), bytes.size());
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    BinaryReadTransfer transfer(reader, 0);
    described.object->VirtualTransferRead(transfer);
    const bool failed = transfer.HasError() && !nativePartOnly;
    reader.End();
    std::vector<unsigned char>().swap(bytes);
    if (failed)
        throw BuildError(Place(file, index, described.label) + ": the fields do not read back as a " +
                         Object::ClassIDToString(described.classID));
}

// Object graphs the engine cannot hold are refused before anything is read
// back: a component listed by two game objects, or by one that is not its
// own, and Transforms whose father and children disagree or loop.
class GraphCheck
{
public:
    GraphCheck(const std::vector<DescribedFile>& files,
               const std::map<std::string, std::map<std::string, int>>& fileLabels)
        : m_Files(files)
        , m_FileLabels(fileLabels)
    {
        for (size_t f = 0; f < files.size(); ++f)
        {
            for (size_t i = 0; i < files[f].objects.size(); ++i)
                m_ByInstance[files[f].objects[i].object->GetInstanceID()] = {f, i};
        }
    }

    void Run()
    {
        for (size_t f = 0; f < m_Files.size(); ++f)
        {
            for (size_t i = 0; i < m_Files[f].objects.size(); ++i)
            {
                const Object& object = *m_Files[f].objects[i].object;
                if (object.IsDerivedFrom(GameObject::kClassID))
                    CheckGameObject(f, i);
                if (object.IsDerivedFrom(Component::kClassID))
                    CheckComponent(f, i);
                if (object.IsDerivedFrom(Transform::kClassID))
                    CheckTransform(f, i);
            }
        }
    }

private:
    typedef std::pair<size_t, size_t> Index;

    const DescribedObject& At(Index index) const { return m_Files[index.first].objects[index.second]; }
    std::string PlaceOf(Index index) const { return Place(m_Files[index.first], index.second, At(index).label); }
    [[noreturn]] void Fail(Index index, const std::string& field, const std::string& what) const
    {
        throw BuildError(PlaceOf(index) + "." + field + ": " + what);
    }
    const json* Field(Index index, const char* name) const
    {
        const json* fields = At(index).fields;
        if (!fields || !fields->is_object() || !fields->contains(name))
            return nullptr;
        return &(*fields)[name];
    }
    // The instance ID a reference names (0 for null). The encoder has
    // checked the form of every reference already.
    int Resolve(Index from, const json* reference) const
    {
        if (!reference || !reference->is_object())
            return 0;
        const std::string& fileName =
            reference->contains("file") ? (*reference)["file"].get_ref<const std::string&>() : m_Files[from.first].name;
        auto file = m_FileLabels.find(fileName);
        if (file == m_FileLabels.end())
            return 0;
        auto label = file->second.find((*reference)["ref"].get<std::string>());
        return label == file->second.end() ? 0 : label->second;
    }
    bool Find(int instanceID, Index& index) const
    {
        auto found = m_ByInstance.find(instanceID);
        if (found == m_ByInstance.end())
            return false;
        index = found->second;
        return true;
    }

    void CheckGameObject(size_t f, size_t i)
    {
        const Index self{f, i};
        const json* components = Field(self, "m_Component");
        if (!components || !components->is_array())
            return;
        const int selfID = At(self).object->GetInstanceID();
        for (size_t k = 0; k < components->size(); ++k)
        {
            const json& pair = (*components)[k];
            const std::string field = "m_Component[" + std::to_string(k) + "].second";
            const int componentID = pair.is_object() && pair.contains("second") ? Resolve(self, &pair["second"]) : 0;
            Index component;
            if (componentID == 0 || !Find(componentID, component))
                continue;
            auto listed = m_ListedBy.emplace(componentID, self);
            if (!listed.second)
                Fail(self, field, "the component is also listed by " + PlaceOf(listed.first->second));
            if (Resolve(component, Field(component, "m_GameObject")) != selfID)
                Fail(self, field, "the component's m_GameObject is not this game object");
        }
    }

    void CheckComponent(size_t f, size_t i)
    {
        const Index self{f, i};
        const int gameObjectID = Resolve(self, Field(self, "m_GameObject"));
        if (gameObjectID == 0)
            return;
        Index gameObject;
        if (!Find(gameObjectID, gameObject))
            return;
        const json* components = Field(gameObject, "m_Component");
        const int selfID = At(self).object->GetInstanceID();
        bool listed = false;
        for (size_t k = 0; components && components->is_array() && k < components->size(); ++k)
        {
            const json& pair = (*components)[k];
            listed = listed ||
                     (pair.is_object() && pair.contains("second") && Resolve(gameObject, &pair["second"]) == selfID);
        }
        if (!listed)
            Fail(self, "m_GameObject", "the game object does not list this component in m_Component");
    }

    void CheckTransform(size_t f, size_t i)
    {
        const Index self{f, i};
        const int selfID = At(self).object->GetInstanceID();
        // The chain of fathers ends.
        std::set<int> seen{selfID};
        Index at = self;
        for (;;)
        {
            const int fatherID = Resolve(at, Field(at, "m_Father"));
            Index father;
            if (fatherID == 0 || !Find(fatherID, father))
                break;
            if (!seen.insert(fatherID).second)
                Fail(self, "m_Father", "the Transform is its own father or ancestor");
            at = father;
        }
        const int fatherID = Resolve(self, Field(self, "m_Father"));
        Index father;
        if (fatherID != 0 && Find(fatherID, father) && !ListsChild(father, selfID))
            Fail(self, "m_Father", "the father does not list this Transform in m_Children");
        const json* children = Field(self, "m_Children");
        std::set<int> listed;
        for (size_t k = 0; children && children->is_array() && k < children->size(); ++k)
        {
            const std::string field = "m_Children[" + std::to_string(k) + "]";
            const int childID = Resolve(self, &(*children)[k]);
            Index child;
            if (childID == 0 || !Find(childID, child))
                continue;
            if (childID == selfID)
                Fail(self, field, "the Transform is its own child");
            if (!listed.insert(childID).second)
                Fail(self, field, "the child is listed twice");
            if (Resolve(child, Field(child, "m_Father")) != selfID)
                Fail(self, field, "the child's m_Father is not this Transform");
        }
    }

    bool ListsChild(Index transform, int childID) const
    {
        const json* children = Field(transform, "m_Children");
        for (size_t k = 0; children && children->is_array() && k < children->size(); ++k)
        {
            if (Resolve(transform, &(*children)[k]) == childID)
                return true;
        }
        return false;
    }

    const std::vector<DescribedFile>& m_Files;
    const std::map<std::string, std::map<std::string, int>>& m_FileLabels;
    std::map<int, Index> m_ByInstance;
    std::map<int, Index> m_ListedBy;
};

void DestroyAll(std::vector<DescribedFile>& files)
{
    for (DescribedFile& file : files)
    {
        for (DescribedObject& object : file.objects)
        {
            if (object.object)
                DestroySingleObject(object.object);
            object.object = nullptr;
        }
    }
}

// Makes the described objects and gives them their fields, after every
// check: what is left is writing them.
void Prepare(std::vector<DescribedFile>& files, BuilderPersistence& persistence)
{
    std::map<std::string, std::map<std::string, int>> fileLabels;
    persistence.files = &files;
    for (size_t f = 0; f < files.size(); ++f)
    {
        for (size_t g = 0; g < f; ++g)
        {
            if (files[g].name == files[f].name)
                throw BuildError(files[f].source + ": file '" + files[f].name + "' is also described by " +
                                 files[g].source);
        }
    }
    // Every object exists before any field is read, so references in any
    // order resolve.
    for (size_t f = 0; f < files.size(); ++f)
    {
        std::map<std::string, int>& labels = fileLabels[files[f].name];
        for (DescribedObject& described : files[f].objects)
        {
            described.object = Object::Produce(described.classID);
            described.object->Reset();
            persistence.locations[described.object->GetInstanceID()] = {int(f), described.localID};
            if (!described.label.empty())
                labels[described.label] = described.object->GetInstanceID();
        }
    }
    // Script components come last: their script fields are known once the
    // scripts and the script manager are read and their script is set.
    auto isScriptComponent = [](const DescribedObject& described)
    { return described.object->GetClassIDVirtual() == kMonoBehaviourClassID; };
    for (DescribedFile& file : files)
    {
        for (size_t i = 0; i < file.objects.size(); ++i)
            Encode(file, i, fileLabels[file.name], fileLabels, isScriptComponent(file.objects[i]));
    }
    GraphCheck(files, fileLabels).Run();
    std::vector<Object*> others;
    for (DescribedFile& file : files)
    {
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            if (!isScriptComponent(file.objects[i]))
            {
                ReadBack(file, i);
                const DescribedObject& described = file.objects[i];
                if (described.image)
                    described.image->Apply(static_cast<Texture2D&>(*described.object));
                others.push_back(described.object);
            }
        }
    }
    if (GetScriptHooks().prepare)
        GetScriptHooks().prepare(others);
    for (DescribedFile& file : files)
    {
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            if (!isScriptComponent(file.objects[i]))
                continue;
            // Reading the native part sets the script; the script's fields
            // are then checked against the tree the field walk builds.
            ReadBack(file, i, true);
            Encode(file, i, fileLabels[file.name], fileLabels);
            ReadBack(file, i);
        }
    }
}

void Build(const std::vector<std::string>& descriptionPaths, const std::string& outputFolder,
           std::vector<DescribedFile>& files)
{
    files.resize(descriptionPaths.size());
    for (size_t f = 0; f < files.size(); ++f)
        ParseFile(descriptionPaths[f], ReadDescription(descriptionPaths[f]), files[f]);
    BuilderPersistence persistence;
    Prepare(files, persistence);

    // The files are written into a fresh folder beside the output and then
    // moved into it one by one: whatever else the output folder holds (the
    // assemblies copied in after a build, anything of the user's) stays.
    fs::path output = fs::path(outputFolder).lexically_normal();
    if (output.filename().empty())
        output = output.parent_path();
    if (output.empty() || output.filename() == "." || output.filename() == "..")
        throw BuildError("'" + outputFolder + "': the output folder needs a name of its own");
    const fs::path parent = output.has_parent_path() ? output.parent_path() : fs::path(".");
    std::error_code error;
    if (fs::exists(output, error) && !fs::is_directory(output, error))
        throw BuildError(outputFolder + ": is not a folder");
    fs::create_directories(parent, error);
    std::string pattern = (parent / (output.filename().string() + ".building-XXXXXX")).string();
    if (!mkdtemp(&pattern[0]))
        throw BuildError(pattern + ": the temporary folder cannot be made (" + std::strerror(errno) + ")");
    // mkdtemp makes the folder private; a new output folder is made as any
    // other folder would be.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(pattern.c_str(), 0777 & ~mask);
    const fs::path temporary = pattern;
    ObjectPersistence* previous = GetObjectPersistence();
    SetObjectPersistence(&persistence);
    bool written = true;
    std::string failedFile;
    for (size_t f = 0; f < files.size() && written; ++f)
    {
        SerializedFileWriter writer(kConvertFileIDs);
        for (DescribedObject& described : files[f].objects)
            writer.AddObject(described.localID, *described.object);
        for (const std::string& external : files[f].externals)
        {
            ExternalReference reference;
            reference.pathName = external;
            writer.AddExternalReference(reference);
        }
        persistence.writingFile = int(f);
        written = writer.WriteToFile((temporary / files[f].name).string());
        failedFile = files[f].name;
    }
    SetObjectPersistence(previous);
    if (written && !fs::exists(output, error))
    {
        // A new output folder appears whole or not at all.
        fs::rename(temporary, output, error);
        if (!error)
            return;
        fs::create_directories(output, error);
    }
    for (size_t f = 0; f < files.size() && written; ++f)
    {
        fs::rename(temporary / files[f].name, output / files[f].name, error);
        if (error)
        {
            written = false;
            failedFile = (output / files[f].name).string();
        }
    }
    // Only what this build wrote is removed.
    for (const DescribedFile& file : files)
        fs::remove(temporary / file.name, error);
    fs::remove(temporary, error);
    if (!written)
        throw BuildError(failedFile + ": could not be written");
}

// Runs steps of a build as the builder, with failures as the message of
// error; the described objects are gone afterwards.
template <class Steps>
bool RunBuildSteps(std::vector<DescribedFile>& files, std::string& error, Steps steps)
{
    // Building is not playing: the objects are only read and written.
    const bool wasPlaying = IsGamePlaying();
    SetIsGamePlaying(false);
    try
    {
        steps();
    }
    catch (const BuildError& e)
    {
        error = e.what();
    }
    catch (const std::exception& e)
    {
        error = std::string("unexpected failure: ") + e.what();
    }
    if (GetScriptHooks().cleanup)
        GetScriptHooks().cleanup();
    DestroyAll(files);
    SetIsGamePlaying(wasPlaying);
    return error.empty();
}

} // namespace

void SetDataBuilderScriptHooks(const DataBuilderScriptHooks& hooks)
{
    GetScriptHooks() = hooks;
}

bool CheckDescription(const std::string& source, const std::string& text, std::string& error)
{
    std::vector<DescribedFile> files(1);
    return RunBuildSteps(files, error,
                         [&]
                         {
                             ParseFile(source, text, files[0]);
                             BuilderPersistence persistence;
                             Prepare(files, persistence);
                         });
}

bool BuildDataFolder(const std::vector<std::string>& descriptionPaths, const std::string& outputFolder,
                     std::string& error)
{
    std::vector<DescribedFile> files;
    return RunBuildSteps(files, error, [&] { Build(descriptionPaths, outputFolder, files); });
}

} // namespace Mirel
