// The serialized form of a 2D texture's data: fields and bytes as stored,
// and the refusal of image data that does not match its description.

#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Mirel;

namespace
{

// Runs the type's own transfer through a writer backed by an in-memory cache. Finish comes before
// CopyBytes, so the returned bytes are those of a completed write.
std::vector<unsigned char> Write(SerializedTextureData& data)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    transfer.Transfer(data, "Base");
    writer.Finish();
    return cache.CopyBytes();
}

// True when every byte was read without error.
bool Read(SerializedTextureData& data, const std::vector<unsigned char>& bytes)
{
    // The cache takes pointers to writable bytes, so the const input is copied first. The extra
    // byte gives data() real storage to point at even when the input is empty. It never counts as
    // input, because the cache and the reader are both given bytes.size().
    std::vector<unsigned char> copy(bytes);
    copy.push_back(0);
    unsigned char* blocks[1] = {copy.data()};
    MemoryCacherReadBlocks cache(blocks, bytes.size());
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    BinaryReadTransfer transfer(reader);
    transfer.Transfer(data, "Base");
    // The flag is taken right after the transfer, before End() is asked. Both conditions matter: a
    // transfer that stops early without an error still fails the position check.
    const bool error = reader.HasError();
    return reader.End() == bytes.size() && !error;
}

SerializedTextureData MakeRGBA(int width, int height, bool mipMap, int imageCount)
{
    SerializedTextureData data;
    data.m_Width = width;
    data.m_Height = height;
    data.m_TextureFormat = kTexFormatRGBA32;
    data.m_MipMap = mipMap;
    data.m_ImageCount = imageCount;
    data.m_TextureDimension = 2;
    // The complete size covers one image with its mip chain. 4 x 4 with mip maps gives (16 + 4 +
    // 1) * 4 = 84 bytes, without them 64.
    data.m_CompleteImageSize =
        int(SerializedTextureData::CalculateCompleteImageSize(width, height, kTexFormatRGBA32, mipMap));
    // The buffer holds the images one after another, so its length is the per-image size times the
    // count. Casting before multiplying keeps the product out of int range limits.
    data.m_ImageData.resize(size_t(data.m_CompleteImageSize) * size_t(imageCount));
    // Bytes count 1, 2, 3 and so on, wrapping to 0 at index 255, so a shifted or dropped byte
    // shows up in a comparison.
    for (size_t i = 0; i < data.m_ImageData.size(); ++i)
        data.m_ImageData[i] = uint8_t(i + 1);
    return data;
}

void PutInt(std::vector<unsigned char>& bytes, int32_t value)
{
    unsigned char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

} // namespace

TEST(SerializedTextureData, FieldsAndMetaFlagsInTransferOrder)
{
    SerializedTextureData data;
    TypeTree tree;
    TypeTreeTransfer describe(tree);
    describe.Transfer(data, "Base");
    // Each entry reads name:type:flags. 16400 is 16384 + 16 and 16385 is 16384 + 1, so the same
    // alignment bit sits on the last of the three bools and on the image data.
    EXPECT_EQ(TypeTreeFields(tree),
              (std::vector<std::string>{"m_Width:int:16", "m_Height:int:16", "m_CompleteImageSize:int:16",
                                        "m_TextureFormat:int:1", "m_MipMap:bool:16", "m_IsReadable:bool:0",
                                        "m_ReadAllowed:bool:16400", "m_ImageCount:int:16", "m_TextureDimension:int:1",
                                        "m_TextureSettings:GLTextureSettings:0", "m_LightmapFormat:int:0",
                                        "image data:TypelessData:16385"}))
        << "16400 and 16385: the alignment after the field";
    EXPECT_EQ(tree.m_Version, 1);
}

TEST(SerializedTextureData, BytesAsStored)
{
    // 2 x 1 pixels of 4 bytes make 8 bytes. That 8 is expected twice: as the complete image size,
    // and as the element count in front of the image bytes.
    SerializedTextureData data = MakeRGBA(2, 1, false, 1);
    std::vector<unsigned char> expected;
    PutInt(expected, 2);
    PutInt(expected, 1);
    PutInt(expected, 8);
    PutInt(expected, 4);
    // Mip map off, readable on, read allowed on, then one zero byte that brings the next int to a
    // multiple of four.
    expected.insert(expected.end(), {0, 1, 1, 0}); // three bools, aligned
    PutInt(expected, 1);
    PutInt(expected, 2);
    PutInt(expected, 1); // filter
    PutInt(expected, 1); // aniso
    PutInt(expected, 0); // mip bias 0.0f
    PutInt(expected, 0); // wrap
    PutInt(expected, 0); // lightmap format
    PutInt(expected, 8);
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<unsigned char> bytes = Write(data);
    EXPECT_EQ(bytes, expected);

    SerializedTextureData back;
    ASSERT_TRUE(Read(back, bytes));
    std::string reason;
    EXPECT_TRUE(back.CheckImageData(reason)) << reason;
    EXPECT_EQ(back.m_ImageData, data.m_ImageData);
    EXPECT_EQ(back.m_TextureDimension, 2);
}

TEST(SerializedTextureData, ImageDataThatDisagreesWithItsDescriptionIsRefused)
{
    struct Case
    {
        const char* what;
        // The lambdas below capture nothing, which lets them convert to a plain function pointer.
        void (*damage)(SerializedTextureData&);
    };
    // Each case damages a valid 4 x 4 texture with mip maps, 84 bytes in one image. Losing the mip
    // flag, for example, makes the description call for 64 bytes while 84 are declared and
    // present.
    const Case cases[] = {
        {"a byte short", [](SerializedTextureData& d) { d.m_ImageData.pop_back(); }},
        {"a byte over", [](SerializedTextureData& d) { d.m_ImageData.push_back(0); }},
        {"complete size without the mip chain", [](SerializedTextureData& d) { d.m_CompleteImageSize = 64; }},
        {"mip flag lost", [](SerializedTextureData& d) { d.m_MipMap = false; }},
        {"format 25", [](SerializedTextureData& d) { d.m_TextureFormat = 25; }},
        {"width 10001", [](SerializedTextureData& d) { d.m_Width = 10001; }},
        {"height -4", [](SerializedTextureData& d) { d.m_Height = -4; }},
        {"image count -1", [](SerializedTextureData& d) { d.m_ImageCount = -1; }},
        {"a second image without its bytes", [](SerializedTextureData& d) { d.m_ImageCount = 2; }},
        {"a huge count of empty images",
         [](SerializedTextureData& d)
         {
             // Zero bytes per image times any count is still zero bytes, so the byte total agrees
             // with the description. The count itself has to be refused.
             d.m_Width = d.m_Height = 0;
             d.m_CompleteImageSize = 0;
             d.m_ImageData.clear();
             d.m_ImageCount = 2000000000;
         }},
    };
    for (const Case& c : cases)
    {
        SerializedTextureData data = MakeRGBA(4, 4, true, 1);
        c.damage(data);
        // Set to a value other than the stored default of 0, so the check below can tell kept
        // settings from reset ones.
        data.m_TextureSettings.m_WrapMode = 1;
        std::string reason;
        EXPECT_FALSE(data.CheckImageData(reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        // A refusal also empties the description, so no caller is left with a size that has no
        // bytes behind it.
        EXPECT_EQ(data.m_Width, 0) << c.what;
        EXPECT_EQ(data.m_ImageCount, 0) << c.what;
        EXPECT_TRUE(data.m_ImageData.empty()) << c.what;
        EXPECT_EQ(data.m_TextureSettings.m_WrapMode, 1) << "settings stay: " << c.what;
    }

    // One 8 x 8 face with its mip chain is (64 + 16 + 4 + 1) * 4 = 340 bytes, so six faces hold
    // 2040.
    SerializedTextureData cube = MakeRGBA(8, 8, true, 6);
    std::string reason;
    EXPECT_TRUE(cube.CheckImageData(reason)) << reason;
    SerializedTextureData empty = MakeRGBA(0, 0, false, 1);
    EXPECT_TRUE(empty.CheckImageData(reason)) << "a 0 x 0 texture holds no bytes: " << reason;
}

TEST(SerializedTextureData, AByteCountBeyondTheFileIsNeverRead)
{
    SerializedTextureData data = MakeRGBA(2, 2, false, 1);
    std::vector<unsigned char> bytes = Write(data);
    // The count of the image data, just before its 16 bytes.
    const int32_t huge = 1 << 30;
    // 2 x 2 pixels take 16 bytes at the end of the stream, and the 4-byte count precedes them,
    // hence 20 from the end.
    std::memcpy(&bytes[bytes.size() - 20], &huge, 4);
    SerializedTextureData back;
    EXPECT_FALSE(Read(back, bytes));
    EXPECT_TRUE(back.m_ImageData.empty());
    std::string reason;
    // The complete image size comes earlier in the stream and was read as 16, which the empty
    // image data contradicts.
    EXPECT_FALSE(back.CheckImageData(reason));
}
