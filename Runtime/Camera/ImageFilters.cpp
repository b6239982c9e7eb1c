/*
 * Keeps a camera's filter callbacks sorted by order key and passes the rendered picture through
 * them, using textures borrowed from the RenderBufferManager pool. Prepare has to run before the
 * camera renders, since it borrows the source texture. DoImageFilters then walks the chain and
 * returns the textures, while ReleaseSourceTexture covers a render that was cut short and the
 * destructor. Blit is the drawing step that filters can share, and BlitCopy is Blit with a cached
 * copy material.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// Draws the unit square, which fills the target only under the LoadOrtho01 projection that Blit
// sets up. Flipping swaps the v coordinate of the lower and upper edge and leaves the positions
// alone.
void DrawBlitQuad(bool flip)
{
    GfxDevice& device = GetGfxDevice();
    const float bottom = flip ? 1.0f : 0.0f;
    const float top = flip ? 0.0f : 1.0f;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, bottom);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, top);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, top);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, bottom);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

bool Contains(const std::vector<ImageFilter>& filters, const ImageFilter& filter)
{
    return std::find(filters.begin(), filters.end(), filter) != filters.end();
}

} // namespace

ImageFilters* GetCameraImageFilters(const Component& component)
{
    Camera* camera = component.QueryComponent<Camera>();
    return camera ? &camera->GetImageFilters() : nullptr;
}

bool CanUseImageFilters()
{
    // The filter textures take the camera's pixel size, which is rarely a power of two, so support
    // for such sizes is required.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotSupport != 0;
}

RenderTexture* GetTemporaryScreenTexture(bool withDepth)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (!pool)
        return nullptr;
    return pool->GetTempBuffer(-1, -1, withDepth ? 2 : 0, 0, false, false);
}

ImageFilters::~ImageFilters()
{
    ReleaseSourceTexture();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    // An entry without an order function counts as key 0. Keys are asked for again on each
    // insertion, but entries already in the list are not sorted anew if their answer changes.
    const int key = filter.order ? filter.order(filter.object) : 0;
    size_t at = m_Filters.size();
    // Walks from the back past larger keys. Adding key 5 to 0, 5, 5, 9 steps over the 9, stops at
    // the second 5 and inserts at index 3.
    while (at > 0)
    {
        const ImageFilter& previous = m_Filters[at - 1];
        if ((previous.order ? previous.order(previous.object) : 0) <= key)
            break;
        --at;
    }
    m_Filters.insert(m_Filters.begin() + std::ptrdiff_t(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    m_Filters.erase(std::remove(m_Filters.begin(), m_Filters.end(), filter), m_Filters.end());
}

void ImageFilters::Prepare()
{
    if (m_Filters.empty())
        return;
    if (CanUseImageFilters())
    {
        // A texture left over from a render that stopped half way goes back
        // first, so that the pool does not lose it.
        ReleaseSourceTexture();
        m_SourceTexture = GetTemporaryScreenTexture(true);
        return;
    }
    // The flag lives in the rendering state, so the error is logged once and not for every frame
    // or camera.
    if (!gRenderingState->imageFiltersRefused)
    {
        gRenderingState->imageFiltersRefused = true;
        ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
    }
}

void ImageFilters::ReleaseSourceTexture()
{
    if (m_SourceTexture)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(m_SourceTexture);
    // Cleared even when there is no pool, so a second call has nothing to release.
    m_SourceTexture = nullptr;
}

void ImageFilters::DoImageFilters(RenderTexture* finalTarget)
{
    if (!CanUseImageFilters())
        return;
    RenderTexture* const cameraTexture = m_SourceTexture;
    RenderTexture* src = cameraTexture;
    RenderTexture* spare = nullptr;
    RenderTexture* taken = nullptr; // the one extra texture of the chain
    // A filter's callback may disable or destroy filters (itself too): the
    // walk goes over a copy and skips entries that left the live list, and
    // the last entry is the last one still in it.
    const std::vector<ImageFilter> chain = m_Filters;
    bool wroteFinal = chain.empty();
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& filter = chain[i];
        if (!Contains(m_Filters, filter))
            continue;
        // Worked out anew for each filter, because an earlier callback may have removed later
        // entries.
        bool last = true;
        for (size_t j = i + 1; j < chain.size() && last; ++j)
            last = !Contains(m_Filters, chain[j]);
        RenderTexture* destination = finalTarget;
        // The extra texture is borrowed only when a second filter needs it. With filters A, B and
        // C, A goes from the camera texture to the extra one, B goes back into the camera texture,
        // and C reads that and writes the final target.
        if (!last)
        {
            if (spare == nullptr)
                spare = taken = GetTemporaryScreenTexture(false);
            destination = spare;
        }
        filter.render(filter.object, src, destination);
        wroteFinal = last;
        // The texture just read is free now and becomes the next destination, so no filter in the
        // chain reads and writes the same temporary texture.
        spare = src;
        src = destination;
        if (last)
            break;
    }
    // Every filter after the one that wrote last went away: its picture still
    // has to reach the target.
    if (!wroteFinal && src != finalTarget)
        BlitCopy(src, finalTarget);
    // Released through cameraTexture and taken, because src and spare have swapped roles along the
    // way and no longer tell which texture is which.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        if (cameraTexture)
            pool->ReleaseTempBuffer(cameraTexture);
        if (taken)
            pool->ReleaseTempBuffer(taken);
    }
    // The texture went back above; a pointer kept here would make ReleaseSourceTexture return it
    // twice.
    m_SourceTexture = nullptr;
}

void ImageFilters::Blit(RenderTexture* source, RenderTexture* destination, Material* material, int pass)
{
    if (!material)
        return;
    // The destination is still the active render texture when Blit returns; a caller that needs
    // the former one has to restore it.
    RenderTexture::SetActive(destination);
    bool flip = false;
    if (source)
    {
        const int mainTex = GetPropertyID("_MainTex");
        if (material->HasProperty(mainTex))
            material->SetTexture(mainTex, source);
        // A negative texel height marks a source stored upside down, which the quad's texture
        // coordinates compensate.
        flip = source->GetTexelSizeY() < 0.0f;
    }
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    LoadOrtho01(-1.0f, 100.0f, false);
    const int passCount = material->GetPassCount();
    // With two passes, 0 and 1 draw one pass each, -1 draws both in order, and 2 or -2 logs an
    // error and draws nothing. The matrices are restored in each case.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            material->SetPass(i);
            DrawBlitQuad(flip);
        }
    }
    else if (pass < 0 || pass >= passCount)
        ErrorString("Invalid pass number for Graphics.Blit");
    else
    {
        material->SetPass(pass);
        DrawBlitQuad(flip);
    }
    RestoreDeviceMatrices(saved);
}

Material* ImageFilters::GetBlitCopyMaterial()
{
    if (Material* material = gRenderingState->blitCopyMaterial)
        return material;
    Shader* shader = GetBuiltinResourceTable().GetResource<Shader>("Internal-BlitCopy.shader");
    // A missing shader is not remembered, so the next call looks it up again.
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSaveFlags);
    gRenderingState->blitCopyMaterial = PPtr<Material>(material);
    return material;
}

void ImageFilters::BlitCopy(RenderTexture* source, RenderTexture* destination)
{
    // Without the copy material Blit returns at once and the destination stays untouched.
    Blit(source, destination, GetBlitCopyMaterial(), -1);
}

} // namespace Mirel
