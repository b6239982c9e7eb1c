// Reads the input as the local game centre's file and asks everything of it
// that the game-centre module asks: a sign-in, the player, achievements,
// friends, the boards' ranges and a report written back. Nothing may crash
// or read past the file's values; a report that was written must read back.

#include "Classes/GameCentre/LocalGameCentre.h"
#include "FuzzSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace GameCentreFileFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    static const std::string path = "/tmp/mirel-fuzz-game-centre-" + std::to_string(getpid()) + ".json";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    bool reported = false;
    {
        LocalGameCentre centre(path, std::chrono::milliseconds(0));
        std::string error;
        if (centre.Authenticate(error))
        {
            centre.GetLocalPlayer();
            std::vector<LocalGameCentre::Achievement> achievements;
            centre.LoadAchievements(achievements, error);
            std::vector<LocalGameCentre::Player> friends;
            centre.LoadFriends(friends, error);
            for (const char* board : {"tower", "target"})
                for (int scope = 0; scope < 3; ++scope)
                {
                    std::vector<LocalGameCentre::Score> scores;
                    LocalGameCentre::Score local;
                    centre.LoadScores(board, scope, scope % 2, 1, 25, scores, local, error);
                    centre.GetBoard(board);
                }
            reported =
                centre.ReportScore("tower", 123456789, error) && centre.ReportAchievement("tower21", 100.0f, error);
        }
    }
    if (reported)
    {
        LocalGameCentre again(path, std::chrono::milliseconds(0));
        std::string error;
        std::vector<LocalGameCentre::Score> scores;
        LocalGameCentre::Score local;
        if (!again.Authenticate(error) || !again.LoadScores("tower", 2, 0, 1, 1000, scores, local, error) ||
            local.value < 123456789)
        {
            std::fprintf(stderr, "a score written to the file does not read back: %s\n", error.c_str());
            std::abort();
        }
    }
    std::remove(path.c_str());
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_GameCentreFile", &TestOneInput);

} // namespace GameCentreFileFuzzer
