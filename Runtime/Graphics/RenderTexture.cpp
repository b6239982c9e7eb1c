/*
 * Manages textures that can be drawn into, from their settings through the device surfaces to the
 * current render target. AwakeObject normalises the loaded fields, Create validates them and makes
 * the surfaces, and Release gives the surfaces up again. SetActive calls Create on demand, then
 * passes the surfaces to SetActiveSurfaces, which switches the device and records the active
 * texture. The list of render textures and the active one live in the shared gTexturesState, so
 * Release and the destructor must clear their entries there. Most setters are refused while
 * surfaces exist, because the surfaces were made from the old values.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/TextureImageExtraction.h"
#include "Runtime/Graphics/TexturesState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace Mirel
{

namespace
{

const char* const kRenderTextureSource = "Runtime/Graphics/RenderTexture";

// Uses TryGet because the shared state may not exist, in which case there is no list to leave. A
// texture that is not listed is no error.
void Unlink(RenderTexture* texture)
{
    TexturesState* state = gTexturesState.TryGet();
    if (state == nullptr)
        return;
    std::vector<RenderTexture*>& all = state->renderTextures;
    all.erase(std::remove(all.begin(), all.end(), texture), all.end());
}

// The nearer power of two; a tie goes up.
int NearestPowerOfTwo(int value)
{
    // For 300 the candidates are 512 and 256; 44 is less than 212, so 256 wins. For 384 both
    // distances are 128 and the result is 512.
    const int upper = NextPowerOfTwo(value);
    const int lower = upper / 2;
    return value - lower < upper - value ? lower : upper;
}

} // namespace

bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// Reserves a second texture ID up front, so that Create can expose the depth buffer as its own
// texture beside the colour one.
RenderTexture::RenderTexture(BaseAllocator* allocator, ObjectCreationMode mode)
    : Texture(allocator, mode)
    , m_Width(256)
    , m_Height(256)
    , m_ColorFormat(kRTFormatARGB32)
    , m_DepthFormat(2)
    , m_IsPowerOfTwo(false)
    , m_IsCubemap(false)
    , m_MipMap(false)
    , m_SecondTexID(CreateTextureIDForTexture())
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

RenderTexture::~RenderTexture()
{
    // Release also clears the active render texture if it is this one, so the shared state keeps
    // no pointer to a destroyed object.
    Release();
    Unlink(this);
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

void RenderTexture::AwakeObject(int mode)
{
    Texture::AwakeObject(mode);
    // Zero and negative sizes become 1 here, before the rounding below.
    if (m_Width < 2)
        m_Width = 1;
    if (m_Height < 2)
        m_Height = 1;
    if (m_IsPowerOfTwo)
    {
        m_Width = NearestPowerOfTwo(m_Width);
        m_Height = NearestPowerOfTwo(m_Height);
    }
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square. Copying the width after the rounding keeps the height a power of two
    // as well.
    if (m_IsCubemap)
        m_Height = m_Width;
    // Repeat wrapping is kept just for power-of-two textures, and the depth formats below are
    // clamped whatever their size.
    if (!m_IsPowerOfTwo && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Leaving the list before joining it keeps a texture that awakes twice from being listed
    // twice.
    Unlink(this);
    gTexturesState->renderTextures.push_back(this);
    UpdateTexelSize();
}

void RenderTexture::ApplySettings()
{
    // Anisotropy is switched off whenever depth can be sampled, and since both IDs share one
    // settings struct, the colour texture loses it too.
    if (IsDepthRTFormat(m_ColorFormat) || m_HasDepthTexture)
        m_TextureSettings.m_Aniso = 0;
    ApplySettingsTo(m_TexID);
    if (m_HasDepthTexture)
        ApplySettingsTo(m_SecondTexID);
    NotifyMipBiasChanged();
}

// Returns true when the change was refused, so a setter must return at once and leave its field
// alone.
bool RenderTexture::RefuseWhileCreated(const char* message, int line)
{
    if (!IsCreated())
        return false;
    ReportLogMessage(message, 0, kRenderTextureSource, line, kLogModeError, GetInstanceID(), 0);
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!", 440))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhileCreated("Resizing of render texture that is loaded not supported!", 450))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (RefuseWhileCreated("Setting depth of render texture that is loaded not supported!", 458))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefuseWhileCreated("Changing format of render texture that is loaded not supported!", 471))
        return;
    // The default code is resolved here and never stored, because Create indexes the capability
    // table with the stored format. Without a device it falls back to ARGB32.
    if (format == kRTFormatDefault)
    {
        GfxDevice* device = GetGfxDevicePtr();
        format = device ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    }
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetIsCubemap(bool cubemap)
{
    if (RefuseWhileCreated("Setting cubemap mode of render texture that is loaded not supported!", 380))
        return;
    m_IsCubemap = cubemap;
}

void RenderTexture::SetIsPowerOfTwo(bool powerOfTwo)
{
    if (m_IsPowerOfTwo == powerOfTwo)
        return;
    m_IsPowerOfTwo = powerOfTwo;
    // Surfaces depend on this flag, so existing ones are rebuilt. Create tests the sizes against
    // the new flag but does not round them; AwakeObject does that.
    if (IsCreated())
    {
        Release();
        Create();
    }
}

// The UV scale is 1 because the image fills the whole texture. A width of 256 gives a texel size
// of 1/256; with a zero side the previous texel size stays, which avoids dividing by zero.
// Environments using the texture are then told.
void RenderTexture::UpdateTexelSize()
{
    m_UVScaleX = 1.0f;
    m_UVScaleY = 1.0f;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    NotifyUVScaleChanged();
}

void RenderTexture::DestroySurfaces()
{
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr)
        return;
    // Without a device the pointers are simply dropped. Clearing them makes IsCreated false, which
    // opens the setters again.
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->DestroyRenderSurface(m_ColorSurface, m_ColorBytes);
        device->DestroyRenderSurface(m_DepthSurface, m_DepthBytes);
    }
    m_ColorSurface = nullptr;
    m_DepthSurface = nullptr;
    m_ColorBytes = 0;
    m_DepthBytes = 0;
    m_HasDepthTexture = false;
}

// Old surfaces go first, so a call that fails in a later check leaves the texture without
// surfaces. The checks run from size to format, and nothing is made on the device until they have
// passed.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    DestroySurfaces();
    const int id = GetInstanceID();
    if (m_IsPowerOfTwo && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)))
    {
        ReportLogMessage("RenderTexture.Create failed: width or height is not a power of two", 0, kRenderTextureSource,
                         151, kLogModeError, id, 0);
        return false;
    }
    if (m_Width <= 0 || m_Height <= 0)
    {
        ReportLogMessage("RenderTexture.Create failed: width & height must be larger than 0", 0, kRenderTextureSource,
                         157, kLogModeError, id, 0);
        return false;
    }
    if (m_IsCubemap && !(m_IsPowerOfTwo && m_Width == m_Height))
    {
        ReportLogMessage("RenderTexture.Create failed: cube maps must be power of two and width must match height", 0,
                         kRenderTextureSource, 163, kLogModeError, id, 0);
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int maxSize = caps.maxRenderTextureSize;
    if (m_Width > maxSize || m_Height > maxSize)
    {
        if (!m_IsPowerOfTwo)
        {
            ReportLogMessage("RenderTexture.Create failed: requested size is too large.", 0, kRenderTextureSource, 187,
                             kLogModeError, id, 0);
            return false;
        }
        // The loop below never takes a side under 4, so with a limit of 3 or less it would not
        // end.
        if (maxSize <= 3)
        {
            ReportLogMessage("RenderTexture.Create failed: maxRenderTextureSize is too small", 0, kRenderTextureSource,
                             173, kLogModeError, id, 0);
            return false;
        }
        // Both sides are halved together to keep the proportions: 4096 x 1024 with a limit of 2048
        // becomes 2048 x 512. The floor of 4 can change them, as 8192 x 8 becomes 2048 x 4. The
        // smaller size replaces the stored one.
        while (m_Width > maxSize || m_Height > maxSize)
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    // The range test must come first, since the format is used as an index into the capability
    // array.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRenderTextureFormatFlagCount ||
        !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ReportLogMessage("RenderTexture.Create failed: format unsupported.", 0, kRenderTextureSource, 194,
                         kLogModeError, id, 0);
        return false;
    }

    int colorTexture = m_TexID;
    int depthTexture = 0;
    m_HasDepthTexture = false;
    if (IsDepthRTFormat(m_ColorFormat) && caps.hasDepthRenderTextures)
    {
        // A depth format puts the depth surface on the main ID, so sampling this texture reads
        // depth. The colour surface gets texture ID 0.
        colorTexture = 0;
        depthTexture = m_TexID;
    }
    else if (!m_IsCubemap && m_DepthFormat != 0 && caps.hasDepthRenderTextures && !caps.forbidsDepthRenderTextures)
    {
        // An ordinary colour texture keeps its main ID for colour and exposes depth under the
        // second ID. Cube maps and textures with depth format 0 do not get this.
        depthTexture = m_SecondTexID;
        m_HasDepthTexture = true;
    }

    GfxDevice& device = GetGfxDevice();
    m_ColorSurface = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, m_ColorFormat, m_IsPowerOfTwo,
                                                     m_IsCubemap, m_MipMap, m_ColorBytes);
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, m_DepthFormat, m_IsPowerOfTwo, m_DepthBytes);
    // One surface is enough to count as created, matching IsCreated.
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr)
    {
        m_HasDepthTexture = false;
        ReportLogMessage("RenderTexture.Create failed", 0, kRenderTextureSource, 233, kLogModeError, id, 0);
        return false;
    }
    // Settings come after the surfaces because ApplyFilterTo skips IDs the device does not have
    // yet. The texel size is redone since the halving above may have changed the size.
    ApplySettings();
    UpdateTexelSize();
    return true;
}

void RenderTexture::Release()
{
    TexturesState* state = gTexturesState.TryGet();
    if (state && state->activeRenderTexture == this)
    {
        ReportLogMessage("Releasing render texture that is set to be RenderTexture.active!", 0, kRenderTextureSource,
                         281, kLogModeError, GetInstanceID(), 0);
        state->activeRenderTexture = nullptr;
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // The screen is made the target first, because Release reports an error for a texture that is
    // still active.
    SetActive(nullptr, -1, 0);
    // Release may not change the list, but a copy keeps the walk safe.
    const std::vector<RenderTexture*> all = gTexturesState->renderTextures;
    for (RenderTexture* texture : all)
        texture->Release();
}

bool RenderTexture::SetActive(RenderTexture* texture, int cubeFace, int flags)
{
    if (texture && IsEnabled() && !texture->IsCreated())
        texture->Create();
    // A texture whose creation failed is replaced by the screen.
    if (texture && !texture->IsCreated())
        texture = nullptr;
    if (texture == nullptr)
        return SetActiveSurfaces(nullptr, nullptr, nullptr, 0, 0, cubeFace, flags);
    return SetActiveSurfaces(texture->m_ColorSurface, texture->m_DepthSurface, texture, texture->m_Width,
                             texture->m_Height, cubeFace, flags);
}

bool RenderTexture::SetActiveSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, RenderTexture* texture,
                                      int width, int height, int cubeFace, int flags)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return false;
    if (!IsEnabled())
        color = depth = nullptr;
    // The previous surfaces must be read before SetRenderTargets replaces them. If both are the
    // same, the function returns false and skips the hook, the viewport and the active texture,
    // although the cube face has been passed on.
    RenderSurfaceGLES* const previousColor = device->GetActiveRenderColorSurface();
    RenderSurfaceGLES* const previousDepth = device->GetActiveRenderDepthSurface();
    device->SetRenderTargets(color, depth, cubeFace);
    if (color == previousColor && depth == previousDepth)
        return false;
    gTexturesState->activeRenderTexture = texture;
    const bool setViewport = (flags & 1) == 0;
    // The second argument is true when the screen becomes the target and the viewport may change.
    // For a texture the viewport is set directly below.
    if (gGraphicsSeams.folderHooks.renderTargetChanged)
        gGraphicsSeams.folderHooks.renderTargetChanged(texture != nullptr, setViewport && texture == nullptr);
    if (setViewport && texture != nullptr)
        device->SetViewport(0, 0, width, height);
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    return gTexturesState->activeRenderTexture;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsEnabled())
        return;
    if (m_ColorSurface == nullptr)
    {
        // A texture with depth but no colour surface has nothing to receive pixels, so it is left
        // alone; one without surfaces is created first.
        if (m_DepthSurface != nullptr)
            return;
        Create();
        if (m_ColorSurface == nullptr)
            return;
    }
    // A negative origin is clipped by shrinking the rectangle: x -10 with width 100 becomes x 0
    // with width 90. The size is then limited to this texture, and an empty rest copies nothing.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width, height);
    ++device.GetFrameStats().renderTextureGrabs;
}

// The order of these calls is the serialized layout. Align follows the three bools so that the
// settings start on an aligned position.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_IsPowerOfTwo, "m_IsPowerOfTwo", 16);
    transfer.Transfer(m_IsCubemap, "m_IsCubemap");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
MIREL_IMPLEMENT_TRANSFER(RenderTexture)

void SetGlobalTextureProperty(Texture* texture, int propertyID)
{
    // Without a global sheet the call does nothing.
    if (ShaderLab::PropertySheet* sheet = ShaderLab::GetGlobalProperties())
        ShaderLab::SetSheetTexture(*sheet, propertyID, texture);
}

} // namespace Mirel
