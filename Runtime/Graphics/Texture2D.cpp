/*
 * Keeps a texture's pixels in one buffer and sends them to the device under one or two texture
 * IDs. Pixels arrive through InitTexture followed by writes into the levels, or through Transfer
 * when the object is read. Both ways end in UploadTexture, which is reached from UpdateImageData,
 * AwakeObject, the upload queue or ReloadToGfxDevice. m_Uploaded and m_SecondUploaded record which
 * IDs hold something on the device, and the code that deletes or recreates device textures goes by
 * them. The upload queue is shared between threads through gTexturesState, with uploadLock held
 * for every access to it.
 */
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureImageExtraction.h"
#include "Runtime/Graphics/TexturesState.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Mirel
{

namespace
{

const char* const kTexture2DSource = "Runtime/Graphics/Texture2D";

} // namespace

Texture2D::Texture2D(BaseAllocator* allocator, ObjectCreationMode mode)
    : Texture(allocator, mode)
    , m_SecondTexID(CreateTextureIDForTexture())
{
}

Texture2D::~Texture2D()
{
    // A texture destroyed before the main thread took it from the queue
    // must not be uploaded through a dangling pointer.
    if (TexturesState* state = gTexturesState.TryGet())
    {
        // The lock keeps a push from the loading thread out while entries are moved. It ends with
        // this block, so FreeImageData runs without it.
        MutexLock lock(state->uploadLock);
        std::vector<Texture2D*>& queue = state->uploadQueue;
        // Takes out every entry for this texture, so one that was queued twice leaves none behind.
        queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
    }
    FreeImageData();
}

void Texture2D::ReportError(const char* message, int line) const
{
    // The line number is whatever the caller passes. The literals at the calls are fixed values
    // and do not follow edits to this file.
    ReportLogMessage(message, 0, kTexture2DSource, line, kLogModeError, GetInstanceID(), 0);
}

void Texture2D::Reset()
{
    // The base clears only the lightmap format, so the sampler settings need their own reset.
    Texture::Reset();
    m_TextureSettings.Reset();
}

bool Texture2D::UpdateSizes()
{
    // A side of 0 counts as a power of two.
    m_PowerOfTwo = (m_Data.m_Width == 0 || IsPowerOfTwo(m_Data.m_Width)) &&
                   (m_Data.m_Height == 0 || IsPowerOfTwo(m_Data.m_Height));
    // Other sizes keep their own sides where the device takes them.
    const bool ownSize = DeviceTakesOwnSize();
    // Example: 100 x 50 on a device that takes it stays 100 x 50, with texels of 0.01 x 0.02.
    // Otherwise it becomes 128 x 64, with texels of 1/128 x 1/64. m_PowerOfTwo has to be set
    // before this, because DeviceTakesOwnSize reads it.
    const bool anySize = !m_PowerOfTwo && ownSize;
    m_GLWidth = anySize ? m_Data.m_Width : NextPowerOfTwo(m_Data.m_Width);
    m_GLHeight = anySize ? m_Data.m_Height : NextPowerOfTwo(m_Data.m_Height);
    m_TexelSizeX = 1.0f / float(m_GLWidth);
    m_TexelSizeY = 1.0f / float(m_GLHeight);
    return ownSize;
}

bool Texture2D::DeviceTakesOwnSize() const
{
    // Comes before the format test, so a compressed 64 x 64 texture also goes up as it is. The
    // flag is only as fresh as the last UpdateSizes.
    if (m_PowerOfTwo)
        return true;
    // Block formats keep the copies: their blocks and decoders are sized for
    // powers of two on some devices.
    return GetGraphicsCaps().npotSupport >= 2 && !IsCompressedTextureFormat(m_Data.m_TextureFormat);
}

int Texture2D::GetDataMipCount() const
{
    // Counts from the stored sides, while GetGLMipCount counts from the device sides. The two can
    // differ once the device size is rounded up, so SetPixels checks a level against both.
    return m_Data.m_MipMap ? CalculateMipMapCount(m_Data.m_Width, m_Data.m_Height, 1) : 1;
}

int Texture2D::GetGLMipCount() const
{
    return m_Data.m_MipMap ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    if (width < 0 || width > SerializedTextureData::kMaxSize || height < 0 || height > SerializedTextureData::kMaxSize)
    {
        ReportError("Texture has out of range widht / height", 340);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ReportError("TextureFormat is invalid!", 346);
        return false;
    }
    if (imageCount < 0 || imageCount > SerializedTextureData::kMaxImageCount)
        return false;
    // The refusals above leave the old pixels and device textures untouched. From here on they are
    // gone, even if the size check below still fails.
    FreeImageData();
    m_Data.m_TextureDimension = kDimension2D;
    m_Data.m_Width = width;
    m_Data.m_Height = height;
    m_Data.m_TextureFormat = format;
    m_Data.m_MipMap = (flags & 1) != 0;
    m_Data.m_ImageCount = imageCount;
    const int64_t size = SerializedTextureData::CalculateCompleteImageSize(width, height, format, m_Data.m_MipMap);
    const int64_t total = size * int64_t(imageCount);
    // The products are 64-bit so that they can exceed an int: 10000 x 10000 at 4 bytes a pixel is
    // 400,000,000 bytes, and six such images come to 2,400,000,000, beyond INT_MAX. The single
    // size is tested as well, since an image count of 0 makes the total 0.
    if (size >= INT_MAX || total >= INT_MAX)
    {
        m_Data.m_CompleteImageSize = 0;
        m_Data.m_ImageCount = 0;
        return false;
    }
    m_Data.m_CompleteImageSize = int(size);
    // One spare pixel beyond the images: the converter may write one pixel
    // past the last row of a view.
    m_Data.m_ImageData.assign(size_t(total) + size_t(GetBytesPerPixel(format)), 0);
    UpdateSizes();
    return true;
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel)
{
    const int format = m_Data.m_TextureFormat;
    if (!HasPixelMemory() || IsCompressedTextureFormat(format) || imageIndex < 0 || imageIndex >= m_Data.m_ImageCount ||
        mipLevel < 0 || mipLevel >= GetDataMipCount())
        return false;
    // Halving stops at one pixel: level 2 of an 8 x 2 image is 2 x 1, not 2 x 0.
    const int width = std::max(m_Data.m_Width >> mipLevel, 1);
    const int height = std::max(m_Data.m_Height >> mipLevel, 1);
    // Skips the images before this one, then the larger levels of its own chain. Level 2 of a 64 x
    // 32 RGBA32 image is 16 x 8 and starts after 2048 + 512 pixels, 10240 bytes in. The view
    // points into m_ImageData and dangles once that is freed or allocated again.
    uint8_t* level = m_Data.m_ImageData.data() + size_t(m_Data.m_CompleteImageSize) * size_t(imageIndex) +
                     size_t(CalculateMipMapsSize(m_Data.m_Width, m_Data.m_Height, format, mipLevel));
    *image = ImageReference(width, height, GetRowBytes(width, format), format, level);
    return true;
}

bool Texture2D::ExtractImage(const ImageReference& view, int imageIndex)
{
    if (!HasPixelMemory())
    {
        ReportError("Texture is not accessible.", 255);
        return false;
    }
    return ExtractTextureImage(m_Data, view, true, imageIndex);
}

bool Texture2D::ExtractCompressedImage(uint8_t* destination, int viewWidth, int viewHeight, int imageIndex)
{
    if (!HasPixelMemory())
    {
        ReportError("Texture data can not be accessed", 232);
        return false;
    }
    return ExtractCompressedTextureImage(m_Data, destination, viewWidth, viewHeight, imageIndex);
}

bool Texture2D::CheckHasPixelData() const
{
    if (HasPixelMemory())
        return true;
    // A readable texture keeps its pixels after an upload, so having none means it was not filled.
    // An unreadable one may have had them dropped by UploadTexture.
    if (m_Data.m_IsReadable)
    {
        const std::string message = "Texture '" + m_Name + "' has no data";
        ReportLogMessageString(message, 0, kTexture2DSource, 857, kLogModeError, GetInstanceID(), 0);
    }
    else
    {
        const std::string message = "Texture '" + m_Name +
                                    "' is not readable, the texture memory can not be accessed from scripts. You can "
                                    "make the texture readable in the Texture Import Settings.";
        ReportLogMessageString(message, 0, kTexture2DSource, 853, kLogModeError, GetInstanceID(), 0);
    }
    return false;
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int arraySize, const ColorRGBAf* colours,
                          int level, int image)
{
    // The empty block is tested first, so that it returns without the report CheckHasPixelData
    // makes.
    if (blockWidth == 0 || blockHeight == 0 || !CheckHasPixelData())
        return;
    // An image index out of range is reported with the same message as a bad level.
    if (level < 0 || level >= GetGLMipCount() || level >= GetDataMipCount() || image < 0 ||
        image >= m_Data.m_ImageCount)
    {
        ReportError("Invalid mip level", 902);
        return;
    }
    const int format = m_Data.m_TextureFormat;
    const int width = std::max(m_Data.m_Width >> level, 1);
    const int height = std::max(m_Data.m_Height >> level, 1);
    uint8_t* data = m_Data.m_ImageData.data() + size_t(m_Data.m_CompleteImageSize) * size_t(image) +
                    size_t(CalculateMipMapsSize(m_Data.m_Width, m_Data.m_Height, format, level));
    // Changes the pixel memory only; the device keeps the old picture until the next upload.
    SetImagePixelBlock(data, width, height, format, x, y, blockWidth, blockHeight, arraySize, colours);
}

void Texture2D::RebuildMipMaps()
{
    if (!HasPixelMemory() || !m_Data.m_MipMap)
        return;
    const int format = m_Data.m_TextureFormat;
    if (IsCompressedTextureFormat(format))
    {
        ReportError("Rebuilding mipmaps of compressed textures is not supported", 404);
        return;
    }
    if (m_Data.m_Width == 0 || m_Data.m_Height == 0)
        return;
    // Each image has a chain of its own, m_CompleteImageSize bytes after the one before.
    for (int image = 0; image < m_Data.m_ImageCount; ++image)
        CreateMipMaps(m_Data.m_ImageData.data() + size_t(m_Data.m_CompleteImageSize) * size_t(image), m_Data.m_Width,
                      m_Data.m_Height, GetBytesPerPixel(format), format);
}

void Texture2D::UpdateImageData()
{
    // Must come before the upload, which sends the levels and, for an unreadable texture, then
    // drops the pixels they are built from.
    RebuildMipMaps();
    UploadTexture(false);
}

void Texture2D::FreeImageData()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_Data.m_ImageData);
    GfxDevice* device = GetGfxDevicePtr();
    if (m_Uploaded)
    {
        if (device)
            device->DeleteTexture(m_TexID);
        // Cleared even without a device. The ID stays with the object, and the next upload uses it
        // again as a new device texture.
        m_Uploaded = false;
    }
    if (m_SecondUploaded)
    {
        if (device)
            device->DeleteTexture(m_SecondTexID);
        m_SecondUploaded = false;
    }
}

void Texture2D::ApplySettings()
{
    ApplySettingsTo(m_TexID);
    if (m_SecondUploaded)
        ApplySettingsTo(m_SecondTexID);
    // Texture environments hold state that depends on the mip bias, so they are told after the
    // device. UploadTexture calls ApplySettingsTo directly and does not notify them.
    NotifyMipBiasChanged();
}

void Texture2D::UploadTexture(bool recreate)
{
    if (!HasPixelMemory())
    {
        ReportError("No Texture memory available to upload", 474);
        return;
    }
    GfxDevice* device = GetGfxDevicePtr();
    // A texture without pixels (a side of 0) has no level to send.
    if (device == nullptr || m_Data.m_Width == 0 || m_Data.m_Height == 0)
        return;
    // Has to precede the GetDimension call below, which returns this field.
    if (m_Data.m_TextureDimension == 1)
        m_Data.m_TextureDimension = kDimension2D;

    // The device's support is known only once it exists: the sizes are
    // settled again for the upload, and with them whether it takes the
    // texture's own pixels or copies at powers of two.
    const TextureUploadImages images =
        PrepareTextureUploadImages(m_Data, UpdateSizes(),
                                   [this](uint8_t* destination, int viewWidth, int viewHeight, int image)
                                   { return ExtractCompressedImage(destination, viewWidth, viewHeight, image); });
    const int dimension = GetDimension();
    // Depends on the device sides that UpdateSizes has just settled, so it cannot be read any
    // earlier.
    const int mipCount = GetGLMipCount();
    if (images.ownPixels)
    {
        // One upload at the texture's own size; a padded copy left from an
        // upload before (on a device without the support) goes.
        if (m_SecondUploaded)
        {
            device->DeleteTexture(m_SecondTexID);
            m_SecondUploaded = false;
        }
        // A first upload asks for creation whatever the caller passed, because the ID holds
        // nothing on the device yet.
        device->UploadTexture2D(m_TexID, dimension, m_Data.m_ImageData.data(), m_Data.m_Width, m_Data.m_Height,
                                m_Data.m_TextureFormat, mipCount, recreate || !m_Uploaded, GetUploadMipSkip(),
                                m_LightmapFormat);
    }
    else
    {
        // For a 100 x 50 texture both copies are 128 x 64. This one is stretched over the whole
        // area; the padded one below keeps the pixels unscaled and is what GetUnscaledTextureID
        // then returns.
        device->UploadTexture2D(m_TexID, dimension, images.scaled.data(), images.width, images.height,
                                images.scaledFormat, mipCount, recreate || !m_Uploaded, GetUploadMipSkip(),
                                m_LightmapFormat);
    }
    m_Uploaded = true;
    ApplySettingsTo(m_TexID);

    if (!images.ownPixels)
    {
        // Worked out before the flag is set on the next line; afterwards a first upload would no
        // longer ask for creation.
        const bool recreateSecond = recreate || !m_SecondUploaded;
        m_SecondUploaded = true;
        device->UploadTexture2D(m_SecondTexID, dimension, images.padded.data(), images.width, images.height,
                                images.paddedFormat, mipCount, recreateSecond, GetUploadMipSkip(), m_LightmapFormat);
        ApplySettingsTo(m_SecondTexID);
    }

    // Stays last, since the device call above may read straight from this buffer.
    if (!m_Data.m_IsReadable)
    {
        std::vector<uint8_t>().swap(m_Data.m_ImageData);
        m_Data.m_CompleteImageSize = 0;
    }
}

void Texture2D::ReloadToGfxDevice()
{
    // Such a texture stays on the device as it was last uploaded, without the new mip skip.
    if (m_MadeUnreadable)
        return;
    if (HasPixelMemory() || m_Data.m_IsReadable)
    {
        GfxDevice* device = GetGfxDevicePtr();
        if (device && m_Uploaded)
            device->DeleteTexture(m_TexID);
        if (device && m_SecondUploaded)
            device->DeleteTexture(m_SecondTexID);
        m_Uploaded = false;
        m_SecondUploaded = false;
        UploadTexture(true);
        return;
    }
    // The pixels were dropped after the upload: read the texture again from
    // its file, which uploads it through its awake.
    const GLTextureSettings settings = m_TextureSettings;
    GetPersistentManager().ReloadFromDisk(this);
    // The read replaced the settings with those from the file. The values in force before are put
    // back and sent over the ones applied during the upload.
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::AwakeObject(int mode)
{
    Texture::AwakeObject(mode);
    if ((mode == 0 || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && !HasPixelMemory())
        return;
    // A texture still waiting in the queue has m_Uploaded false and goes on to upload here.
    if ((mode & 2) != 0 && m_Uploaded)
        return;
    if (!HasPixelMemory())
        return;
    UploadTexture(false);
}

void Texture2D::AwakeOnLoadingThread()
{
    TexturesState& state = *gTexturesState;
    state.uploadLock.Lock();
    state.uploadQueue.push_back(this);
    state.uploadLock.Unlock();
    // Pauses only after the lock is released, so the main thread can take the queue meanwhile.
    Thread::Sleep(0.001);
}

void Texture2D::UploadQueuedTextures()
{
    TexturesState& state = *gTexturesState;
    state.uploadLock.Lock();
    std::vector<Texture2D*> textures;
    // Empties the shared queue in one step under the lock; whatever is pushed after an unlock
    // belongs to the next batch.
    textures.swap(state.uploadQueue);
    int64_t bytes = 0;
    for (Texture2D* texture : textures)
        bytes += texture->GetCompleteImageSize();
    // Small batches let the loading thread queue more meanwhile; large ones
    // hold it back until they are on the device.
    bool locked = true;
    // The limit is 524288 bytes. Two 256 x 256 RGBA32 images without mip maps reach it exactly and
    // still unlock; a third keeps the lock.
    if (bytes <= kUnlockedUploadBytes)
    {
        state.uploadLock.Unlock();
        locked = false;
    }
    // A texture may have been uploaded by its awake and lost its pixels since; skipping it avoids
    // the error UploadTexture would report.
    for (Texture2D* texture : textures)
        if (texture->HasPixelMemory())
            texture->UploadTexture(false);
    if (locked)
        state.uploadLock.Unlock();
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
        FreeImageData();
    // The stored record has its own copies of these two fields. They are filled before the
    // transfer and taken back after it, which lets the same code serve reading and writing.
    m_Data.m_TextureSettings = m_TextureSettings;
    m_Data.m_LightmapFormat = m_LightmapFormat;
    // The spare pixel is not part of the stored image data.
    const size_t spare = HasPixelMemory() ? size_t(GetBytesPerPixel(m_Data.m_TextureFormat)) : 0;
    if constexpr (TransferFunction::IsWriting())
        m_Data.m_ImageData.resize(m_Data.m_ImageData.size() - spare);
    m_Data.Transfer(transfer);
    if constexpr (TransferFunction::IsWriting())
        m_Data.m_ImageData.resize(m_Data.m_ImageData.size() + spare);
    m_TextureSettings = m_Data.m_TextureSettings;
    m_LightmapFormat = m_Data.m_LightmapFormat;
    if constexpr (TransferFunction::IsReading())
    {
        std::string reason;
        // Only data that passes gets the spare pixel InitTexture also allocates. Empty data stays
        // empty, or HasPixelMemory would report pixels that are not there.
        if (!m_Data.CheckImageData(reason))
        {
            const std::string message = "Texture '" + m_Name + "' has unusable image data: " + reason;
            ReportLogMessageString(message, 0, kTexture2DSource, __LINE__, kLogModeError, GetInstanceID(), 0);
        }
        else if (!m_Data.m_ImageData.empty())
            m_Data.m_ImageData.resize(m_Data.m_ImageData.size() + size_t(GetBytesPerPixel(m_Data.m_TextureFormat)));
        // The device and texel sizes are derived from the sides just read.
        UpdateSizes();
    }
}
MIREL_IMPLEMENT_TRANSFER(Texture2D)

} // namespace Mirel
