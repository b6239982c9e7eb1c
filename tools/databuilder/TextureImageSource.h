#pragma once

// A texture's pixels as a description gives them in its "image data": read
// from a PNG file ({"png": path}, relative to the description's folder) or
// generated ({"grid": {"colors": rows of [r, g, b, a] from the top row down,
// "width": pixels, "height": pixels}}: the picture cut into equal cells of
// those colours; without a width or height, one pixel per cell). The
// texture's own format, mip flag and settings stay as the description gives
// them: the pixels are converted to the format and the mip chain is built.
// The size fields follow from the image and are not described.

#include "Runtime/Graphics/Image.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Mirel
{

class Texture2D;

class TextureImageSource
{
public:
    // Fields of a texture that the image sets: a description names none of
    // them.
    static const char* const kSizeFields[4];

    // Reads or generates the image (ARGB32) that the texture's fields give
    // in "image data", and takes the format and mip flag they give (checked
    // here: a texture made from an image takes an uncompressed format).
    // objectPlace names the texture in errors; descriptionPath is the
    // description the fields come from. Throws BuildError for a source that
    // cannot be made.
    TextureImageSource(const nlohmann::json& fields, const std::string& descriptionPath,
                       const std::string& objectPlace);

    // Gives the texture the image in its format, with its mip chain when the
    // fields ask for mip maps.
    void Apply(Texture2D& texture) const;

private:
    void ReadPNG(const nlohmann::json& path, const std::string& descriptionPath);
    void Generate(const nlohmann::json& grid);
    [[noreturn]] void Fail(const std::string& field, const std::string& what) const;

    std::string m_Place;
    Image m_Image;
    bool m_MipMap = false;
};

} // namespace Mirel
