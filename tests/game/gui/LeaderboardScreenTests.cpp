// The leaderboard screen on a front end of the fixtures' own: the tab it
// opens on and the board selector, the game-centre button, the exits, the
// achievements button's pulse, the own lines and the ranks' ordinals.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Leaderboard(const char* method, std::initializer_list<void*> args = {})
{
    return CallText(std::string("LeaderboardScreenFixtures.") + method, args);
}

TEST(LeaderboardScreen, OpensOnTheStoredTab)
{
    // Tab 1 is the tower's board (0) with the left arrow and the tower's
    // emblem; tab 0 the target game's board (1) with the right arrow.
    int tab = 1;
    EXPECT_EQ(Leaderboard("Opening", {&tab}),
              "board 0, tab 1, stored 1: left shown, right hidden, emblem A shown, emblem B hidden, scope 0");
    tab = 0;
    EXPECT_EQ(Leaderboard("Opening", {&tab}),
              "board 1, tab 0, stored 0: left hidden, right shown, emblem A hidden, emblem B shown, scope 0");
}

TEST(LeaderboardScreen, ArrowsAndEmblemsStepBetweenTheTwoTabsAndStoreThem)
{
    int tab = 0;
    EXPECT_EQ(Leaderboard("SwitchTabs", {&tab, ToText("right left")}),
              "right: board 0, tab 1, stored 1: left shown, right hidden, emblem A shown, emblem B hidden | "
              "left: board 1, tab 0, stored 0: left hidden, right shown, emblem A hidden, emblem B shown");
    EXPECT_EQ(Leaderboard("SwitchTabs", {&tab, ToText("emblemB emblemA")}),
              "emblemB: board 0, tab 1, stored 1: left shown, right hidden, emblem A shown, emblem B hidden | "
              "emblemA: board 1, tab 0, stored 0: left hidden, right shown, emblem A hidden, emblem B shown");
}

TEST(LeaderboardScreen, GameCentreButtonOnlyWhenSignedInOpensTheShownBoard)
{
    bool available = true;
    EXPECT_EQ(Leaderboard("GameCentreButton", {&available}), "shown, captions shown shown, views: 1 0");
    available = false;
    EXPECT_EQ(Leaderboard("GameCentreButton", {&available}), "hidden, captions hidden hidden, views:");
}

TEST(LeaderboardScreen, ExitsOnceTheButtonsAreAway)
{
    bool back = false;
    EXPECT_EQ(Leaderboard("Leave", {&back}), "closed, screen 12, codes c52");
    back = true;
    EXPECT_EQ(Leaderboard("Leave", {&back}), "closed, screen 2, codes ");
}

TEST(LeaderboardScreen, AchievementsButtonPulseStartsOnEitherNoticeAndLastsWhileBothRun)
{
    // Build, first frame, after the notices ran out: either notice starts
    // the pulse, the first frame keeps it only while both timers run.
    const struct
    {
        bool score, achievement;
        const char* pulse;
    } cases[] = {
        {true, true, "True True False"},
        {true, false, "True False False"},
        {false, true, "True False False"},
        {false, false, "False False False"},
    };
    for (const auto& c : cases)
    {
        bool score = c.score, achievement = c.achievement;
        EXPECT_EQ(Leaderboard("Pulse", {&score, &achievement}), c.pulse)
            << "score notice " << c.score << ", achievement notice " << c.achievement;
    }
}

TEST(LeaderboardScreen, OwnLinesShowOnlyWithARank)
{
    const struct
    {
        int board, rank, score;
        float time;
        const char* lines;
    } cases[] = {
        {0, 22, 7, 2.5f, "22nd | Best: 7 layers in 02:30 | Ann"},
        {1, 12, 1234567, 0.f, "12th | 1,234,567 | Ann"},
        // Rank 0: the status line alone, here with the loading dots that
        // the client adds while its first list is outstanding.
        {1, 0, 0, 0.f, "- | - |  Ann."},
    };
    for (const auto& c : cases)
    {
        int board = c.board, rank = c.rank, score = c.score;
        float time = c.time;
        EXPECT_EQ(Leaderboard("OwnLines", {&board, &rank, &score, &time}), c.lines) << "board " << c.board;
    }
}

TEST(LeaderboardScreen, OrdinalSuffixes)
{
    // Only 11 to 13 take the general suffix among the ones, twos and threes;
    // a negative last digit takes none.
    const struct
    {
        int n;
        const char* text;
    } cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
                 {13, "13th"},   {21, "21st"},   {22, "22nd"}, {103, "103rd"}, {111, "111st"}, {112, "112nd"},
                 {113, "113rd"}, {121, "121st"}, {0, "0th"},   {-1, "-1"},     {-10, "-10th"}, {-12, "-12"}};
    for (const auto& c : cases)
    {
        int n = c.n;
        EXPECT_EQ(Leaderboard("Ordinal", {&n}), c.text) << c.n;
    }
}

} // namespace
