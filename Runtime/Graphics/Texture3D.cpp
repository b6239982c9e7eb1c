/*
 * Reuses the 2D texture's allocation for a volume and replaces its upload with a single call that
 * sends all slices under one ID, with no stretched or padded copies.
 */
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TextureImageExtraction.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
    {
        ReportLogMessage("Texture has non-power of two size", 0, "Runtime/Graphics/Texture3D", 25, kLogModeError,
                         GetInstanceID(), 0);
        return false;
    }
    if (!Texture2D::InitTexture(width, height, format, flags, depth))
        return false;
    // The base sets the 2D dimension, so this has to follow it.
    m_Data.m_TextureDimension = kDimension3D;
    return true;
}

int Texture3D::GetMipCount() const
{
    // Counts the depth too, where GetGLMipCount passes 1 for it.
    return m_Data.m_MipMap ? CalculateMipMapCount(GetGLWidth(), GetGLHeight(), GetDepth()) : 1;
}

void Texture3D::UploadTexture(bool /*recreate*/)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    device->UploadTexture3D(m_TexID, m_Data.m_ImageData.data(), GetGLWidth(), GetGLHeight(), GetDepth(),
                            m_Data.m_TextureFormat, GetMipCount());
    m_Uploaded = true;
    ApplySettings();
}

} // namespace Mirel
