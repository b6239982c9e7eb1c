#include "tools/databuilder/DataBuilder.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/databuilder/BuildError.h"
#include "tools/databuilder/BuilderPersistence.h"
#include "tools/databuilder/BuiltinPrimitives.h"
#include "tools/databuilder/DescribedFile.h"
#include "tools/databuilder/DescriptionParser.h"
#include "tools/databuilder/FontBaker.h"
#include "tools/databuilder/GameSkin.h"
#include "tools/databuilder/GraphCheck.h"
#include "tools/databuilder/ObjectEncoder.h"
#include "tools/databuilder/TextureImageSource.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

namespace
{

using nlohmann::json;
namespace fs = std::filesystem;

DataBuilderScriptHooks& GetScriptHooks()
{
    static DataBuilderScriptHooks hooks;
    return hooks;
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
    ObjectEncoder encoder(Place(file, index, described.label), localLabels, fileLabels, file.externals, file.source);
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
            // A picture is drawn, not read: its pixels leave the process's
            // memory once they are on the device, unless the description
            // keeps them for a script that reads them.
            if (!withoutImage.contains("m_IsReadable"))
                withoutImage["m_IsReadable"] = false;
            fields = &withoutImage;
        }
    }
    if (object.GetClassIDVirtual() == Font::kClassID && fields && fields->is_object() && fields->contains("baked from"))
    {
        described.bakedFont = std::make_shared<const FontBaker>((*fields)["baked from"], file.source,
                                                                Place(file, index, described.label));
        withoutImage = *fields;
        withoutImage.erase("baked from");
        fields = &withoutImage;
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
    // Fonts fill their textures, which are read back by now.
    for (DescribedFile& file : files)
    {
        for (DescribedObject& described : file.objects)
        {
            if (described.bakedFont)
                described.bakedFont->Apply(static_cast<Font&>(*described.object));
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
           std::vector<DescribedFile>& files, bool gameSkin)
{
    files.resize(descriptionPaths.size());
    bool skinAdded = false;
    for (size_t f = 0; f < files.size(); ++f)
    {
        std::string text = ReadDescription(descriptionPaths[f]);
        // The built-in meshes and default material, and with gameSkin the
        // skin, join the built-in resources as if described there.
        json document = json::parse(text, nullptr, false);
        if (document.is_object() && document.value("file", json()) == kBuiltinResourcesFileName &&
            document.value("objects", json()).is_array())
        {
            AddBuiltinPrimitives(document);
            if (gameSkin)
            {
                AddGameSkin(document);
                skinAdded = true;
            }
            text = document.dump();
        }
        ParseFile(descriptionPaths[f], text, files[f]);
    }
    if (gameSkin && !skinAdded)
        throw BuildError(std::string("the built-in skin needs a description of \"") + kBuiltinResourcesFileName + "\"");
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
                     std::string& error, bool gameSkin)
{
    std::vector<DescribedFile> files;
    return RunBuildSteps(files, error, [&] { Build(descriptionPaths, outputFolder, files, gameSkin); });
}

} // namespace Mirel
