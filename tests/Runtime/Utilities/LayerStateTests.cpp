// A layer's state: made by its installation, destroyed by its clean-up,
// started over by its reset; wiring faults end the process with a line
// naming the layer.

#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

namespace
{

using namespace Mirel;

struct CountingState
{
    static int live;
    int value = 7;
    CountingState() { ++live; }
    ~CountingState() { --live; }
};
int CountingState::live = 0;

LayerState<CountingState> gCountingLayer("counting test");

class LayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override { gCountingLayer.Cleanup(); }
    void TearDown() override { gCountingLayer.Cleanup(); }
};

TEST_F(LayerStateTest, InstallMakesTheRecordCleanupDestroysItAndResetStartsItOver)
{
    EXPECT_FALSE(gCountingLayer.IsInstalled());
    EXPECT_EQ(gCountingLayer.TryGet(), nullptr);

    gCountingLayer.Install();
    ASSERT_TRUE(gCountingLayer.IsInstalled());
    EXPECT_EQ(CountingState::live, 1);
    gCountingLayer->value = 3;

    ResetLayerStateForTests("counting test");
    EXPECT_EQ(CountingState::live, 1) << "the reset replaces the record, it does not add one";
    EXPECT_EQ(gCountingLayer->value, 7);

    gCountingLayer.Cleanup();
    EXPECT_FALSE(gCountingLayer.IsInstalled());
    EXPECT_EQ(CountingState::live, 0);
    gCountingLayer.Cleanup(); // a clean-up after a start-up that never installed the layer

    // Installed again after its clean-up: a new life, no fault.
    gCountingLayer.Install();
    EXPECT_EQ(gCountingLayer->value, 7);
}

TEST_F(LayerStateTest, TheOwnersAreFoundByLayerAndOnlyInstalledOnesAreReset)
{
    EXPECT_EQ(LayerStateOwner::Find("counting test"), &gCountingLayer);
    EXPECT_EQ(LayerStateOwner::Find("no such layer"), nullptr);
    // Not installed: left alone rather than failing.
    ResetInstalledLayerStatesForTests();
    EXPECT_FALSE(gCountingLayer.IsInstalled());
    gCountingLayer.Install();
    gCountingLayer->value = 1;
    ResetInstalledLayerStatesForTests();
    EXPECT_EQ(gCountingLayer->value, 7);
}

TEST_F(LayerStateTest, WiringFaultsEndTheProcessWithALineNamingTheLayer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gCountingLayer.Install();
            gCountingLayer.Install();
        },
        ::testing::ExitedWithCode(1), "^the layer counting test was installed twice\n$");
    EXPECT_EXIT(ResetLayerStateForTests("counting test"), ::testing::ExitedWithCode(1),
                "^the layer counting test was reset before it was installed\n$");
    EXPECT_EXIT(ResetLayerStateForTests("no such layer"), ::testing::ExitedWithCode(1),
                "^the layer no such layer has no state to reset\n$");
    EXPECT_EXIT(gCountingLayer->value = 2, ::testing::ExitedWithCode(1),
                "^the layer counting test was used before it was installed\n$");
}

} // namespace
