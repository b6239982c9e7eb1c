/*
 * Lends render textures and takes them back, keeping each one either in the taken set (by instance
 * ID) or in the free list (with the frame of its return). GetTempBuffer moves a matching texture
 * from free to taken or creates one, and ReleaseTempBuffer moves it back. GarbageCollect advances
 * the frame counter that ages the free entries, so without regular calls nothing expires. The one
 * manager lives in the global rendering state and must be initialized before use.
 */
#include "Runtime/Camera/RenderBufferManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureImageExtraction.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace Mirel
{

namespace
{

const char* const kRenderBufferManagerSource = "Runtime/Graphics/RenderBufferManager";

// Textures are looked up by ID at each use; an ID that no longer leads to a render texture gives
// null, which the callers skip.
RenderTexture* Resolve(int instanceID)
{
    return ObjectCast<RenderTexture>(Object::LookupInstanceID(instanceID));
}

void DestroyTexture(int instanceID)
{
    if (RenderTexture* texture = Resolve(instanceID))
        DestroySingleObject(texture);
}

} // namespace

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubemap,
                                                  bool powerOfTwo)
{
    // Resolved before the search, because the pool is compared by the texture's actual format.
    if (colorFormat == kRTFormatDefault)
    {
        GfxDevice* device = GetGfxDevicePtr();
        colorFormat = device ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    }
    if (width > 0 && height > 0)
    {
        // Cube maps need square, power-of-two faces, so they cannot take the camera's size either.
        if (cubemap && (!IsPowerOfTwo(width) || width != height))
            return nullptr;
    }
    else
    {
        if (cubemap)
            return nullptr;
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return nullptr;
        // Adding 0.5 rounds to the nearest pixel: 639.6 becomes 640.
        const Rectf rect = camera->GetScreenViewportRect();
        if (width == -1)
            width = int(rect.width + 0.5f);
        if (height == -1)
            height = int(rect.height + 0.5f);
    }

    for (FreeList::iterator it = m_FreeList.begin(); it != m_FreeList.end(); ++it)
    {
        RenderTexture* texture = Resolve(it->texture.GetInstanceID());
        // Dead entries are only passed over here; GarbageCollect drops them once they are old
        // enough.
        if (texture == nullptr)
            continue;
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetIsCubemap() != cubemap || texture->GetIsPowerOfTwo() != powerOfTwo ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        m_TakenTextures.insert(texture->GetInstanceID());
        m_FreeList.erase(it);
        // The previous borrower may have changed the sampling settings, so they go back to fixed
        // values.
        GLTextureSettings& settings = texture->GetSettings();
        settings.m_FilterMode = 1;
        settings.m_Aniso = 1;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = 1;
        return texture;
    }

    // Counts created textures, not loans, and serves only to number their names.
    ++m_TempBufferCounter;
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    texture->Reset();
    texture->SetIsPowerOfTwo(powerOfTwo);
    texture->SetObjectFlags(4);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_TempBufferCounter);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetIsCubemap(cubemap);
    // Comes after the setters so that waking sees the final size and formats.
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_TakenTextures.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Releasing a texture twice also ends here, since the first release took it out of the set.
    TakenSet::iterator found = m_TakenTextures.find(texture->GetInstanceID());
    if (found == m_TakenTextures.end())
    {
        ReportLogMessage("Attempting to release RenderTexture that were not gotten as a temp buffer", 0,
                         kRenderBufferManagerSource, 213, kLogModeError, texture->GetInstanceID(), 0);
        return;
    }
    m_TakenTextures.erase(found);
    m_FreeList.push_back(FreeEntry{m_CurrentFrame, PPtr<RenderTexture>(texture)});
}

// A texture returned at frame 10 survives counter 25 (age 15) and is destroyed at 26 (age 16).
// Reuse removes the entry, so the age starts afresh with the next return.
void RenderBufferManager::GarbageCollect()
{
    ++m_CurrentFrame;
    for (FreeList::iterator it = m_FreeList.begin(); it != m_FreeList.end();)
    {
        // Unsigned: a stamp ahead of the counter (after wrap-around) is old too.
        const unsigned age = unsigned(m_CurrentFrame) - unsigned(it->frame);
        if (age > 15u)
        {
            // The ID is copied first because erasing destroys the entry that holds it.
            const int instanceID = it->texture.GetInstanceID();
            it = m_FreeList.erase(it);
            DestroyTexture(instanceID);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup()
{
    // The IDs are gathered and both containers emptied before anything is destroyed, so the pool
    // never lists a texture that is already gone. A borrower that releases its texture afterwards
    // gets the error report.
    std::vector<int> instanceIDs(m_TakenTextures.begin(), m_TakenTextures.end());
    for (const FreeEntry& entry : m_FreeList)
        instanceIDs.push_back(entry.texture.GetInstanceID());
    m_TakenTextures.clear();
    m_FreeList.clear();
    for (int instanceID : instanceIDs)
        DestroyTexture(instanceID);
}

void InitializeRenderBufferManager()
{
    std::unique_ptr<RenderBufferManager>& manager = gRenderingState->renderBufferManager;
    // A repeated call keeps the existing manager and its textures.
    if (!manager)
        manager.reset(new RenderBufferManager());
}

void CleanupRenderBufferManager()
{
    // Nothing to destroy once the rendering's state is gone.
    if (RenderingState* state = gRenderingState.TryGet())
        state->renderBufferManager.reset();
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    RenderingState* state = gRenderingState.TryGet();
    return state ? state->renderBufferManager.get() : nullptr;
}

// Requires an initialized manager: unlike the pointer version, it dereferences without a check.
RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderingState->renderBufferManager;
}

} // namespace Mirel
