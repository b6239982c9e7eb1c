/*
 * Starts the graphics device on a headless 200 x 300 GL view and checks that the render manager's
 * window takes the view's size. The manager is in its context slot before the device starts,
 * because the test never hands it over itself.
 */
#include "Classes/PlatformGLView.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

// The render manager's window is the GL surface the view made.
TEST(RenderWindow, TheGLViewGivesTheCamerasItsSurfaceSize)
{
    RegisterClassesForTest<RenderManager>();
    RenderManager* manager = static_cast<RenderManager*>(Object::Produce(RenderManager::kClassID));
    SetManagerPtrInContext(kRenderManagerSlot, manager);
    OSGLContextConfig config;
    config.headless = true;
    config.width = 200;
    config.height = 300;
    RegisterPlatformGLView(config);
    ASSERT_EQ(PlayerStartupGfxDevice(), 0);

    const Rectf window = manager->GetWindowRect();
    EXPECT_EQ(float(GetSurfaceWidth()), window.width);
    EXPECT_EQ(float(GetSurfaceHeight()), window.height);
    EXPECT_EQ(200.0f, window.width) << "not the manager's initial 128 x 128";
    EXPECT_EQ(300.0f, window.height);

    // Globals are cleared as their objects go: the device pointer is reset right after the delete,
    // and the manager leaves its slot before it is destroyed, so neither dangles into a later
    // test.
    delete GetGfxDevicePtr();
    SetGfxDevice(nullptr);
    ReleasePlatformGLView();
    SetPlatformGLViewFactory(nullptr);
    SetManagerPtrInContext(kRenderManagerSlot, nullptr);
    DestroySingleObject(manager);
}

} // namespace
