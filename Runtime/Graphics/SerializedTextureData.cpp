/*
 * Computes image sizes and checks that loaded texture fields agree with the bytes that came with
 * them.
 */
#include "Runtime/Graphics/SerializedTextureData.h"

namespace Mirel
{

int64_t SerializedTextureData::CalculateCompleteImageSize(int width, int height, int format, bool mipMap)
{
    return mipMap ? CalculateImageSizeWithMipMaps(width, height, format) : CalculateImageSize(width, height, format);
}

// The tests form a chain, so the first failure gives the reason and later ones rely on earlier
// ones: the size is computed from sides and a format already found valid. With 64 bytes per image
// and 6 images, exactly 384 bytes must be held; the product is taken in 64 bits to avoid overflow.
bool SerializedTextureData::CheckImageData(std::string& reason)
{
    reason.clear();
    if (m_Width < 0 || m_Width > kMaxSize || m_Height < 0 || m_Height > kMaxSize)
        reason = "the width or height is out of range";
    else if (!IsValidTextureFormat(m_TextureFormat))
        reason = "the texture format is invalid";
    else if (m_ImageCount < 0 || m_ImageCount > kMaxImageCount)
        reason = "the image count is out of range";
    else if (m_CompleteImageSize != CalculateCompleteImageSize(m_Width, m_Height, m_TextureFormat, m_MipMap))
        reason = "the image size does not match the width, height and format";
    else if (int64_t(m_ImageData.size()) != int64_t(m_CompleteImageSize) * m_ImageCount)
        reason = "the image data holds " + std::to_string(m_ImageData.size()) + " bytes where " +
                 std::to_string(int64_t(m_CompleteImageSize) * m_ImageCount) + " were expected";
    if (reason.empty())
        return true;
    m_Width = 0;
    m_Height = 0;
    m_CompleteImageSize = 0;
    m_ImageCount = 0;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(m_ImageData);
    return false;
}

} // namespace Mirel
