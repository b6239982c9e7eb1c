// 2D textures, cube maps and 3D textures as engine objects on the OpenGL ES
// device: initialisation and its refusals, the power-of-two and the
// stretched/padded uploads drawn and read back, the loading thread's upload
// queue, the engine-wide mip skip and anisotropy, serialization, and images
// loaded into a texture.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TexturesState.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedNpotSupport.h"
#include "tests/support/TextureTestFixture.h"
#include "tests/support/TexturedQuad.h"
#include "tests/support/TransferRoundTrip.h"

#include <cstring>
#include <future>
#include <thread>

using namespace Mirel;

namespace
{

// The loading thread's queue, as the main thread sees it.
size_t QueuedUploads()
{
    // The loading thread adds to this queue, so even reading its size needs the lock.
    MutexLock lock(gTexturesState->uploadLock);
    return gTexturesState->uploadQueue.size();
}

// True when a thread other than the caller holds the queue's lock.
bool UploadQueueLocked()
{
    return gTexturesState->uploadLock.IsLocked();
}

// A texture that asks, while it uploads, whether the upload queue is locked
// (from another thread: the holder itself would see it free).
class QueueProbeTexture : public Texture2D
{
    MIREL_DECLARE_OBJECT(QueueProbeTexture, Texture2D, 190)

public:
    QueueProbeTexture(BaseAllocator* allocator, ObjectCreationMode mode)
        : Texture2D(allocator, mode)
    {
    }
    void UploadTexture(bool recreate) override
    {
        // The async policy forces a new thread; a deferred call would run inside get() on the
        // uploading thread and miss a lock held by it. Waiting for the answer before calling the
        // base class means the lock state belongs to this upload.
        queueLockedDuringUpload = std::async(std::launch::async, [] { return UploadQueueLocked(); }).get();
        Texture2D::UploadTexture(recreate);
    }
    bool queueLockedDuringUpload = false;
};

class TextureObjectTest : public TextureDeviceTest<QueueProbeTexture>
{
protected:
    // Fills level 0 of an RGBA32 texture: column x, row y gets pixel(x, y).
    template <typename Pixel>
    void Fill(Texture2D& texture, Pixel pixel)
    {
        // This changes the texture's pixel memory and nothing on the device, so a test has to
        // upload after filling.
        uint8_t* data = texture.GetRawImageData();
        for (int y = 0; y < texture.GetDataHeight(); ++y)
            for (int x = 0; x < texture.GetDataWidth(); ++x)
            {
                const ColorRGBA32 c = pixel(x, y);
                // Rows are packed at the texture's own data width, not the device width, which can
                // be larger. In a 3 x 2 texture, pixel (1, 1) starts at byte (1 * 3 + 1) * 4 = 16.
                uint8_t* p = data + size_t(y * texture.GetDataWidth() + x) * 4;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
    }
};

const ColorRGBA32 kRed(255, 0, 0, 255), kTextureGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255);

// Level-0 uploads (width x height) recorded, in order, with the texture
// bound before each.
struct LevelZeroUpload
{
    int texture, width, height;
};
// Replays the recorded calls in order. glTexImage2D does not name its texture, so the last
// glBindTexture before it supplies the ID. levelsOut receives the number of glTexImage2D calls of
// every level and texture together. Compressed uploads go through another GL call and are not
// counted.
std::vector<LevelZeroUpload> LevelZeroUploads(const GLESCallRecorder& recorder, int* levelsOut = nullptr)
{
    std::vector<LevelZeroUpload> uploads;
    // An upload recorded before the first bind is reported under texture 0, so a recorder must be
    // started before the bind that matters.
    int bound = 0, levels = 0;
    for (const GLESRecordedCall& call : recorder.Calls())
    {
        if (call.name == "glBindTexture")
            bound = int(call.args[1]);
        if (call.name == "glTexImage2D")
        {
            ++levels;
            // Argument 1 is the mip level, 3 and 4 are width and height; argument 2 is the
            // internal format.
            if (call.args[1] == 0)
                uploads.push_back({bound, int(call.args[3]), int(call.args[4])});
        }
    }
    if (levelsOut)
        *levelsOut = levels;
    return uploads;
}

TEST_F(TextureObjectTest, InitTextureChecksSizeAndFormat)
{
    LogCapture log;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID));
    EXPECT_TRUE(texture->InitTexture(0, 0, kTexFormatRGBA32, 0, 1)) << "a zero-byte image";
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    EXPECT_EQ(texture->GetGLWidth(), 1) << "a side of 0 counts as 1 on the device";
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_FALSE(Device().TextureExists(texture->GetTextureID())) << "nothing to upload";
    // The empty texture logs nothing, so the messages counted below come from the three refused
    // calls that follow.
    EXPECT_TRUE(log.Empty());

    EXPECT_FALSE(texture->InitTexture(10001, 4, kTexFormatRGBA32, 0, 1));
    EXPECT_FALSE(texture->InitTexture(4, -1, kTexFormatRGBA32, 0, 1));
    EXPECT_FALSE(texture->InitTexture(4, 4, 25, 0, 1));
    const std::vector<CapturedLogMessage> messages = log.Messages();
    // An assertion that stops the test here, because the lines after it index into the messages.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Texture has out of range widht / height");
    EXPECT_EQ(messages[0].line, 340);
    EXPECT_EQ(messages[0].instanceID, texture->GetInstanceID());
    EXPECT_EQ(messages[2].message, "TextureFormat is invalid!");
    EXPECT_EQ(messages[2].file, "Runtime/Graphics/Texture2D");
    EXPECT_EQ(messages[2].line, 346);
}

TEST_F(TextureObjectTest, APowerOfTwoTextureGoesUpFromItsOwnPixels)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    // Indexed as y * 2 + x: row 0 is red and green, row 1 is blue and white. Four different
    // colours expose a flipped or transposed upload.
    const ColorRGBA32 colors[4] = {kRed, kTextureGreen, kBlue, kWhite};
    Fill(*texture, [&](int x, int y) { return colors[y * 2 + x]; });
    // Recording starts after the texture is made, so the list holds the calls of this update
    // alone.
    GLESCallRecorder recorder(true);
    texture->UpdateImageDataDontTouchMipmap();
    const std::vector<LevelZeroUpload> uploads = LevelZeroUploads(recorder);
    ASSERT_EQ(uploads.size(), 1u) << "nothing under the second ID";
    EXPECT_EQ(uploads[0].texture, texture->GetTextureID());
    EXPECT_FALSE(texture->IsSecondTextureUploaded());
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.5f);

    DrawTexturedQuad(Device(), texture->GetTextureID());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ColorNear(Cell(i % 2, i / 2, 2, 2), colors[i], 0)) << "texel " << i;
}

TEST_F(TextureObjectTest, ANonPowerOfTwoTextureGoesUpOnceWhereTheDeviceTakesAnySize)
{
    // Everything below depends on full device support. The next test switches it off to cover the
    // other path.
    ASSERT_EQ(GetGraphicsCaps().npotSupport, 2) << "Mesa has GL_OES_texture_npot";
    {
        // 100 x 50 with mip maps: its own 7 levels under the texture ID only.
        Texture2D* texture = Make(100, 50, kTexFormatRGBA32, true);
        EXPECT_EQ(texture->GetGLWidth(), 100);
        EXPECT_EQ(texture->GetGLHeight(), 50);
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 100.0f);
        GLESCallRecorder recorder(true);
        texture->UpdateImageData();
        int levels = 0;
        const std::vector<LevelZeroUpload> uploads = LevelZeroUploads(recorder, &levels);
        ASSERT_EQ(uploads.size(), 1u) << "nothing under the second ID";
        EXPECT_EQ(uploads[0].texture, texture->GetTextureID());
        EXPECT_EQ(uploads[0].width, 100);
        EXPECT_EQ(uploads[0].height, 50);
        // The sides halve, rounding down but never below 1: 100 x 50, 50 x 25, 25 x 12, 12 x 6, 6
        // x 3, 3 x 1, 1 x 1.
        EXPECT_EQ(levels, 7);
        EXPECT_FALSE(texture->IsSecondTextureUploaded());
        EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    }

    // 3 x 2 drawn over the whole target: each texel where it belongs.
    Texture2D* texture = Make(3, 2, kTexFormatRGBA32);
    // Column 2 is green in both rows, the rest is red in row 0 and blue in row 1. Three columns
    // and two rows of distinct content reveal a wrong row length or a stretched copy.
    Fill(*texture, [](int x, int y) { return x == 2 ? kTextureGreen : (y == 0 ? kRed : kBlue); });
    texture->UpdateImageDataDontTouchMipmap();
    DrawTexturedQuad(Device(), texture->GetTextureID());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(ColorNear(Cell(x, y, 3, 2), x == 2 ? kTextureGreen : (y == 0 ? kRed : kBlue), 0))
                << "texel " << x << ", " << y;

    // A compressed format keeps the copies.
    Texture2D* compressed = Make(12, 8, kTexFormatDXT1);
    // 12 rounds up to the next power of two, 16, while the height of 8 already is one. The device
    // size thus differs from the data size even though the device takes any size for uncompressed
    // formats.
    EXPECT_EQ(compressed->GetGLWidth(), 16);
    compressed->UpdateImageDataDontTouchMipmap();
    EXPECT_TRUE(compressed->IsSecondTextureUploaded());
}

TEST_F(TextureObjectTest, ANonPowerOfTwoTextureGoesUpStretchedAndPaddedWithoutDeviceSupport)
{
    // In force for the whole test, and set before any texture is made, since the device size
    // checked below depends on it.
    const ScopedNpotSupport none(0);
    {
        // 100 x 50 with mip maps: 128 x 64 with 8 levels under each ID.
        Texture2D* texture = Make(100, 50, kTexFormatRGBA32, true);
        EXPECT_EQ(texture->GetGLWidth(), 128);
        EXPECT_EQ(texture->GetGLHeight(), 64);
        GLESCallRecorder recorder(true);
        texture->UpdateImageData();
        int levels = 0;
        const std::vector<LevelZeroUpload> uploads = LevelZeroUploads(recorder, &levels);
        // The stretched copy goes up first under the texture ID, then the padded one under the
        // second ID.
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_EQ(uploads[0].texture, texture->GetTextureID());
        EXPECT_EQ(uploads[1].texture, texture->GetSecondTextureID());
        for (const LevelZeroUpload& upload : uploads)
        {
            EXPECT_EQ(upload.width, 128);
            EXPECT_EQ(upload.height, 64);
        }
        // 128 x 64 halves down to 1 x 1 in 8 steps, one more than the 7 levels of 100 x 50.
        EXPECT_EQ(levels, 16) << "8 levels under each ID";
        EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetSecondTextureID());
    }

    // 3 x 2: rows red and blue, the last column green. Stretched to 4 x 2
    // the rows keep their colours; padded, the texture's own pixels sit in
    // the corner and the fourth column repeats the third.
    Texture2D* texture = Make(3, 2, kTexFormatRGBA32);
    Fill(*texture, [](int x, int y) { return x == 2 ? kTextureGreen : (y == 0 ? kRed : kBlue); });
    texture->UpdateImageDataDontTouchMipmap();
    DrawTexturedQuad(Device(), texture->GetTextureID());
    // Three columns spread over four can blend in the middle, so the outer columns are the ones
    // compared exactly.
    EXPECT_TRUE(ColorNear(Cell(0, 0, 4, 2), kRed, 0)) << "stretched, bottom row";
    EXPECT_TRUE(ColorNear(Cell(0, 1, 4, 2), kBlue, 0)) << "stretched, top row";
    EXPECT_TRUE(ColorNear(Cell(3, 0, 4, 2), kTextureGreen, 0)) << "stretched, last column";
    DrawTexturedQuad(Device(), texture->GetSecondTextureID());
    // Indexed by row, then column, with the bottom row first, to match Cell.
    const ColorRGBA32 padded[2][4] = {{kRed, kRed, kTextureGreen, kTextureGreen},
                                      {kBlue, kBlue, kTextureGreen, kTextureGreen}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(ColorNear(Cell(x, y, 4, 2), padded[y][x], 0)) << "padded texel " << x << ", " << y;
}

TEST_F(TextureObjectTest, SetPixelsWritesALevelAndRefusesLevelsTheTextureLacks)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    const ColorRGBAf red[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1)};
    // A block at x 0, y 1, two pixels wide and one high, with 2 as the number of colours passed;
    // the last two arguments are level 0 and image 0. Row 1 is the upper one when drawn.
    texture->SetPixels(0, 1, 2, 1, 2, red, 0, 0);
    texture->UpdateImageData();
    DrawTexturedQuad(Device(), texture->GetTextureID());
    EXPECT_TRUE(ColorNear(Cell(1, 1, 2, 2), kRed, 0)) << "the top row was written";
    // Transparent black is expected here because a newly made texture starts with zeroed pixels.
    EXPECT_TRUE(ColorNear(Cell(1, 0, 2, 2), ColorRGBA32(0, 0, 0, 0), 0)) << "the bottom row was not";

    LogCapture log;
    // A 2 x 2 texture without mip maps has level 0 alone, so level 3 is refused by any count.
    texture->SetPixels(0, 0, 1, 1, 1, red, 3, 0);
    // 100 x 50 with mip maps has 8 device levels but 7 of its own: the
    // eighth has no memory to write into.
    {
        const ScopedNpotSupport none(0);
        Texture2D* npot = Make(100, 50, kTexFormatRGBA32, true);
        // Makes sure level 7 is the boundary case: inside the device's levels 0 to 7, but past the
        // texture's own 0 to 6. A check against the device count alone would let the write
        // through.
        ASSERT_EQ(npot->GetGLMipCount(), 8);
        npot->SetPixels(0, 0, 1, 1, 1, red, 7, 0);
    }
    // One message from each of the two textures.
    EXPECT_EQ(log.Count("Invalid mip level"), 2);

    texture->SetIsReadable(false);
    // The upload of an unreadable texture also releases its pixels, so the call below meets a
    // texture with neither permission nor memory.
    texture->UpdateImageDataDontTouchMipmap();
    log.Clear();
    texture->SetPixels(0, 0, 1, 1, 1, red, 0, 0);
    EXPECT_EQ(log.CountContaining("is not readable, the texture memory can not be accessed from scripts."), 1);
}

TEST_F(TextureObjectTest, ANonReadableTextureDropsItsPixelsAfterUpload)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    texture->SetIsReadable(false);
    texture->UpdateImageDataDontTouchMipmap();
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->HasPixelMemory());
    // The reported size follows the memory: 64 bytes before the upload, 0 after it.
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    LogCapture log;
    // With the pixels gone there is nothing to send again. The call reports that rather than
    // reading released memory.
    texture->UploadTexture(false);
    EXPECT_EQ(log.Count("No Texture memory available to upload"), 1);
}

TEST_F(TextureObjectTest, CompressedBlocksAreCopiedPaddedAndNotWithoutPixelMemory)
{
    // 12 x 8 in DXT1: 3 x 2 blocks of 8 bytes, each byte its block's number.
    Texture2D* texture = Make(12, 8, kTexFormatDXT1);
    // Numbering starts at 1, so a real block can never be mistaken for the zeros expected as
    // padding.
    for (int block = 0; block < 6; ++block)
        std::memset(texture->GetRawImageData() + block * 8, block + 1, 8);
    // 16 x 8 is 4 x 2 blocks of 8 bytes, 64 in all. The 0xAA filling shows that padding blocks are
    // written as zeros and not just left alone.
    std::vector<uint8_t> blocks(4 * 2 * 8, 0xAA);
    ASSERT_TRUE(texture->ExtractCompressedImage(blocks.data(), 16, 8, 0));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Column 2 of row 1 gives 1 * 3 + 2 + 1 = 6, the last source block. Column 3 lies
            // beyond the three source columns and must be 0.
            const uint8_t expected = column < 3 ? uint8_t(row * 3 + column + 1) : 0;
            EXPECT_EQ(blocks[size_t(row * 4 + column) * 8], expected) << "block " << column << ", " << row;
        }

    // Uploaded unreadable, the pixels are gone: both extractions say so
    // and fail.
    texture->SetIsReadable(false);
    texture->UpdateImageDataDontTouchMipmap();
    // Without this the two failures below could have some other cause than the missing pixels.
    ASSERT_FALSE(texture->HasPixelMemory());
    LogCapture log;
    EXPECT_FALSE(texture->ExtractCompressedImage(blocks.data(), 16, 8, 0));
    Image view(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(texture->ExtractImage(view, 0));
    // The messages keep the order of the calls: first the compressed extraction, then the one into
    // an image.
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "Texture data can not be accessed");
    EXPECT_EQ(messages[0].file, "Runtime/Graphics/Texture2D");
    EXPECT_EQ(messages[0].line, 232);
    EXPECT_EQ(messages[0].instanceID, texture->GetInstanceID());
    EXPECT_EQ(messages[0].mode, kLogModeError);
    EXPECT_EQ(messages[1].message, "Texture is not accessible.");
    EXPECT_EQ(messages[1].line, 255);
}

TEST_F(TextureObjectTest, TheLoadingThreadQueuesAndTheMainThreadUploads)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    Fill(*texture, [](int, int) { return kTextureGreen; });
    // A real second thread is used because the call is meant for one. Joining it before looking at
    // the queue makes the count certain.
    std::thread loader([&] { texture->AwakeOnLoadingThread(); });
    loader.join();
    EXPECT_EQ(QueuedUploads(), 1u);
    EXPECT_FALSE(Device().TextureExists(texture->GetTextureID())) << "nothing went up on the loading thread";

    // Called on the main thread, which is the one that draws here; it uploads the waiting textures
    // and empties the queue.
    Texture2D::UploadQueuedTextures();
    EXPECT_EQ(QueuedUploads(), 0u);
    EXPECT_TRUE(texture->IsUploaded());
    DrawTexturedQuad(Device(), texture->GetTextureID());
    EXPECT_TRUE(ColorNear(Cell(0, 0, 1, 1), kTextureGreen, 0));

    // Started after the queued upload, so a count of 0 speaks for the awake alone.
    GLESCallRecorder recorder(true);
    texture->AwakeObject(kDidLoadThreaded);
    EXPECT_EQ(recorder.Count("glTexImage2D"), 0) << "the later awake finds it uploaded";
}

TEST_F(TextureObjectTest, ATextureDestroyedInTheQueueLeavesIt)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    std::thread loader([&] { texture->AwakeOnLoadingThread(); });
    loader.join();
    // Destruction has to take the texture out of the queue; an entry left behind would lead the
    // next queued upload to a destroyed object.
    DestroySingleObject(texture);
    EXPECT_EQ(QueuedUploads(), 0u);
    Texture2D::UploadQueuedTextures(); // nothing left to touch
}

TEST_F(TextureObjectTest, LargeQueuedBatchesUploadUnderTheQueueLock)
{
    struct Case
    {
        // Alpha8 takes one byte per pixel, so a texture this wide and one pixel high adds exactly
        // this many bytes to the batch.
        int extraAlphaBytes; // an Alpha8 texture of that many pixels, or none
        bool locked;
    };
    // Two 256 x 256 RGBA32 textures: exactly 512 KB.
    for (const Case c : {Case{0, false}, Case{1, true}})
    {
        std::vector<QueueProbeTexture*> textures = {Make<QueueProbeTexture>(256, 256, kTexFormatRGBA32),
                                                    Make<QueueProbeTexture>(256, 256, kTexFormatRGBA32)};
        if (c.extraAlphaBytes)
            textures.push_back(Make<QueueProbeTexture>(c.extraAlphaBytes, 1, kTexFormatAlpha8));
        std::thread loader(
            [&]
            {
                for (QueueProbeTexture* texture : textures)
                    texture->AwakeOnLoadingThread();
            });
        // All textures must be queued before the upload starts, because the choice depends on the
        // bytes of the batch as a whole.
        loader.join();
        Texture2D::UploadQueuedTextures();
        for (QueueProbeTexture* texture : textures)
        {
            EXPECT_TRUE(texture->IsUploaded());
            // Checked on every texture, since the lock state holds for the entire batch and not
            // just for the texture that crosses the limit.
            EXPECT_EQ(texture->queueLockedDuringUpload, c.locked) << "queued bytes 524288 + " << c.extraAlphaBytes;
        }
        EXPECT_FALSE(UploadQueueLocked());
    }
}

TEST_F(TextureObjectTest, AChangedMipSkipUploadsEveryTextureAgain)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32, true);
    // The texture must already be on the device, so that changing the skip has something to upload
    // again.
    texture->UpdateImageData();
    GLESCallRecorder recorder(true);
    Texture::SetUploadMipSkip(1, true);
    std::vector<LevelZeroUpload> uploads = LevelZeroUploads(recorder);
    ASSERT_EQ(uploads.size(), 1u);
    // With one level skipped, the 4 x 4 level stays off the device and each smaller level moves up
    // by one.
    EXPECT_EQ(uploads[0].width, 2) << "the 2 x 2 level is GL level 0";
    recorder.Clear();
    // Setting the value already in force must be cheap, as a reload touches the textures of the
    // whole engine.
    Texture::SetUploadMipSkip(1, true);
    EXPECT_EQ(recorder.Count("glTexImage2D"), 0) << "the same skip again reloads nothing";
}

TEST_F(TextureObjectTest, TheAnisotropicModeReappliesEveryTexture)
{
    if (!GetGraphicsCaps().hasAnisoFilter)
        GTEST_SKIP() << "no anisotropic filtering";
    Texture2D* bilinear = Make(4, 4, kTexFormatRGBA32);
    bilinear->UpdateImageDataDontTouchMipmap();
    Texture2D* point = Make(4, 4, kTexFormatRGBA32);
    // Set before the upload, so that the two textures differ in their filter mode when the new
    // anisotropy is applied.
    point->GetSettings().m_FilterMode = 0;
    point->UpdateImageDataDontTouchMipmap();
    GLESCallRecorder recorder(true);
    Texture::SetAnisotropicMode(2);
    // Held as a double because the recorder's arguments are compared as doubles.
    const double aniso = 0x84FE;
    // The device limit caps the forced level: with a maximum of 16 the result is 9, with a maximum
    // of 4 it is 4.
    const int forced = std::min(9, GetGraphicsCaps().maxAnisoLevel);
    // Exactly one call for each value: the bilinear texture gets the forced level, the
    // point-filtered one gets 1.
    EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, aniso, double(forced)}), 1) << "forced: at least 9";
    EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, aniso, 1}), 1) << "point filtering stays at 1";
    recorder.Clear();
    Texture::SetAnisotropicMode(2);
    EXPECT_EQ(recorder.Count("glTexParameteri"), 0) << "the same mode again applies nothing";
}

TEST_F(TextureObjectTest, ReadDataReplacesTheTextureAndRefusesWrongByteCounts)
{
    Texture2D* source = Make(2, 2, kTexFormatRGBA32);
    Fill(*source, [](int, int) { return kBlue; });
    // A value other than the default, so finding it in the copy proves that the settings came from
    // the stream.
    source->GetSettings().m_WrapMode = 1;
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);

    // Size and format differ from the source on purpose, and the texture is uploaded first, so the
    // read has old pixels, an old description and an old device texture to replace.
    Texture2D* copy = Make(8, 8, kTexFormatAlpha8);
    copy->UpdateImageDataDontTouchMipmap();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_FALSE(copy->IsUploaded()) << "reading frees the old device texture";
    EXPECT_EQ(copy->GetDataWidth(), 2);
    EXPECT_EQ(copy->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(copy->GetSettings().m_WrapMode, 1);
    // Reading fills memory only. This awake creates the device texture that the next lines draw.
    copy->AwakeObject(kDidLoadFromDisk);
    DrawTexturedQuad(Device(), copy->GetTextureID());
    EXPECT_TRUE(ColorNear(Cell(0, 0, 1, 1), kBlue, 0));
    EXPECT_EQ(WriteObjectBytes(*copy), bytes) << "written as read";

    // The last image byte cut off and the count lowered to match: the
    // size no longer fits width, height and format.
    std::vector<unsigned char> damaged = bytes;
    // The stream ends with a 4-byte count and 16 image bytes, so the count starts 20 bytes from
    // the end. Its lowest byte is stored first, so writing 15 there turns 16 into 15.
    const size_t countAt = damaged.size() - 16 - 4;
    damaged[countAt] = 15;
    damaged.erase(damaged.end() - 1);
    // The stream keeps its length: 15 image bytes and one padding byte take the place of 16 image
    // bytes. It can therefore be read to its end, and the mismatch lies between the byte count and
    // the description.
    damaged.push_back(0); // keep the 4-byte alignment
    LogCapture log;
    Texture2D* refused = Make(2, 2, kTexFormatRGBA32);
    // The return value is not checked: the refusal is judged by the log message and by the emptied
    // texture.
    ReadObjectBytes(*refused, damaged);
    EXPECT_EQ(log.CountContaining("has unusable image data"), 1);
    EXPECT_FALSE(refused->HasPixelMemory());
    EXPECT_EQ(refused->GetDataWidth(), 0);
}

TEST_F(TextureObjectTest, ALoadedPNGDrawsItsPixels)
{
    // A 2 x 1 PNG, left red, right green (files store their top row first).
    const std::vector<uint8_t> png = MakePNGFixture(2, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 255, 0, 255});
    ASSERT_FALSE(png.empty());
    // Both the size and the format differ from those of the PNG, so the load has to set the
    // texture up anew.
    Texture2D* texture = Make(4, 4, kTexFormatRGB24);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture->IsUploaded()) << "the loader hands the pixels on";
    DrawTexturedQuad(Device(), texture->GetTextureID());
    // With one row, the row order of the file cannot influence the result; this checks the
    // left-to-right order and the channel order.
    EXPECT_TRUE(ColorNear(Cell(0, 0, 2, 1), kRed, 0));
    EXPECT_TRUE(ColorNear(Cell(1, 0, 2, 1), kTextureGreen, 0));
}

TEST_F(TextureObjectTest, CubemapsAndVolumeTexturesCheckTheirSizes)
{
    LogCapture log;
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(kCubemapClassID));
    // Each refusal breaks one rule: 64 x 32 has power-of-two sides but is not square, while 48 x
    // 48 is square but not a power of two.
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32, 0, 6));
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32, 0, 6));
    // An image count of 1 is passed, yet the cube map ends up with six, so the caller's count does
    // not decide the number of faces.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cube->GetImageCount(), 6) << "six faces";
    EXPECT_EQ(cube->GetDimension(), Texture::kDimensionCube);
    Texture3D* volume = static_cast<Texture3D*>(Object::Produce(kTexture3DClassID));
    // For a volume the last argument is the depth. It must be a power of two like the sides, so 3
    // is refused and 2 accepted.
    EXPECT_FALSE(volume->InitTexture(4, 4, kTexFormatRGBA32, 0, 3));
    ASSERT_TRUE(volume->InitTexture(4, 4, kTexFormatRGBA32, 0, 2));
    EXPECT_EQ(volume->GetDepth(), 2);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    // One message per refusal, in call order; the two successful calls add none.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Cubemap faces must be square");
    EXPECT_EQ(messages[0].line, 29);
    EXPECT_EQ(messages[1].message, "Texture has non-power of two size");
    EXPECT_EQ(messages[1].line, 24);
    EXPECT_EQ(messages[2].file, "Runtime/Graphics/Texture3D");

    // No cube maps on this device: the upload does nothing.
    log.Clear();
    GLESCallRecorder recorder(true);
    cube->UpdateImageDataDontTouchMipmap();
    // The list of all recorded calls is empty, so not even a bind reaches the device.
    EXPECT_EQ(recorder.Calls().size(), 0u);
    EXPECT_TRUE(log.Empty());
}

} // namespace
