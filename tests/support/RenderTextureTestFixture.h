#pragma once

// Render tests of render textures. RenderTargetsForTest adds to a GL device
// test what render textures reach: the render-texture, camera and
// render-manager classes, a render manager in its slot whose window (and
// current camera rectangle) is the framebuffer, the temporary-buffer pool,
// and the graphics installation's hooks through which a render texture sets
// the camera's viewport; its TearDown releases and destroys all of it while the device still
// exists. RenderTextureDeviceTest is the texture device fixture with it.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/TextureTestFixture.h"

namespace Mirel
{

class RenderTargetsForTest
{
public:
    void SetUp(int width, int height)
    {
        RegisterClassesForTest<RenderTexture, Camera, RenderManager>(200);
        SetGraphicsFolderHooks(MakeGraphicsFolderHooks());
        // No render texture is the target.
        ResetLayerStateForTests("textures");
        SetRenderTextureActiveForFlip(false);
        manager = static_cast<RenderManager*>(Object::Produce(RenderManager::kClassID));
        SetManagerPtrInContext(kRenderManagerSlot, manager);
        manager->SetWindowRect(Rectf(0, 0, float(width), float(height)));
        manager->SetCurrentViewPort(RectInt(0, 0, width, height));
        InitializeRenderBufferManager();
    }
    void TearDown()
    {
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        CleanupRenderBufferManager();
        manager->SetCurrentCamera(nullptr);
        SetManagerPtrInContext(kRenderManagerSlot, nullptr);
        DestroySingleObject(manager);
        manager = nullptr;
        // No render texture is the target.
        ResetLayerStateForTests("textures");
        SetRenderTextureActiveForFlip(false);
    }

    // A camera over the whole window, current in the render manager.
    Camera* MakeCurrentCamera()
    {
        Camera* camera = static_cast<Camera*>(Object::Produce(Camera::kClassID));
        camera->ResetAspect();
        manager->SetCurrentCamera(camera);
        return camera;
    }

    RenderManager* manager = nullptr;
};

template <typename... ExtraClasses>
class RenderTextureDeviceTest : public TextureDeviceTest<ExtraClasses...>
{
protected:
    using Base = TextureDeviceTest<ExtraClasses...>;

    void SetUp() override
    {
        Base::SetUp();
        m_Targets.SetUp(Base::kWidth, Base::kHeight);
        m_RenderManager = m_Targets.manager;
    }
    void TearDown() override
    {
        m_Targets.TearDown();
        Base::TearDown();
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

    Camera* MakeCurrentCamera() { return m_Targets.MakeCurrentCamera(); }

    RenderTargetsForTest m_Targets;
    RenderManager* m_RenderManager = nullptr;
};

} // namespace Mirel
