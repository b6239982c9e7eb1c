// Reads the input as the serialized data of a 2D texture. Data that passes
// the image check is used the way a texture uses it before the device sees
// it: every level of every image converted to RGBA32 or decoded from its
// block format, each read within the bytes held. Accepted data must then
// write back to the bytes it was read from.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes the data of a
// few textures, one per kind of format, into that folder (tools/fuzz.sh
// seeds with them).

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace TextureDataFuzzer
{

namespace
{

using namespace Mirel;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Each level goes through the path its format takes on its way to the
// device, into a buffer of exactly its decoded size.
void UseLevels(const SerializedTextureData& data)
{
    const int levels = data.m_MipMap ? CalculateMipMapCount(data.m_Width, data.m_Height, 1) : 1;
    const int format = data.m_TextureFormat;
    for (int image = 0; image < std::min(data.m_ImageCount, 6); ++image)
    {
        const uint8_t* base = data.m_ImageData.data() + size_t(image) * size_t(data.m_CompleteImageSize);
        for (int level = 0; level < levels; ++level)
        {
            const int width = std::max(data.m_Width >> level, 1);
            const int height = std::max(data.m_Height >> level, 1);
            const size_t offset = size_t(CalculateMipMapsSize(data.m_Width, data.m_Height, format, level));
            // The level's copy: a read past it is a read past the level.
            const std::vector<uint8_t> bytes(base + offset,
                                             base + offset + size_t(CalculateImageSize(width, height, format)));
            const int roundedWidth = (width + 3) / 4 * 4, roundedHeight = (height + 3) / 4 * 4;
            std::vector<uint8_t> rgba(size_t(roundedWidth) * size_t(roundedHeight) * 4);
            if (!IsCompressedTextureFormat(format))
            {
                Image converted(width, height, kTexFormatRGBA32);
                converted.BlitImage(ImageReference(width, height, GetRowBytes(width, format), format,
                                                   const_cast<uint8_t*>(bytes.data())));
            }
            else if (!DecompressNativeTextureFormat(format, width, height, bytes.data(), roundedWidth, roundedHeight,
                                                    rgba.data()))
                DecompressDXTImage(format, width, height, bytes.data(), roundedWidth, roundedHeight, rgba.data());
        }
    }
}

std::vector<unsigned char> WriteData(SerializedTextureData& data)
{
    BlockMemoryCacher out;
    CacheWriter writer;
    writer.Begin(out);
    BinaryWriteTransfer write(writer);
    write.Transfer(data, "Base");
    writer.Finish();
    return out.CopyBytes();
}

void WriteSeed(const std::string& folder, int width, int height, int format, bool mipMap, int imageCount)
{
    SerializedTextureData data;
    data.m_Width = width;
    data.m_Height = height;
    data.m_TextureFormat = format;
    data.m_MipMap = mipMap;
    data.m_ImageCount = imageCount;
    data.m_TextureDimension = imageCount == 6 ? 4 : 2;
    data.m_CompleteImageSize = int(SerializedTextureData::CalculateCompleteImageSize(width, height, format, mipMap));
    data.m_ImageData.resize(size_t(data.m_CompleteImageSize) * size_t(imageCount));
    for (size_t i = 0; i < data.m_ImageData.size(); ++i)
        data.m_ImageData[i] = uint8_t(i * 31 + 7);
    const std::vector<unsigned char> bytes = WriteData(data);
    const std::string path = folder + "/texture-" + std::to_string(format) + "-" + std::to_string(width) + "x" +
                             std::to_string(height) + "-" + std::to_string(imageCount);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        WriteSeed(folder, 4, 4, kTexFormatRGBA32, true, 1);
        WriteSeed(folder, 3, 5, kTexFormatRGB565, false, 1);
        WriteSeed(folder, 2, 2, kTexFormatRGB24, true, 6);
        WriteSeed(folder, 8, 8, kTexFormatETC_RGB4, true, 1);
        WriteSeed(folder, 8, 8, kTexFormatPVRTC_RGBA4, true, 1);
        WriteSeed(folder, 16, 8, kTexFormatPVRTC_RGB2, false, 1);
        WriteSeed(folder, 8, 4, kTexFormatDXT5, true, 1);
        WriteSeed(folder, 5, 5, kTexFormatDXT1, false, 1);
    }
    return 0;
}

int TestOneInput(const uint8_t* input, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    static bool silenced = (MirelFuzz::SilenceLog(), true);
    (void)silenced;
    // The cache reader has no window over zero bytes.
    if (size == 0)
        return 0;
    std::vector<unsigned char> copy(input, input + size);
    copy.push_back(0);
    unsigned char* blocks[1] = {copy.data()};
    MemoryCacherReadBlocks cache(blocks, size);
    CacheReader reader;
    reader.Init(cache, 0, size);
    BinaryReadTransfer read(reader);
    SerializedTextureData data;
    read.Transfer(data, "Base");
    const bool clean = !reader.HasError() && reader.End() == size;
    std::string reason;
    if (!data.CheckImageData(reason))
    {
        if (reason.empty() || !data.m_ImageData.empty() || data.m_ImageCount != 0)
            Fail("refused image data without a reason, or not emptied");
        return 0;
    }
    if (int64_t(data.m_ImageData.size()) != int64_t(data.m_CompleteImageSize) * data.m_ImageCount)
        Fail("accepted image data of the wrong size");
    // A texture of no pixels holds no bytes, though its one level counts as
    // 1 x 1: there is nothing to use.
    if (data.m_Width > 0 && data.m_Height > 0 && int64_t(data.m_Width) * data.m_Height <= 256 * 256)
        UseLevels(data);
    if (!clean)
        return 0;

    const std::vector<unsigned char> written = WriteData(data);
    if (written.size() != size || std::memcmp(written.data(), input, size) != 0)
    {
        // Only padding bytes and the bools' other values may differ.
        SerializedTextureData again;
        std::vector<unsigned char> writtenCopy(written);
        writtenCopy.push_back(0);
        unsigned char* againBlocks[1] = {writtenCopy.data()};
        MemoryCacherReadBlocks againCache(againBlocks, written.size());
        CacheReader againReader;
        againReader.Init(againCache, 0, written.size());
        BinaryReadTransfer againRead(againReader);
        againRead.Transfer(again, "Base");
        if (againReader.HasError() || again.m_ImageData != data.m_ImageData || again.m_Width != data.m_Width ||
            again.m_Height != data.m_Height || again.m_TextureFormat != data.m_TextureFormat)
            Fail("accepted texture data that does not write back");
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_TextureData", &TestOneInput, &Initialize);

} // namespace TextureDataFuzzer
