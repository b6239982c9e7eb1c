#pragma once

// Render tests of render textures: the texture device fixture with the
// render-texture, camera and render-manager classes registered, a render
// manager in its slot (window 64 x 32, the framebuffer's size) and the
// temporary-buffer pool. Everything is released and destroyed before the
// device goes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/support/TextureTestFixture.h"

namespace Mirel
{

template <typename... ExtraClasses>
class RenderTextureDeviceTest : public TextureDeviceTest<RenderTexture, Camera, RenderManager, ExtraClasses...>
{
protected:
    using Base = TextureDeviceTest<RenderTexture, Camera, RenderManager, ExtraClasses...>;

    void SetUp() override
    {
        Base::SetUp();
        RenderTexture::ResetForTests();
        m_RenderManager = static_cast<RenderManager*>(Object::Produce(RenderManager::kClassID));
        SetManagerPtrInContext(kRenderManagerSlot, m_RenderManager);
        m_RenderManager->SetWindowRect(Rectf(0, 0, float(Base::kWidth), float(Base::kHeight)));
        m_RenderManager->SetCurrentViewPort(RectInt(0, 0, Base::kWidth, Base::kHeight));
        InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        CleanupRenderBufferManager();
        m_RenderManager->SetCurrentCamera(nullptr);
        SetManagerPtrInContext(kRenderManagerSlot, nullptr);
        Base::TearDown();
        RenderTexture::ResetForTests();
    }

    // A render texture made as loading makes one: fields set, then awoken.
    RenderTexture* MakeRT(int width, int height, bool powerOfTwo = false, int depthFormat = 2, int colorFormat = 0)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetIsPowerOfTwo(powerOfTwo);
        texture->SetDepthFormat(depthFormat);
        texture->SetColorFormat(colorFormat);
        texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }

    // A camera over the whole window, current in the render manager.
    Camera* MakeCurrentCamera()
    {
        Camera* camera = static_cast<Camera*>(Object::Produce(Camera::kClassID));
        m_RenderManager->SetCurrentCamera(camera);
        return camera;
    }

    RenderManager* m_RenderManager = nullptr;
};

} // namespace Mirel
