#pragma once

// What the builder holds of one description: the file it writes, the files
// it references and its objects, each with its fields, its engine object and
// the bytes it reads back.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class FontBaker;
class Object;
class TextureImageSource;

struct DescribedObject
{
    int localID = 0;
    std::string label;
    int classID = -1;
    Object* object = nullptr;
    const nlohmann::json* fields = nullptr;
    // The fields as the class reads them, checked before any is read back.
    std::vector<unsigned char> encoded;
    // A texture's image, given to it once its other fields are read back.
    std::shared_ptr<const TextureImageSource> image;
    // A font's baked glyphs, given to it and its texture once every object
    // is read back.
    std::shared_ptr<const FontBaker> bakedFont;
};

struct DescribedFile
{
    std::string source;
    std::string name;
    std::vector<std::string> externals;
    std::vector<DescribedObject> objects;
    nlohmann::json document;
};

// "source: objects[i] (label)", the place of an object in errors.
inline std::string Place(const DescribedFile& file, size_t index, const std::string& label)
{
    std::string place = file.source + ": objects[" + std::to_string(index) + "]";
    if (!label.empty())
        place += " (" + label + ")";
    return place;
}

} // namespace Mirel
