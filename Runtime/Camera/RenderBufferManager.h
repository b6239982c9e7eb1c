#pragma once

// The pool of temporary render textures that image filters and grab passes
// borrow for one use and hand back. Reuse is by exact match of size and
// formats; a texture left in the pool for more than 15 frames is destroyed.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/NodePoolAllocator.h"

#include <list>
#include <set>

namespace Mirel
{

class RenderTexture;

class RenderBufferManager
{
public:
    // A free texture and the frame it was given back in.
    struct FreeEntry
    {
        int frame;
        PPtr<RenderTexture> texture;
    };
    typedef std::list<FreeEntry, NodePoolAllocator<FreeEntry>> FreeList;
    typedef std::set<int, std::less<int>, NodePoolAllocator<int>> TakenSet;

    // width or height -1: the current camera's pixel width or height.
    // colorFormat 7: the device's default. Null for an impossible cube map
    // or a camera-sized request without a current camera.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubemap,
                                 bool powerOfTwo);
    // Gives a texture from GetTempBuffer back; anything else is reported.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Once a frame: destroys free textures unused for more than 15 frames.
    void GarbageCollect();
    // Destroys every temporary texture, lent or free.
    void Cleanup();

    const FreeList& GetFreeList() const { return m_FreeList; }
    const TakenSet& GetTakenTextures() const { return m_TakenTextures; }
    int GetFrameCount() const { return m_CurrentFrame; }

private:
    FreeList m_FreeList;
    TakenSet m_TakenTextures;
    int m_TempBufferCounter = 0;
    int m_CurrentFrame = 0;
};

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// Null before InitializeRenderBufferManager and after the clean-up.
RenderBufferManager* GetRenderBufferManagerPtr();
RenderBufferManager& GetRenderBufferManager();

} // namespace Mirel
