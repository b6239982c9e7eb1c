#pragma once

// The engine's image texture: pixel memory holding one or more images with
// their mip chains in one texture format, and its way to the device. Sides
// that are powers of two go up as they are, and so do other sides of an
// uncompressed format when the device samples any size fully (wrapping and
// mip maps included); otherwise they go up twice, stretched to the next
// powers of two (the texture ID) and padded to them (a second ID). Textures read on the loading thread are queued and
// uploaded by the main thread (UploadQueuedTextures).

#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Graphics/Texture.h"

namespace Mirel
{

struct ColorRGBAf;

class Texture2D : public Texture, public ImageLoadTarget
{
    MIREL_DECLARE_OBJECT(Texture2D, Texture, kTexture2DClassID)
    MIREL_DECLARE_TRANSFER()

public:
    Texture2D(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Texture2D() override;

    // Installs the upload conversions into the device layer.

    // Uploads, except when (mode 0 or 4) there is no pixel memory, or after a
    // threaded load (mode bit 2) when the loading thread's queue already did.
    void AwakeObject(int mode) override;
    // On the loading thread: queue for the main thread's upload.
    void AwakeOnLoadingThread() override;
    void Reset() override;
    int GetMemoryFootprint() const override { return 128; }

    int GetDimension() const override { return m_Data.m_TextureDimension; }
    bool ExtractImage(const ImageReference& view, int imageIndex) override;
    // Copies the best-matching level of a compressed image block for block
    // into destination (blocks of viewWidth x viewHeight pixels, the rest
    // zeroed). Without pixel memory: reported, false.
    bool ExtractCompressedImage(uint8_t* destination, int viewWidth, int viewHeight, int imageIndex);
    int GetUnscaledTextureID() const override { return m_SecondUploaded ? m_SecondTexID : m_TexID; }
    int GetDataWidth() const override { return m_Data.m_Width; }
    int GetDataHeight() const override { return m_Data.m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_Data.m_MipMap; }
    void ApplySettings() override;
    void ReloadToGfxDevice() override;

    // ImageLoadTarget.
    int GetTextureFormat() const override { return m_Data.m_TextureFormat; }
    // Checks the size (0 to 10000 a side) and format, frees the pixels and
    // device textures, then allocates imageCount images (flags bit 0: with
    // mip maps). False, with a report, for a size or format refused.
    bool InitTexture(int width, int height, int format, int flags, int imageCount) override;
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) override;
    // Rebuilds the mip levels, then uploads.
    void UpdateImageData() override;

    void UpdateImageDataDontTouchMipmap() { UploadTexture(false); }
    // True when there is pixel memory; otherwise says why there is none.
    bool CheckHasPixelData() const;
    // Writes a block of colours into one level of one image (nothing for an
    // empty block or without pixel memory).
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int arraySize, const ColorRGBAf* colours, int level,
                   int image);
    virtual void UploadTexture(bool recreate);
    void RebuildMipMaps();
    // Frees the pixel memory and the device textures.
    void FreeImageData();

    bool HasPixelMemory() const { return !m_Data.m_ImageData.empty(); }
    // The pixel memory: image after image, each GetCompleteImageSize bytes.
    uint8_t* GetRawImageData() { return m_Data.m_ImageData.data(); }
    int GetCompleteImageSize() const { return m_Data.m_CompleteImageSize; }
    int GetImageCount() const { return m_Data.m_ImageCount; }
    int GetDataMipCount() const;
    int GetGLMipCount() const;
    int GetSecondTextureID() const { return m_SecondTexID; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsSecondTextureUploaded() const { return m_SecondUploaded; }
    bool IsReadable() const { return m_Data.m_IsReadable; }
    void SetIsReadable(bool readable) { m_Data.m_IsReadable = readable; }
    // Made unreadable on request: the pixel memory goes after the next upload
    // and is not needed again to restore the device texture.
    void MarkMadeUnreadable() { m_MadeUnreadable = true; }
    void SetAnisoLevel(int level) { m_TextureSettings.m_Aniso = level; }

    // The main thread's half of the loading thread's queue.
    static void UploadQueuedTextures();
    // Queued textures summing to more than this keep the queue locked while
    // they upload.
    static constexpr int64_t kUnlockedUploadBytes = 512 * 1024;

protected:
    // Sets the derived state (device size, texel size, power-of-two flag)
    // from the size; whether the device takes the pixel memory at its own
    // size (DeviceTakesOwnSize).
    bool UpdateSizes();
    // True when the device takes the pixel memory at its own size: both
    // sides powers of two, or an uncompressed format on a device with full
    // non-power-of-two support.
    bool DeviceTakesOwnSize() const;
    void ReportError(const char* message, int line) const;

    SerializedTextureData m_Data;
    int m_SecondTexID;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_SecondUploaded = false;
    bool m_MadeUnreadable = false;
};

} // namespace Mirel
