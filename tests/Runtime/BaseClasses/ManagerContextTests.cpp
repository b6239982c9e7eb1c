#include "Runtime/BaseClasses/CoreInstallation.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/LayerWiringTests.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Mirel
{
namespace
{

// Stand-ins registered under the slot classes' real names and IDs.
class TimeManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(TimeManager, GlobalGameManager, 5)
    TimeManager(BaseAllocator* allocator, ObjectCreationMode mode)
        : GlobalGameManager(allocator, mode)
    {
    }
};

class Scene : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(Scene, LevelGameManager, 29)
    Scene(BaseAllocator* allocator, ObjectCreationMode mode)
        : LevelGameManager(allocator, mode)
    {
    }
};

class ManagerContextTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<TimeManager, Scene>();
        GetManagerContext().InitializeClassIDs();
    }
};

TEST_F(ManagerContextTest, SlotsAnswerByIndexAndClearWhenDestroyed)
{
    auto* time = static_cast<GameManager*>(Object::Produce(TimeManager::kClassID));
    auto* scene = static_cast<GameManager*>(Object::Produce(Scene::kClassID));
    SetManagerInContext(kTimeManagerSlot, time);
    SetManagerInContext(kSceneSlot, scene);
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), time);
    EXPECT_EQ(GetGameManagerIfExists(kSceneSlot), scene);
    EXPECT_EQ(GetManagerFromContext(kAudioManagerSlot), nullptr);
    EXPECT_EQ(GetManagerFromContext(21), nullptr) << "out-of-range indexes give null";
    EXPECT_STREQ(time->GetName(), "TimeManager") << "a manager's name is its class name";

    DestroySingleObject(scene);
    EXPECT_EQ(GetManagerFromContext(kSceneSlot), nullptr) << "a destroyed level manager leaves its slot null";
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), time) << "other slots are untouched";

    SetManagerInContext(kAnimationManagerSlot, time);
    DestroySingleObject(time);
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), nullptr) << "a manager held in two slots clears both";
    EXPECT_EQ(GetManagerFromContext(kAnimationManagerSlot), nullptr);
}

TEST_F(ManagerContextTest, ClassIDsOfRegisteredSlotsOnly)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.m_ManagerClassIDs[kTimeManagerSlot], 5);
    EXPECT_EQ(context.m_ManagerClassIDs[kSceneSlot], 29);
    EXPECT_EQ(context.m_ManagerClassIDs[kPhysicsManagerSlot], -1) << "an unregistered slot class stays at -1";
    EXPECT_STREQ(ManagerContext::GetSlotClassName(kLightmapSettingsSlot), "LightmapSettings");
}

// The slots, the scheduler and the run flags are the core's state: a test's
// reset starts them over as at start-up, and a manager destroyed once the
// state is gone (at exit) has no slot to clear.
TEST_F(ManagerContextTest, TheCoreStateHoldsTheSlotsTheSchedulerAndTheRunFlags)
{
    auto* time = static_cast<GameManager*>(Object::Produce(TimeManager::kClassID));
    SetManagerInContext(kTimeManagerSlot, time);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    SetIsGamePlaying(false);
    SetDisableImmediateDestruction(true);

    ResetLayerStateForTests("core");
    EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), nullptr);
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[kTimeManagerSlot], 0) << "the class IDs wait for the start-up";
    EXPECT_EQ(GetJobScheduler(), nullptr) << "the reset stops the scheduler";
    EXPECT_TRUE(IsGamePlaying());
    EXPECT_FALSE(GetDisableImmediateDestruction());

    SetManagerInContext(kTimeManagerSlot, time);
    EXPECT_EXIT(
        {
            CleanupCore();
            DestroySingleObject(time);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    DestroySingleObject(time);
}

// The test executable installs the core before its first test, as the
// player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(CoreState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "core", [] { InstallCore(); }, [] { CleanupCore(); },
        {{"GetManagerPtrFromContext", [] { GetManagerPtrFromContext(kSceneSlot); }}});
}

} // namespace
} // namespace Mirel
