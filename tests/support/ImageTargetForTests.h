#pragma once

// A stand-in for a 2D texture that images load into: pixel memory for one
// image with its mip chain, the texture's size and format checks, and counts
// of re-initialisations and hand-overs. A side limit below the texture's
// 10000 keeps fuzzed headers small.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Mirel
{

class ImageTargetForTests : public ImageLoadTarget
{
public:
    explicit ImageTargetForTests(int maxSide = 10000)
        : m_MaxSide(maxSide)
    {
    }

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetTextureFormat() const override { return m_Format; }
    bool HasMipMap() const override { return m_MipMap; }

    bool InitTexture(int width, int height, int format, int flags, int imageCount) override
    {
        ++initCount;
        if (width < 0 || width > m_MaxSide || height < 0 || height > m_MaxSide || !IsValidTextureFormat(format))
            return false;
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_MipMap = (flags & 1) != 0;
        const int size =
            m_MipMap ? CalculateImageSizeWithMipMaps(width, height, format) : CalculateImageSize(width, height, format);
        m_Pixels.assign(size_t(size) * size_t(imageCount) + size_t(GetBytesPerPixel(format)), 0);
        return true;
    }

    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) override
    {
        if (m_Pixels.empty() || IsCompressedTextureFormat(m_Format) || imageIndex != 0)
            return false;
        const int width = std::max(m_Width >> mipLevel, 1);
        const int height = std::max(m_Height >> mipLevel, 1);
        *image = ImageReference(width, height, GetRowBytes(width, m_Format), m_Format,
                                m_Pixels.data() + CalculateMipMapsSize(m_Width, m_Height, m_Format, mipLevel));
        return true;
    }

    void UpdateImageData() override { ++updateCount; }

    // Level 0 of image 0.
    ImageReference Level0()
    {
        ImageReference view;
        GetWriteImageReference(&view, 0, 0);
        return view;
    }
    // Starts as a texture of this size and format, as a script would make it.
    void Reset(int width, int height, int format, bool mipMap)
    {
        InitTexture(width, height, format, mipMap ? 1 : 0, 1);
        initCount = 0;
    }
    const uint8_t* PixelData() const { return m_Pixels.data(); }

    int initCount = 0;
    int updateCount = 0;

private:
    int m_MaxSide;
    int m_Width = 0;
    int m_Height = 0;
    int m_Format = kTexFormatARGB32;
    bool m_MipMap = false;
    std::vector<uint8_t> m_Pixels;
};

} // namespace Mirel
