#pragma once

// A volume texture: a 2D texture whose images are the slices, every side a
// power of two. Only the built-in textures make one, on devices that take
// them.

#include "Runtime/Graphics/Texture2D.h"

namespace Mirel
{

class Texture3D : public Texture2D
{
    MIREL_DECLARE_OBJECT(Texture3D, Texture2D, kTexture3DClassID)

public:
    Texture3D(BaseAllocator* allocator, ObjectCreationMode mode)
        : Texture2D(allocator, mode)
    {
    }

    int GetDimension() const override { return kDimension3D; }
    // The image count is the depth.
    bool InitTexture(int width, int height, int format, int flags, int depth) override;
    void UploadTexture(bool recreate) override;
    int GetDepth() const { return m_Data.m_ImageCount; }
    int GetMipCount() const;
};

} // namespace Mirel
