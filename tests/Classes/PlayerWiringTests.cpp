// The player's seam table and the start-up check over it. Every player run
// makes the check for real (a fault ends start-up with status 1); these
// show that each kind of fault is found and named.

#include "Classes/PlayerWiring.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using namespace Mirel;

// Distinct bodies, so that no linker folds them into one address.
int gCalls = 0;
void Installed()
{
    gCalls += 1;
}
void Other()
{
    gCalls += 2;
}

class PlayerWiringTest : public ::testing::Test
{
protected:
    void SetUp() override { SeamRegistry::ResetForTests(); }
    void TearDown() override { SeamRegistry::ResetForTests(); }

    static void InstallEveryTableSeam()
    {
        size_t count = 0;
        const PlayerSeam* seams = GetPlayerSeams(count);
        for (size_t i = 0; i < count; ++i)
            if (seams[i].installedAtStartup)
                SeamRegistry::Note(seams[i].seam, &Installed);
    }
};

TEST_F(PlayerWiringTest, TheTableNamesEachSeamOnceWithItsInstaller)
{
    size_t count = 0;
    const PlayerSeam* seams = GetPlayerSeams(count);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_TRUE(names.insert(seams[i].seam).second) << seams[i].seam << " is listed twice";
        EXPECT_STRNE("", seams[i].installer) << seams[i].seam;
    }
    for (const char* named : {"SetBuiltinMaterialLookup", "SetPrimitiveHooks", "SetRenderObjectCallback",
                              "SetQualitySettingsHooks", "SetAudioRigidbodyVelocityGetter"})
        EXPECT_EQ(1u, names.count(named)) << named;
}

TEST_F(PlayerWiringTest, EachFaultIsNamed)
{
    EXPECT_EQ("the seam SetPlatformServices was not installed (its installer: InstallPhonePlatform)",
              CheckPlayerSeams());

    InstallEveryTableSeam();
    EXPECT_EQ("", CheckPlayerSeams()) << "every seam that start-up installs holds something";

    SeamRegistry::Note("SetPrimitiveHooks", nullptr);
    EXPECT_EQ("the seam SetPrimitiveHooks was not installed (its installer: InstallGraphics)", CheckPlayerSeams());
    SeamRegistry::Note("SetPrimitiveHooks", &Installed);

    SeamRegistry::Note("SetUnlisted", &Installed);
    EXPECT_EQ("the seam SetUnlisted is not in the player's seam table", CheckPlayerSeams());
    SeamRegistry::Note("SetUnlisted", nullptr);

    SeamRegistry::Note("SetBuiltinMaterialLookup", &Other);
    EXPECT_EQ("the seam SetBuiltinMaterialLookup was installed twice with different functions", CheckPlayerSeams());
}

} // namespace
