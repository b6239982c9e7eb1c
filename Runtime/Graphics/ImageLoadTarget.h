#pragma once

// What an image file loads into: the texture's current size, format and mip
// flag, its re-initialisation, a writable view of its pixels and the
// hand-over of changed pixels. A 2D texture implements it; the loaders know
// nothing else of textures.

namespace Mirel
{

class ImageReference;

class ImageLoadTarget
{
public:
    virtual ~ImageLoadTarget() = default;

    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetTextureFormat() const = 0;
    virtual bool HasMipMap() const = 0;
    // Frees the pixels and makes room for imageCount images of the size and
    // format (flags bit 0: with mip maps). False, with the old pixels kept,
    // for a size or format the texture refuses.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount) = 0;
    // A view of one level of one image; false without pixel memory or for a
    // compressed format.
    virtual bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) = 0;
    // The pixels changed: rebuild the mip levels and upload.
    virtual void UpdateImageData() = 0;
};

} // namespace Mirel
