/*
 * Copies the camera's rendered pixels into pooled textures and publishes them to shaders as global
 * textures. ApplyGrabPass picks a size, takes a texture through RequestTexture, copies into it
 * with Fill and hands it to Publish, which sets the property and its texture matrix. An unnamed
 * grab is copied afresh on each call, while a named one is copied once and reused until the list
 * is cleared. The references live in gRenderingState between calls, and ReleaseGrabTextures gives
 * whatever is still held back to the pool.
 */
#include "Runtime/Shaders/GrabPass.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxLighting.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <utility>
#include <vector>

namespace Mirel
{
namespace ShaderLab
{

namespace
{

RenderTexture* RequestTexture(int width, int height)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    return pool ? pool->GetTempBuffer(width, height, 2, kRTFormatARGB32, false, false) : nullptr;
}

// The reference is resolved through its instance ID first, so a texture that no longer exists is
// skipped.
void ReleaseToPool(PPtr<RenderTexture> texture)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* object = ObjectCast<RenderTexture>(Object::LookupInstanceID(texture.GetInstanceID()));
    if (pool && object)
        pool->ReleaseTempBuffer(object);
}

// The OpenGL ES device reads render textures the right way up, so the grab
// needs no flipped texel size.
void Fill(RenderTexture& texture, Camera& camera)
{
    const RectInt rect = RoundToRectInt(camera.GetTargetPixelRect());
    texture.GrabPixels(rect.x, rect.y, rect.width, rect.height);
}

void Publish(RenderTexture& texture, int propertyID, Camera& camera)
{
    texture.SetFilterMode(kTexFilterBilinear);
    SetGlobalTextureProperty(&texture, propertyID);
    PropertySheet* sheet = GetGlobalProperties();
    TexEnv* texEnv = sheet ? sheet->FindTexEnv(propertyID) : nullptr;
    // Without a TexEnv the texture stays published; only the matrix and texgen are left alone.
    if (texEnv == nullptr)
        return;
    GfxDevice* device = GetGfxDevicePtr();
    const bool flipped = device && (device->IsProjectionFlipped() || device->UsesOpenGLTextureCoords());
    const float s = flipped ? 0.5f : -0.5f;
    // Maps clip space -1..1 to texture space 0..1 after the projection. For clip y = 1 and w = 1,
    // v is 0.5 + 0.5 = 1 when flipped and -0.5 + 0.5 = 0 otherwise.
    Matrix4x4f bias;
    bias.SetIdentity();
    bias.Get(0, 0) = 0.5f;
    bias.Get(0, 3) = 0.5f;
    bias.Get(1, 1) = s;
    bias.Get(1, 3) = 0.5f;
    bias.Get(2, 2) = 0.5f;
    bias.Get(2, 3) = 0.5f;
    Matrix4x4f product;
    MultiplyMatrices4x4(bias, camera.GetProjectionMatrix(), product);
    texEnv->SetMatrix(product);
    texEnv->SetTexGen(kTexGenEyeLinear);
}

} // namespace

void ApplyGrabPass(const Pass& pass)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    int width, height;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        const Rectf rect = camera->GetScreenViewportRect();
        width = int(rect.width + 0.5f);
        height = int(rect.height + 0.5f);
    }

    const int name = pass.GetGrabTextureName();
    RenderTexture* texture = nullptr;
    if (name == -1)
    {
        // Only one unnamed grab is held at a time. The reference is emptied at once, so that a
        // failed request below does not leave it to be released a second time.
        ReleaseToPool(gRenderingState->unnamedGrab);
        gRenderingState->unnamedGrab = PPtr<RenderTexture>();
        texture = RequestTexture(width, height);
        if (texture == nullptr)
            return;
        gRenderingState->unnamedGrab = PPtr<RenderTexture>(texture);
        Fill(*texture, *camera);
    }
    else
    {
        // The walk runs to the end, so the last entry of this name decides. If its texture is gone
        // the result is null, and the entry appended below takes over.
        for (auto& [grabName, grabbed] : gRenderingState->namedGrabs)
            if (grabName == name)
                texture = ObjectCast<RenderTexture>(Object::LookupInstanceID(grabbed.GetInstanceID()));
        if (texture == nullptr)
        {
            texture = RequestTexture(width, height);
            if (texture == nullptr)
                return;
            gRenderingState->namedGrabs.emplace_back(name, PPtr<RenderTexture>(texture));
            Fill(*texture, *camera);
        }
    }
    Publish(*texture, name == -1 ? GetPropertyID("_GrabTexture") : name, *camera);
}

void ReleaseGrabTextures()
{
    ReleaseToPool(gRenderingState->unnamedGrab);
    gRenderingState->unnamedGrab = PPtr<RenderTexture>();
    for (auto& entry : gRenderingState->namedGrabs)
        ReleaseToPool(entry.second);
    gRenderingState->namedGrabs.clear();
}

// Forgets the references without giving any texture back, unlike ReleaseGrabTextures.
void ResetGrabTextures()
{
    gRenderingState->unnamedGrab = PPtr<RenderTexture>();
    gRenderingState->namedGrabs.clear();
}

} // namespace ShaderLab
} // namespace Mirel
