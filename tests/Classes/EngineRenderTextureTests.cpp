// The graphics layer's frame phase collects the temporary render textures
// once a frame; the engine's player hooks destroy them with the
// engine's objects.

#include "Classes/EnginePlayerHooks.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "tests/support/ClassRegistration.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(EngineRenderTextures, ThePlayerCollectsAndDestroysTemporaryRenderTextures)
{
    InstallEnginePlayer();
    const PlayerEngineHooks engine = GetPlayerEngineHooks();
    InstallGraphics();
    // Without a pool the calls do nothing.
    RunPlayerLoopPhase(kPhaseCollectUnusedRenderTextures);
    engine.destroyTemporaryRenderTextures();

    RegisterClassesForTest<RenderTexture>();
    InitializeRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* lent = pool.GetTempBuffer(16, 16, 0, 0, false, false);
    RenderTexture* free = pool.GetTempBuffer(32, 32, 0, 0, false, false);
    ASSERT_NE(nullptr, lent);
    ASSERT_NE(nullptr, free);
    const int lentID = lent->GetInstanceID();
    const int freeID = free->GetInstanceID();
    pool.ReleaseTempBuffer(free);

    RunPlayerLoopPhase(kPhaseCollectUnusedRenderTextures);
    EXPECT_EQ(pool.GetFrameCount(), 1) << "one collection a frame";
    engine.destroyTemporaryRenderTextures();
    EXPECT_EQ(nullptr, Object::LookupInstanceID(lentID));
    EXPECT_EQ(nullptr, Object::LookupInstanceID(freeID));
    CleanupRenderBufferManager();
    ResetPlayerLoopPhasesForTests();
    UninstallEnginePlayer();
}

} // namespace
} // namespace Mirel
