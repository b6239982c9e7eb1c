#pragma once

// The serialized fields of a 2D texture (and of the cube map and 3D texture
// built on it) in their transfer order, with the check that read data hangs
// together: a size and format the texture takes, a complete-image size that
// matches them, and exactly that many bytes per image. A texture keeps its
// fields in one of these; nothing here touches the device.

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class SerializedTextureData
{
public:
    // The largest side, and the most images (cube faces, 3D slices), a
    // texture takes.
    static constexpr int kMaxSize = 10000;
    static constexpr int kMaxImageCount = 10000;

    int m_Width = 0;
    int m_Height = 0;
    int m_CompleteImageSize = 0; // bytes of one image with its mip chain
    int m_TextureFormat = kTexFormatARGB32;
    bool m_MipMap = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    int m_ImageCount = 0;
    int m_TextureDimension = 0;
    GLTextureSettings m_TextureSettings;
    int m_LightmapFormat = 0;
    // m_CompleteImageSize x m_ImageCount bytes, image after image.
    std::vector<uint8_t> m_ImageData;

    // The bytes one image of this size, format and mip flag takes.
    static int64_t CalculateCompleteImageSize(int width, int height, int format, bool mipMap);

    // True when the fields describe the bytes held. Otherwise the reason (in
    // words for the texture's report), and the image is emptied: no size, no
    // images, no bytes; settings and flags stay.
    bool CheckImageData(std::string& reason);

    static const char* GetTypeString() { return "Texture2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace TextureDataFlags
{
// Fields the editor does not show.
constexpr int kHidden = 0x10;
} // namespace TextureDataFlags

template <class TransferFunction>
void SerializedTextureData::Transfer(TransferFunction& transfer)
{
    using namespace TextureDataFlags;
    transfer.SetVersion(1);
    transfer.Transfer(m_Width, "m_Width", kHidden);
    transfer.Transfer(m_Height, "m_Height", kHidden);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kHidden);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kMarkedFieldFlag);
    transfer.Transfer(m_MipMap, "m_MipMap", kHidden);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kHidden);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kHidden);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMarkedFieldFlag);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.TransferTypelessData(m_ImageData, "image data", kMarkedFieldFlag);
}

} // namespace Mirel
