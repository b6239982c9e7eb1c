// The player's seam table, its frame-phase table and the start-up check over
// them. Every player run makes the check for real (a fault ends start-up
// with status 1); these show that each kind of fault is found and named.

#include "Classes/EnginePlayerHooks.h"
#include "Classes/PlatformGLView.h"
#include "Classes/PlayerWiring.h"
#include "Runtime/Animation/AnimationInstallation.h"
#include "Runtime/Audio/AudioInstallation.h"
#include "Runtime/Dynamics/PhysicsInstallation.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Network/NetworkInstallation.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/WebStream/WebStreamInstallation.h"
#include "support/LayerWiringTests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    void TearDown() override
    {
        SeamRegistry::ResetForTests();
        ResetPlayerLoopPhasesForTests();
    }

    // A record of as many function pointers as the row names, all filled
    // but the one at the index given.
    static void NoteRecord(const PlayerSeam& seam, size_t empty = size_t(-1))
    {
        std::istringstream names(seam.members);
        std::vector<void (*)()> record;
        for (std::string name; names >> name;)
            record.push_back(record.size() == empty ? nullptr : &Installed);
        SeamRegistry::NoteBytes(seam.seam, record.data(), record.size() * sizeof(record[0]));
    }

    static const PlayerSeam& Row(const std::string& name)
    {
        size_t count = 0;
        const PlayerSeam* seams = GetPlayerSeams(count);
        for (size_t i = 0; i < count; ++i)
            if (name == seams[i].seam)
                return seams[i];
        ADD_FAILURE() << name << " is not in the table";
        return seams[0];
    }

    // Every seam and frame phase that start-up fills.
    static void InstallEveryTableSeam()
    {
        size_t count = 0;
        const PlayerSeam* seams = GetPlayerSeams(count);
        for (size_t i = 0; i < count; ++i)
            if (seams[i].installedAtStartup && seams[i].members != nullptr)
                NoteRecord(seams[i]);
            else if (seams[i].installedAtStartup)
                SeamRegistry::Note(seams[i].seam, &Installed);
        for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
            if (GetPlayerLoopPhaseRow(PlayerLoopPhase(phase)).filledInPlayer)
                SetPlayerLoopPhase(PlayerLoopPhase(phase), &Installed);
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

// The engine's player hooks as the shell installs them pass the check; the
// same record with a member left out is named by it, first, middle or last,
// and until then the player runs the library's own operation in its place.
TEST_F(PlayerWiringTest, TheEnginePlayerHooksAreCheckedMemberByMember)
{
    InstallEveryTableSeam();
    SeamRegistry::Note("SetPlayerEngineHooks", nullptr);
    SeamRegistry::Note("SetLevelLoadHooks", nullptr);
    InstallEnginePlayer();
    EXPECT_EQ("", CheckPlayerSeams());

    const PlayerEngineHooks whole = GetPlayerEngineHooks();
    const PlayerEngineHooks library = GetPlayerLibraryEngineHooks();
    struct Case
    {
        const char* name;
        void (*clear)(PlayerEngineHooks&);
        bool (*fellBack)(const PlayerEngineHooks& hooks, const PlayerEngineHooks& library);
    };
    const Case cases[] = {
        {"initializeManagedRuntime", [](PlayerEngineHooks& h) { h.initializeManagedRuntime = nullptr; },
         [](const PlayerEngineHooks& h, const PlayerEngineHooks& l)
         { return h.initializeManagedRuntime == l.initializeManagedRuntime; }},
        {"loadFirstLevel", [](PlayerEngineHooks& h) { h.loadFirstLevel = nullptr; },
         [](const PlayerEngineHooks& h, const PlayerEngineHooks& l) { return h.loadFirstLevel == l.loadFirstLevel; }},
        {"exitProcess", [](PlayerEngineHooks& h) { h.exitProcess = nullptr; },
         [](const PlayerEngineHooks& h, const PlayerEngineHooks& l) { return h.exitProcess == l.exitProcess; }},
    };
    for (const Case& test : cases)
    {
        PlayerEngineHooks partial = whole;
        test.clear(partial);
        SetPlayerEngineHooks(PlayerEngineHooks());
        SetPlayerEngineHooks(partial);
        EXPECT_EQ(std::string("the seam SetPlayerEngineHooks was installed without its member ") + test.name +
                      " (its installer: InstallEnginePlayer)",
                  CheckPlayerSeams());
        EXPECT_TRUE(test.fellBack(GetPlayerEngineHooks(), library)) << test.name;
    }
    UninstallEnginePlayer();
}

TEST_F(PlayerWiringTest, EachFaultIsNamed)
{
    EXPECT_EQ("the seam SetPlatformServices was not installed (its installer: InstallPhonePlatform)",
              CheckPlayerSeams());

    InstallEveryTableSeam();
    EXPECT_EQ("", CheckPlayerSeams()) << "every seam that start-up installs holds something";

    SeamRegistry::Note("SetPrimitiveHooks", nullptr);
    EXPECT_EQ("the seam SetPrimitiveHooks was not installed (its installer: InstallGraphics)", CheckPlayerSeams());
    SeamRegistry::Note("SetPrimitiveHooks", nullptr);
    NoteRecord(Row("SetPrimitiveHooks"));

    // A hook record is checked member by member, and against its row.
    SeamRegistry::Note("SetLevelLoadHooks", nullptr);
    NoteRecord(Row("SetLevelLoadHooks"), 5);
    EXPECT_EQ("the seam SetLevelLoadHooks was installed without its member collectManagedGarbage (its installer: "
              "InstallEnginePlayer)",
              CheckPlayerSeams());
    SeamRegistry::Note("SetLevelLoadHooks", nullptr);
    NoteRecord(Row("SetLevelLoadHooks"));
    SeamRegistry::Note("SetMonoManagerHooks", nullptr);
    NoteRecord(Row("SetMonoManagerHooks"), 0);
    EXPECT_EQ("the seam SetMonoManagerHooks was installed without its member stopPreloading (its installer: "
              "InstallScripting)",
              CheckPlayerSeams());
    SeamRegistry::Note("SetMonoManagerHooks", nullptr);
    NoteRecord(Row("SetMonoManagerHooks"));
    SeamRegistry::Note("SetGraphicsPhysicsQueries", nullptr);
    SeamRegistry::Note("SetGraphicsPhysicsQueries", &Installed);
    EXPECT_EQ("the seam SetGraphicsPhysicsQueries's record has room for 1 function pointers, its row in the seam "
              "table names 3",
              CheckPlayerSeams());
    SeamRegistry::Note("SetGraphicsPhysicsQueries", nullptr);
    NoteRecord(Row("SetGraphicsPhysicsQueries"));
    EXPECT_EQ("", CheckPlayerSeams());

    SetPlayerLoopPhase(kPhaseRenderCameras, nullptr);
    EXPECT_EQ("the frame phase \"render cameras\" was not filled (its installer: InstallGraphics)", CheckPlayerSeams());
    SetPlayerLoopPhase(kPhaseRenderCameras, &Installed);
    EXPECT_EQ("", CheckPlayerSeams());

    SeamRegistry::Note("SetUnlisted", &Installed);
    EXPECT_EQ("the seam SetUnlisted is not in the player's seam table", CheckPlayerSeams());
    SeamRegistry::Note("SetUnlisted", nullptr);

    SeamRegistry::Note("SetBuiltinMaterialLookup", &Other);
    EXPECT_EQ("the seam SetBuiltinMaterialLookup was installed twice with different functions", CheckPlayerSeams());
}

// ARCHITECTURE.md's table of installers lists each seam that start-up
// installs under the installer that the seam table names, and no other.
TEST_F(PlayerWiringTest, TheArchitectureInstallerTableMatchesTheSeamTable)
{
    std::ifstream file(std::string(MIREL_TEST_SOURCE_DIR) + "/ARCHITECTURE.md");
    ASSERT_TRUE(file.good());
    // Seam -> the installer of its row: the row's first name in backticks.
    std::map<std::string, std::string> documented;
    bool inTable = false;
    const std::regex seamName("`(?:RenderManager::)?((?:Set|Install)\\w+)`");
    const std::regex installerName("^\\| `([\\w:]+)`");
    for (std::string line; std::getline(file, line);)
    {
        if (line == "| installer | seams |")
            inTable = true;
        else if (inTable && line.compare(0, 1, "|") != 0)
            break;
        std::smatch installer;
        if (!inTable || !std::regex_search(line, installer, installerName))
            continue;
        const std::string seams = line.substr(line.find('|', 1));
        for (std::sregex_iterator it(seams.begin(), seams.end(), seamName), end; it != end; ++it)
            EXPECT_TRUE(documented.emplace((*it)[1], installer[1]).second) << (*it)[1] << " is listed twice";
    }
    ASSERT_FALSE(documented.empty()) << "ARCHITECTURE.md has no installer table";

    size_t count = 0;
    const PlayerSeam* seams = GetPlayerSeams(count);
    std::set<std::string> inSeamTable;
    for (size_t i = 0; i < count; ++i)
    {
        inSeamTable.insert(seams[i].seam);
        if (!seams[i].installedAtStartup)
            continue;
        auto found = documented.find(seams[i].seam);
        if (found == documented.end())
            ADD_FAILURE() << seams[i].seam << " is not in ARCHITECTURE.md's installer table";
        else
            EXPECT_NE(std::string::npos, std::string(seams[i].installer).find(found->second))
                << seams[i].seam << ": the seam table says " << seams[i].installer << ", ARCHITECTURE.md "
                << found->second;
    }
    for (const auto& entry : documented)
        EXPECT_EQ(1u, inSeamTable.count(entry.first)) << entry.first << " is documented but not in the seam table";
}

// The phase table says which phases the player leaves empty; the installers
// fill exactly the others, so an empty phase is visible in the table alone.
TEST_F(PlayerWiringTest, TheInstallersFillExactlyThePhasesTheTableSaysTheyFill)
{
    // The executable made these layers' state before its first test; the
    // player's installations make it again.
    CleanupNetwork();
    CleanupWebStreams();
    CleanupAnimation();
    CleanupAudio();
    CleanupPhysics();
    InstallPreloading();
    InstallGraphics();
    InstallPhysics();
    InstallAudio();
    InstallAnimation();
    InstallWebStreams();
    InstallNetwork();
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        const PlayerLoopPhaseRow& row = GetPlayerLoopPhaseRow(PlayerLoopPhase(phase));
        EXPECT_EQ(row.filledInPlayer, GetPlayerLoopPhase(PlayerLoopPhase(phase)) != nullptr)
            << row.name << " (" << row.filledBy << ")";
    }
    // The shell feeds the input replay itself, before the frame's input step.
    EXPECT_FALSE(GetPlayerLoopPhaseRow(kPhaseInputFeed).filledInPlayer);
}

// The shell's state is made once, by the same call that installs its
// seams; a second installation, or a reset or a use once it is cleaned up,
// is a wiring fault.
TEST(ShellState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "shell", [] { InstallShellBridges(); }, [] { CleanupShellBridges(); },
        {{"GetContentScale", [] { GetContentScale(); }}});
}

} // namespace
