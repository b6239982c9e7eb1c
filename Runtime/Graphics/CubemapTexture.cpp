/*
 * Creates and uploads cube textures on top of Texture2D. InitTexture accepts only square,
 * power-of-two sizes and asks the base class for six images; UploadTexture later hands all of them
 * to the device in one call. The upload needs the pixel memory to be present still.
 */
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureImageExtraction.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

namespace
{
const char* const kCubemapSource = "Runtime/Graphics/CubemapTexture";
}

bool Cubemap::InitTexture(int width, int height, int format, int flags, int /*imageCount: always six faces*/)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ReportLogMessage("Texture has non-power of two size", 0, kCubemapSource, 24, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (width != height)
    {
        ReportLogMessage("Cubemap faces must be square", 0, kCubemapSource, 29, kLogModeError, GetInstanceID(), 0);
        return false;
    }
    if (!Texture2D::InitTexture(width, width, format, flags, 6))
        return false;
    // A failed base call returns before this, so the dimension changes only for a texture that was
    // set up.
    m_Data.m_TextureDimension = kDimensionCube;
    return true;
}

void Cubemap::UploadTexture(bool recreate)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (!GetGraphicsCaps().hasCubemaps || device == nullptr)
        return;
    if (!HasPixelMemory())
    {
        ReportError("No Texture memory available to upload", 474);
        return;
    }
    if (GetGLWidth() != GetGLHeight() || m_Data.m_ImageCount != 6)
        ReportLogMessage("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", 0, kCubemapSource, 44, kLogModeError,
                         GetInstanceID(), 0);
    // While m_Uploaded is false the device is asked to recreate the texture even if the caller
    // passed false.
    device->UploadTextureCube(m_TexID, m_Data.m_ImageData.data(), m_Data.m_CompleteImageSize, GetGLWidth(),
                              m_Data.m_TextureFormat, GetGLMipCount(), recreate || !m_Uploaded);
    // Each upload overrides whatever wrap mode was chosen before.
    m_TextureSettings.m_WrapMode = 1;
    m_Uploaded = true;
    ApplySettings();
}

} // namespace Mirel
