/*
 * Turns the "image data" of a texture description into an ARGB32 image and later copies that image
 * into a texture. The constructor checks the format and mip flag, then either decodes a PNG file
 * or paints a grid of colour cells; both routes leave their result in the same image member. Apply
 * reads that member and the mip flag, so one source can fill more than one texture. Bad input ends
 * in a BuildError that names the field at fault.
 */
#include "tools/databuilder/TextureImageSource.h"

#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tools/databuilder/BuildError.h"

#include <filesystem>
#include <vector>

namespace Mirel
{

namespace
{

using nlohmann::json;

// A PNG file is no larger than this.
constexpr size_t kMaxImageFileBytes = 256 * 1024 * 1024;

// What the PNG reader loads into: an ARGB32 image of the file's size, refused
// above the largest texture side.
class ImageFileTarget : public ImageLoadTarget
{
public:
    int GetDataWidth() const override { return image.GetWidth(); }
    int GetDataHeight() const override { return image.GetHeight(); }
    int GetTextureFormat() const override { return image.GetFormat(); }
    bool HasMipMap() const override { return false; }
    bool InitTexture(int width, int height, int format, int, int) override
    {
        // The refused size is kept so that ReadPNG can tell an oversized picture from an
        // unreadable one; the loader itself reports only failure.
        if (width > SerializedTextureData::kMaxSize || height > SerializedTextureData::kMaxSize)
        {
            tooLarge = true;
            refusedWidth = width;
            refusedHeight = height;
            return false;
        }
        image = Image(width, height, format);
        return image.GetImageData() != nullptr;
    }
    bool GetWriteImageReference(ImageReference* view, int imageIndex, int mipLevel) override
    {
        // The target has one image and no mip chain, so just image 0 at level 0 can be written,
        // and not before InitTexture has made the pixels.
        if (imageIndex != 0 || mipLevel != 0 || image.GetImageData() == nullptr)
            return false;
        *view = image;
        return true;
    }
    void UpdateImageData() override {}

    Image image;
    bool tooLarge = false;
    int refusedWidth = 0;
    int refusedHeight = 0;
};

// The uncompressed formats the pixel converter writes.
bool IsWritableFormat(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatARGB4444 || format == kTexFormatRGB24 ||
           format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatRGB565 ||
           format == kTexFormatRGB24Alternate;
}

} // namespace

const char* const TextureImageSource::kSizeFields[4] = {"m_Width", "m_Height", "m_CompleteImageSize", "m_ImageCount"};

TextureImageSource::TextureImageSource(const json& fields, const std::string& descriptionPath,
                                       const std::string& objectPlace)
    : m_Place(objectPlace + ".image data")
{
    // An absent format is accepted here, and the texture then keeps the one it already has.
    if (fields.contains("m_TextureFormat"))
    {
        const json& format = fields["m_TextureFormat"];
        if (!format.is_number_integer() || !IsWritableFormat(int(format.get<int64_t>())))
            throw BuildError(objectPlace +
                             ".m_TextureFormat: a texture made from an image takes an uncompressed "
                             "format (1 to 5, 7 or 8), not " +
                             format.dump());
    }
    if (fields.contains("m_MipMap"))
    {
        if (!fields["m_MipMap"].is_boolean())
            throw BuildError(objectPlace + ".m_MipMap: expected true or false");
        m_MipMap = fields["m_MipMap"].get<bool>();
    }
    // The caller must make sure that "image data" is present: operator[] on a const json object
    // does not handle a missing key.
    const json& value = fields["image data"];
    // The size test refuses an object that gives both sources or carries an extra key.
    if (value.is_object() && value.size() == 1 && value.contains("png"))
        ReadPNG(value["png"], descriptionPath);
    else if (value.is_object() && value.size() == 1 && value.contains("grid"))
        Generate(value["grid"]);
    else
        Fail("", "expected {\"png\": file} or {\"grid\": {...}}");
}

// Builds the path of the bad field: "grid.colors[1][2]" in an object placed at "tex" is reported
// as "tex.image data.grid.colors[1][2]: ...". An empty field blames the image data as a whole.
void TextureImageSource::Fail(const std::string& field, const std::string& what) const
{
    throw BuildError(m_Place + (field.empty() ? "" : "." + field) + ": " + what);
}

void TextureImageSource::ReadPNG(const json& path, const std::string& descriptionPath)
{
    if (!path.is_string() || path.get<std::string>().empty())
        Fail("png", "expected the path of a PNG file");
    // The path is taken from the description's folder, not the working directory: "data/a.json"
    // with "../img/b.png" gives "img/b.png". An absolute path replaces the folder.
    const std::string file =
        (std::filesystem::path(descriptionPath).parent_path() / path.get<std::string>()).lexically_normal().string();
    std::string bytes;
    std::string reason;
    switch (ReadRegularFile(file, kMaxImageFileBytes, bytes, reason))
    {
    case kReadRegularFileDone:
        break;
    // The failing cases need no break, since Fail throws and does not return.
    case kReadRegularFileNotRegular:
        Fail("png", file + ": is not a regular file");
    case kReadRegularFileTooLarge:
        Fail("png", file + ": is larger than " + std::to_string(kMaxImageFileBytes) + " bytes");
    default:
        Fail("png", file + ": cannot be read (" + reason + ")");
    }
    ImageFileTarget target;
    if (!LoadPNGIntoTexture(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
    {
        if (target.tooLarge)
            Fail("png", file + ": the image is " + std::to_string(target.refusedWidth) + " x " +
                            std::to_string(target.refusedHeight) + " pixels; a texture side is at most " +
                            std::to_string(SerializedTextureData::kMaxSize));
        Fail("png", file + ": is not a PNG image that can be read");
    }
    m_Image = std::move(target.image);
}

void TextureImageSource::Generate(const json& grid)
{
    if (!grid.is_object())
        Fail("grid", "expected an object with \"colors\" and, if wanted, \"width\" and \"height\"");
    for (auto it = grid.begin(); it != grid.end(); ++it)
    {
        if (it.key() != "colors" && it.key() != "width" && it.key() != "height")
            Fail("grid." + it.key(), "unknown field");
    }
    const json* rows = grid.contains("colors") ? &grid["colors"] : nullptr;
    // The first row must hold at least one colour, because its length sets the column count for
    // the other rows and later serves in the cell arithmetic.
    if (!rows || !rows->is_array() || rows->empty() || !(*rows)[0].is_array() || (*rows)[0].empty())
        Fail("grid.colors", "expected rows of colours, from the top row down");
    const size_t columns = (*rows)[0].size();
    std::vector<uint8_t> cells; // r, g, b, a of each cell, top row first
    for (size_t r = 0; r < rows->size(); ++r)
    {
        const json& row = (*rows)[r];
        const std::string rowField = "grid.colors[" + std::to_string(r) + "]";
        if (!row.is_array() || row.size() != columns)
            Fail(rowField, "every row needs " + std::to_string(columns) + " colours");
        for (size_t c = 0; c < columns; ++c)
        {
            const json& colour = row[c];
            bool valid = colour.is_array() && colour.size() == 4;
            // Testing valid in the loop condition keeps a colour that is not an array of four from
            // being indexed, and stops at the first bad component.
            for (size_t k = 0; valid && k < 4; ++k)
                valid =
                    colour[k].is_number_integer() && colour[k].get<int64_t>() >= 0 && colour[k].get<int64_t>() <= 255;
            if (!valid)
                Fail(rowField + "[" + std::to_string(c) + "]", "expected [r, g, b, a], each 0 to 255");
            for (size_t k = 0; k < 4; ++k)
                cells.push_back(uint8_t(colour[k].get<int>()));
        }
    }
    // Gives one side of the picture in pixels. Without the key it is the cell count, which then
    // has to fit a texture side itself; with the key it may be any size in range, not just a
    // multiple of the cell count.
    auto side = [&](const char* key, size_t cellCount)
    {
        if (!grid.contains(key))
        {
            if (cellCount > size_t(SerializedTextureData::kMaxSize))
                Fail("grid.colors", "more cells than a texture side has pixels");
            return int(cellCount);
        }
        const json& value = grid[key];
        if (!value.is_number_integer() || value.get<int64_t>() < 1 ||
            value.get<int64_t>() > SerializedTextureData::kMaxSize)
            Fail(std::string("grid.") + key,
                 "expected an integer in [1, " + std::to_string(SerializedTextureData::kMaxSize) + "]");
        return value.get<int>();
    };
    const int width = side("width", columns);
    const int height = side("height", rows->size());
    m_Image = Image(width, height, kTexFormatARGB32);
    if (m_Image.GetImageData() == nullptr)
        Fail("grid", "the image cannot be made");
    // Row 0 of an image is the bottom of the picture.
    for (int y = 0; y < height; ++y)
    {
        // Maps a pixel row to a cell row, flipped because cells start at the top. With 2 rows and
        // height 4, y 0 and 1 take cell row 1, and y 2 and 3 take row 0. As y is below height, the
        // quotient is at most rows - 1 and the unsigned subtraction cannot wrap.
        const size_t cellRow = rows->size() - 1 - size_t(y) * rows->size() / size_t(height);
        uint8_t* pixel = m_Image.GetRowPtr(y);
        for (int x = 0; x < width; ++x, pixel += 4)
        {
            // Columns scale the same way without the flip: 3 columns over width 4 give cells 0, 0,
            // 1, 2. A side smaller than its cell count skips cells: 4 columns over width 2 give 0
            // and 2. The last factor is the four bytes of a cell.
            const uint8_t* cell = &cells[(cellRow * columns + size_t(x) * columns / size_t(width)) * 4];
            // Cells are stored r, g, b, a, while the image takes alpha first.
            pixel[0] = cell[3];
            pixel[1] = cell[0];
            pixel[2] = cell[1];
            pixel[3] = cell[2];
        }
    }
}

void TextureImageSource::Apply(Texture2D& texture) const
{
    ImageReference view;
    // Passing the texture's own format back in keeps the described one; the image's ARGB32 does
    // not replace it.
    if (!texture.InitTexture(m_Image.GetWidth(), m_Image.GetHeight(), texture.GetTextureFormat(), m_MipMap ? 1 : 0,
                             1) ||
        !texture.GetWriteImageReference(&view, 0, 0) || view.GetImageData() == nullptr)
        Fail("", "the texture cannot hold the image");
    // The blit converts the pixels to the texture's format. It has to come before the mip rebuild,
    // which works from the level written here.
    view.BlitImage(m_Image);
    texture.RebuildMipMaps();
}

} // namespace Mirel
