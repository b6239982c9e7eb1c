// The game's scripts over the player's local game centre: the controller's
// start-up brings it up in its frames, and once the player is signed in the
// profile's synchronisation marks the achievements the service holds at
// 100 % as earned and fills the friends boards, with no step of the player.

#include "SaveFixtureCalls.h"

#include "Classes/GameCentre/GCLib.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

TEST(GameCentreScripts, StartUpTakesSixFramesAndSynchronisationFillsTheProfile)
{
    Mirel::ScratchFolder folder;
    int third = 3, sixth = 6;
    const std::string achievement3 = CallText("GameCentreFixtures.AchievementName", {&third});
    const std::string achievement6 = CallText("GameCentreFixtures.AchievementName", {&sixth});
    const nlohmann::json service = {
        {"localPlayer", "G:ann"},
        {"players",
         {{{"id", "G:ann"},
           {"alias", "Ann"},
           {"friends", {"G:bob", "G:cyd"}},
           {"achievements", {{achievement3, {{"percent", 100.0}}}, {achievement6, {{"percent", 50.0}}}}}},
          {{"id", "G:bob"}, {"alias", "Bob"}},
          {{"id", "G:cyd"}, {"alias", "Cyd"}},
          {{"id", "G:dan"}, {"alias", "Dan"}}}},
        {"boards",
         {{"tower",
           {{{"player", "G:dan"}, {"score", 90}},
            {{"player", "G:bob"}, {"score", 40}},
            {{"player", "G:ann"}, {"score", 30}},
            {{"player", "G:cyd"}, {"score", 20}}}},
          {"target", {{{"player", "G:cyd"}, {"score", 700}}}}}}};
    const std::string file = folder.File("centre.json");
    std::ofstream(file) << service.dump();

    Mirel::ResetLayerStateForTests("game centre");
    Mirel::SetGameCentreFile(file);
    Mirel::SetGameCentreDelay(std::chrono::milliseconds(5));
    EXPECT_EQ(CallText("GameCentreFixtures.StartupFrames", {}),
              "6 frames, 2 boards, 28 achievements, authentication asked")
        << "with a game centre the sequence yields five times";

    Mirel::LogCapture log;
    EXPECT_EQ(CallText("GameCentreFixtures.Synchronise", {ToText(folder.File("saves"))}),
              "G_ann earned 3 | board 0: Bob=40 Cyd=20 | board 1: Cyd=700")
        << "earned: only the achievement at 100 %; boards: friends only, the player left out";
    Mirel::ResetLayerStateForTests("game centre");
}

} // namespace
