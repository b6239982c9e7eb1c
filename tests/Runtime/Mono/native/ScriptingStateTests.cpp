// The scripting layer's state: what a reset starts over, and the wiring
// faults (a second installation, a reset or a use without it) that end the
// process naming the layer.

#include "Runtime/ExportGenerated/MirelEngineRandom.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace
{

using namespace Mirel;

// A later life of the player in the same process finds none of the earlier
// one's settings: the base folder is the working folder again, the socket
// security and the running flag are back to a runtime never started, and
// the scripts' random numbers no longer follow the seed a script set.
TEST(ScriptingState, ResetStartsTheSettingsOfALifeOver)
{
    GetScriptingRandom().SetSeed(7);
    const uint32_t seeded = GetScriptingRandom().Get();
    GetScriptingRandom().SetSeed(7);
    SetPlayerBaseFolder("/game");
    ASSERT_EQ("/game", GetPlayerBaseFolder());

    ResetLayerStateForTests("scripting");

    EXPECT_EQ(std::filesystem::current_path().string(), GetPlayerBaseFolder());
    EXPECT_TRUE(GetSocketSecurityEnabled());
    EXPECT_FALSE(IsManagedRuntimeRunning());
    EXPECT_FALSE(IsPlatformAssemblyPath("/game/Managed")) << "no search folder survives";
    // One draw in four billion repeats by chance; the seed set before the
    // reset would repeat it every time.
    EXPECT_NE(seeded, GetScriptingRandom().Get());
}

// A test executable installs the layer before its first test, as the player
// does. A second installation, or a reset or a scripting call once it is
// cleaned up, is a wiring fault.
TEST(ScriptingState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "scripting", [] { InstallScriptingState(); }, [] { CleanupScriptingState(); },
        {{"GetPlayerBaseFolder", [] { GetPlayerBaseFolder(); }}});
}

} // namespace
