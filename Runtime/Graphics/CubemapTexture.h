#pragma once

// A cube map: a 2D texture whose six images are the faces, square and with
// sides that are powers of two.

#include "Runtime/Graphics/Texture2D.h"

namespace Mirel
{

class Cubemap : public Texture2D
{
    MIREL_DECLARE_OBJECT(Cubemap, Texture2D, kCubemapClassID)

public:
    Cubemap(BaseAllocator* allocator, ObjectCreationMode mode)
        : Texture2D(allocator, mode)
    {
    }

    int GetDimension() const override { return kDimensionCube; }
    // Six faces whatever imageCount says.
    bool InitTexture(int width, int height, int format, int flags, int imageCount) override;
    // Nothing on a device without cube maps.
    void UploadTexture(bool recreate) override;
};

} // namespace Mirel
