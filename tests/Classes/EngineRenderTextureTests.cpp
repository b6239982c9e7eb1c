// The engine's player dependencies collect the temporary render textures
// once a frame and destroy them with the engine's objects.

#include "Classes/EnginePlayerDependencies.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/support/ClassRegistration.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(EngineRenderTextures, ThePlayerCollectsAndDestroysTemporaryRenderTextures)
{
    EnginePlayerDependencies dependencies;
    // Without a pool the calls do nothing.
    dependencies.CollectUnusedRenderTextures();
    dependencies.DestroyTemporaryRenderTextures();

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

    dependencies.CollectUnusedRenderTextures();
    EXPECT_EQ(pool.GetFrameCount(), 1) << "one collection a frame";
    dependencies.DestroyTemporaryRenderTextures();
    EXPECT_EQ(nullptr, Object::LookupInstanceID(lentID));
    EXPECT_EQ(nullptr, Object::LookupInstanceID(freeID));
    CleanupRenderBufferManager();
}

} // namespace
} // namespace Mirel
