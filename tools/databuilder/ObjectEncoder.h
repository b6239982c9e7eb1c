/*
 * Converts the JSON fields of one object into the bytes its class reads, led by the class's type
 * tree. EncodeStruct is the way in: it rejects unknown names, then goes through the fields in tree
 * order, whatever their order in the JSON. For each field, Encode writes the given value through
 * EncodeValue or copies the default bytes through Walk. The default data is read once from front
 * to back, so it must advance past every field, used or not. Errors throw a BuildError with the
 * path of the field, leaving the output partly written.
 */
#pragma once

// The fields of a description encoded as the class reads them, checked
// against the class's type tree, with the class's defaults for the fields
// left out.

#include "Platform/audio/WavWriter.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tools/databuilder/BuildError.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

using nlohmann::json;

// Collects the encoded bytes. Alignment is counted from the start of bytes, so the writer should
// be empty when the object begins.
class ByteWriter
{
public:
    // Appends the value's bytes as they lie in memory, so the size follows from T. Callers cast to
    // an exact type such as int32_t for that reason.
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
    // Pads with zeros to the next multiple of 4: 5 bytes become 8, and 8 stay 8.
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
    // Keeps only a reference, so the default data must outlive the reader.
    explicit ByteReader(const std::vector<unsigned char>& bytes)
        : m_Bytes(bytes)
    {
    }
    // Hands out a pointer into the default data and moves on. Running out means that the data is
    // shorter than the type tree says, which is reported as an internal error and not as one in
    // the description.
    const unsigned char* Take(size_t size)
    {
        if (m_Position + size > m_Bytes.size())
            throw BuildError("internal: the class's default data ended early");
        const unsigned char* at = m_Bytes.data() + m_Position;
        m_Position += size;
        return at;
    }
    // Copied rather than cast, since the position need not suit an int32_t.
    int32_t TakeInt()
    {
        int32_t value;
        std::memcpy(&value, Take(4), 4);
        return value;
    }
    // Rounds up to a multiple of 4: (5 + 3) & ~3 = 8. This may step past the end, which the next
    // Take then reports.
    void Align4() { m_Position = (m_Position + 3) & ~size_t(3); }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Position = 0;
};

class ObjectEncoder
{
public:
    // The place and the description path are copied, while the label maps and the externals are
    // kept by reference and must live as long as the encoder.
    ObjectEncoder(const std::string& place, const std::map<std::string, int>& localLabels,
                  const std::map<std::string, std::map<std::string, int>>& fileLabels,
                  const std::vector<std::string>& externals, const std::string& descriptionPath = std::string())
        : m_Place(place)
        , m_LocalLabels(localLabels)
        , m_FileLabels(fileLabels)
        , m_Externals(externals)
        , m_DescriptionPath(descriptionPath)
    {
    }

    // Description values where given, defaults elsewhere.
    void EncodeStruct(const TypeTree& node, const json* value, ByteReader* defaults, ByteWriter& out,
                      const std::string& path)
    {
        // A null pointer means that the description gives nothing and defaults apply. A JSON null
        // is a given value and is refused here.
        if (value && !value->is_object())
            Fail(path, "expected an object with the fields of " + node.m_Type);
        if (value)
        {
            // All names are checked before this struct writes anything, so a misspelt field is
            // reported instead of quietly getting its default.
            for (auto it = value->begin(); it != value->end(); ++it)
            {
                bool known = false;
                for (const TypeTree& child : node.m_Children)
                    known = known || child.m_Name == it.key();
                if (!known)
                    Fail(Join(path, it.key()), "unknown field of " + node.m_Type);
            }
        }
        // The class reads its fields by position, so the order of the tree is the one that counts.
        for (const TypeTree& child : node.m_Children)
        {
            const std::string childPath = Join(path, child.m_Name);
            const json* childValue = nullptr;
            if (value && value->contains(child.m_Name))
                childValue = &(*value)[child.m_Name];
            // The same applies to a struct that the description gives as a field: EncodeValue
            // passes no defaults on, so it must be complete.
            if (!childValue && !defaults)
                Fail(childPath, "missing field (no default inside an array)");
            // The reader is passed in two roles: as copyFrom only if the field was left out, and
            // as defaults in either case.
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
        // copyFrom cannot be null here, because EncodeStruct has already refused a field with
        // neither a value nor defaults.
        if (!value)
        {
            Copy(node, *copyFrom, out);
            return;
        }
        // The default is stepped over although it is not used. Otherwise the next field that is
        // left out would copy the bytes of this one.
        if (defaults)
            Skip(node, *defaults);
        EncodeValue(node, *value, out, path);
    }

    // The order of the tests matters. References and strings are recognised by type name first,
    // before the shape of the node could send them to the array or struct branches. An object
    // given for an array of UInt8 is taken as generated or loaded sound.
    void EncodeValue(const TypeTree& node, const json& value, ByteWriter& out, const std::string& path)
    {
        if (node.m_Type.compare(0, 5, "PPtr<") == 0)
            EncodeReference(node, value, out, path);
        else if (node.m_Type == "string")
        {
            if (!value.is_string())
                Fail(path, "expected a string");
            const std::string text = value.get<std::string>();
            // The length counts UTF-8 bytes, not characters. Starting from an aligned position,
            // "abcde" takes 4 + 5 bytes and is padded to 12.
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
            // The children of an array node are its count and its element, so the last one
            // describes the element.
            const TypeTree& element = array.m_Children.back();
            out.Put(int32_t(value.size()));
            for (size_t i = 0; i < value.size(); ++i)
            {
                const std::string elementPath = path + "[" + std::to_string(i) + "]";
                // Leaves, references, strings and nested arrays go back through EncodeValue.
                // Anything else is a struct, encoded without defaults, so each element must give
                // all its fields.
                if (element.m_Children.empty() || element.m_Type.compare(0, 5, "PPtr<") == 0 ||
                    element.m_Type == "string" || element.m_Children.front().m_IsArray)
                    EncodeValue(element, value[i], out, elementPath);
                else
                    EncodeStruct(element, &value[i], nullptr, out, elementPath);
            }
            // The array node and the node around it carry separate alignment flags; the outer one
            // is handled at the end of this method.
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
    // 0..1, "fade": seconds of fade-out at the end}}, written as a WAVE file;
    // or as {"wav": file}, the bytes of a WAVE file beside the description
    // (a relative path is taken from the description's folder).
    void EncodeGeneratedBytes(const TypeTree& array, const json& value, ByteWriter& out, const std::string& path)
    {
        // Exactly one key is accepted, so "wav" and "tone" cannot be combined.
        if (value.size() == 1 && value.contains("wav"))
        {
            EncodeWavFile(array, value["wav"], out, path + ".wav");
            return;
        }
        if (value.size() != 1 || !value.contains("tone") || !value["tone"].is_object())
            Fail(path, "expected an array of bytes, {\"tone\": {...}} or {\"wav\": file}");
        const json& tone = value["tone"];
        // Returns the fallback for a key left out, else the value if it lies within the limits,
        // both included. A rate of 4000 fails against [8000, 48000]. The comparison is negated as
        // a whole so that a NaN would fail too.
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
        // An empty tone object gives one second of 440 Hz at 44100 samples per second, half
        // amplitude and no fade. A fractional rate is cut to a whole number.
        const std::vector<uint8_t> bytes =
            MakeToneWav(number("pitch", 0, 20000, 440), int(number("rate", 8000, 48000, 44100)),
                        number("seconds", 0.001, 60, 1), number("amplitude", 0, 1, 0.5), number("fade", 0, 60, 0));
        // The layout is that of an ordinary byte array, a count and then the bytes, so the class
        // reads it no differently.
        out.Put(int32_t(bytes.size()));
        out.PutBytes(bytes.data(), bytes.size());
        if (array.m_MetaFlag & kAlignBytesFlag)
            out.Align4();
    }

    void EncodeWavFile(const TypeTree& array, const json& name, ByteWriter& out, const std::string& path)
    {
        // 64 << 20 is 67108864 bytes, which also keeps the size well within the int32_t count
        // written below.
        static const size_t kMaxSoundFileBytes = 64u << 20;
        if (!name.is_string() || name.get<std::string>().empty())
            Fail(path, "expected the path of a WAVE file");
        // Joining with an absolute name drops the folder, so absolute paths work as well. The
        // normalising only edits the text, folding parts such as "a/../b" into "b".
        const std::string file = (std::filesystem::path(m_DescriptionPath).parent_path() / name.get<std::string>())
                                     .lexically_normal()
                                     .string();
        std::string bytes, reason;
        // Fail does not return, so the cases without a break cannot run into one another.
        switch (ReadRegularFile(file, kMaxSoundFileBytes, bytes, reason))
        {
        case kReadRegularFileDone:
            break;
        case kReadRegularFileNotRegular:
            Fail(path, file + ": is not a regular file");
        case kReadRegularFileTooLarge:
            Fail(path, file + ": is larger than " + std::to_string(kMaxSoundFileBytes) + " bytes");
        default:
            Fail(path, file + ": cannot be read (" + reason + ")");
        }
        // A WAVE file starts with "RIFF", a four-byte size and "WAVE", 12 bytes in all. The length
        // is tested first because compare throws when its start lies past the end. Nothing after
        // this header is examined.
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            Fail(path, file + ": is not a WAVE file");
        out.Put(int32_t(bytes.size()));
        out.PutBytes(bytes.data(), bytes.size());
        if (array.m_MetaFlag & kAlignBytesFlag)
            out.Align4();
    }

    void EncodeReference(const TypeTree& node, const json& value, ByteWriter& out, const std::string& path)
    {
        // Stays 0 for a JSON null, which is how an empty reference is written.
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
                // Both are needed: the file must be among this file's externals and must have
                // labels known to the builder.
                if (!listed || found == m_FileLabels.end())
                    Fail(path, "reference to file '" + file + "' that is not a described file in \"externals\"");
                labels = &found->second;
            }
            auto target = labels->find(label);
            if (target == labels->end())
                Fail(path, "dangling reference to '" + label + "'");
            instanceID = target->second;
            // Cuts the class out of the type: "PPtr<Texture2D>" has 15 characters, so substr(5, 9)
            // leaves "Texture2D".
            std::string className = node.m_Type.substr(5, node.m_Type.size() - 6);
            // Script fields name their class after a "$"; a script class
            // stands for no engine class of its own name.
            if (!className.empty() && className[0] == '$')
                className.erase(0, 1);
            Object* object = Object::LookupInstanceID(instanceID);
            const int classID = Object::StringToClassID(className);
            // Derived classes are accepted. The check is skipped when the object cannot be looked
            // up or the class name is unknown to the engine, so it refuses only a proven mismatch.
            if (object && classID != -1 && !object->IsDerivedFrom(classID))
                Fail(path, "'" + label + "' is a " + Object::GetClassName(object) + ", not a " + className);
        }
        // In memory a reference is the instance ID with path ID 0.
        out.Put(int32_t(instanceID));
        // Together with the ID this makes the 8 bytes that Walk expects for a reference.
        out.Put(int32_t(0));
    }

    // The type name decides between bool, floating point and integer; for integers the width comes
    // from m_ByteSize and the name only settles the sign.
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
                // Written as a negation so that NaN is refused along with values such as 1e39.
                // Lost precision is accepted: 0.1 is rounded to the nearest float.
                if (!(std::fabs(number) <= double(FLT_MAX)))
                    Fail(path, "out of range for float");
                out.Put(float(number));
            }
            else
                out.Put(value.get<double>());
            return;
        }
        // Goes by how the number is written: 5 is accepted, 5.0 is not.
        if (!value.is_number_integer())
            Fail(path, "expected an integer (" + type + ")");
        // The JSON library keeps signed and unsigned integers apart. Reading each through its own
        // type keeps values above the int64_t maximum intact.
        const bool isSigned = value.is_number_unsigned() ? false : true;
        const long double number = isSigned ? (long double)value.get<int64_t>() : (long double)value.get<uint64_t>();
        // The argument serves only to carry the type T. For uint8_t, 300 is refused as above 255
        // and -1 as below 0, so nothing wraps round in the cast.
        auto put = [&](auto typed)
        {
            using T = decltype(typed);
            if (number < (long double)std::numeric_limits<T>::min() ||
                number > (long double)std::numeric_limits<T>::max())
                Fail(path, "out of range for " + type);
            out.Put(T(isSigned ? T(value.get<int64_t>()) : T(value.get<uint64_t>())));
        };
        // Only the unsigned names listed here select an unsigned type; any other name of the same
        // size is encoded as signed.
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
        // A reference is taken as one block of 8 bytes, its ID and path ID, without going into its
        // children.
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
            // The count is read even when nothing is copied, since it tells how many elements have
            // to be stepped over.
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
                // Reader and writer are aligned separately, each by its own position. These differ
                // once a given value is longer or shorter than its default.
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
        // Applies to every kind of node, after its content, just as EncodeValue does for given
        // values.
        if (node.m_MetaFlag & kAlignBytesFlag)
        {
            in.Align4();
            if (out)
                out->Align4();
        }
    }
    // Copy and Skip share Walk, so both move the reader by exactly the same number of bytes.
    void Copy(const TypeTree& node, ByteReader& in, ByteWriter& out) { Walk(node, in, &out); }
    void Skip(const TypeTree& node, ByteReader& in) { Walk(node, in, nullptr); }

    std::string m_Place;
    const std::map<std::string, int>& m_LocalLabels;
    const std::map<std::string, std::map<std::string, int>>& m_FileLabels;
    const std::vector<std::string>& m_Externals;
    // Used only to find the folder for the files named by "wav".
    std::string m_DescriptionPath;
};

} // namespace Mirel
