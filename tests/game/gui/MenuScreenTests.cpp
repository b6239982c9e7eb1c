// The road from the main menu into a game: the main menu's taps and leave,
// its welcome notice, the game setup screen's pages, record entry, player
// names and exits, and the item shop's purchases and leave. The screens run
// frame by frame on a front end of the fixtures' own.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Menu(const char* method)
{
    return CallText(std::string("MenuScreenFixtures.") + method, {});
}

TEST(MainMenuScreen, FirstButtonInTapOrderWins)
{
    // All buttons under one hit area: each release acts on the first still
    // enabled in the order 1, 2, 3, 0, 5, 4, 6.
    EXPECT_EQ(Menu("MenuTapOrder"), "1 2 3 0 5 4 6");
}

TEST(MainMenuScreen, NoTapWhileAPopupShows)
{
    EXPECT_EQ(Menu("MenuTapUnderPopup"), "stayed left");
}

TEST(MainMenuScreen, TowerGameLeavesOnceEveryButtonIsAtRest)
{
    // Buttons at rest (animation state 0) / session mode per frame: the
    // session starts only when all 8 are at rest, then the setup screen
    // opens with condition 55.
    const std::string trace = Menu("MenuGameALeave");
    EXPECT_EQ(trace.substr(0, trace.find(':')), "others arriving") << trace;
    EXPECT_EQ(trace.find("8/31"), std::string::npos)
        << "the session started before the last button came to rest: " << trace;
    EXPECT_NE(trace.find(" | mode 31 screen 8 c55"), std::string::npos) << trace;
}

TEST(MainMenuScreen, WelcomeNoticeOnceAfterTheButtons)
{
    EXPECT_EQ(Menu("MenuFirstVisit"), "notice 37 after the buttons, noted, once");
}

TEST(MainMenuScreen, LeaderboardPulseLastsWhileANoticeIsDue)
{
    // The test that starts the pulse (either notice due) also keeps it.
    EXPECT_EQ(Menu("MenuPulse"), "True True False");
}

TEST(MainMenuScreen, BadgesAppearOnlyOnceButton6HasFullyShown)
{
    // Per frame while the buttons pop in: "-" nothing, "b" button 6 at rest,
    // "B" the notification badge drawn. No "B" before the first "b".
    const std::string trace = Menu("MenuBadgeAfterButton6");
    EXPECT_TRUE(trace == "- bB" || trace == "- b bB") << trace;
}

TEST(MainMenuScreen, LeaveWithNothingToDoShowsTheMenuAgain)
{
    // Destroyed components linger to the end of the frame: the closed one
    // beside the new one.
    EXPECT_EQ(Menu("MenuLeaveWithNothingToDo"), "closed,new shown 2");
}

TEST(GameSetupScreen, FormatMinutes)
{
    const struct
    {
        float minutes;
        const char* text;
    } cases[] = {{12.5f, "12:30"}, {3.25f, "03:15"}, {1.9999f, "01:59"}, {0.f, "00:00"}, {61.f, "61:00"}};
    for (const auto& c : cases)
    {
        float minutes = c.minutes;
        EXPECT_EQ(CallText("MenuScreenFixtures.FormatMinutes", {&minutes}), c.text) << c.minutes;
    }
}

TEST(GameSetupScreen, RecordRowShowsNoRecordOnlyForACountOf0)
{
    const struct
    {
        int mode, count;
        float time;
        const char* row;
    } cases[] = {
        {31, 0, 0.f, "- -"},
        // A result under a second is still a result.
        {31, 20, 0.001f, "20 00:00"},
        {30, 7, 2.5f, "7 02:30"},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode, count = c.count;
        float time = c.time;
        EXPECT_EQ(CallText("MenuScreenFixtures.SetupRecordRow", {&mode, &count, &time}), c.row)
            << c.count << " in " << c.time << " min";
    }
}

TEST(GameSetupScreen, PageByModeResultAndPlayMode)
{
    const struct
    {
        int mode, count;
        float time;
        int playMode;
        const char* page;
    } cases[] = {
        // The tower game's board is held by the default name at 18 layers:
        // 30 layers rank, 10 do not.
        {31, 30, 4.f, 2, "tab 1 notice - entry ''/Player"}, {31, 10, 4.f, 2, "tab 1 notice - entry -"},
        {31, 0, 0.f, 0, "tab 1 notice 39 entry -"},         {30, 5, 1.f, 2, "tab 0 notice - entry ''/Player"},
        {30, 0, 0.f, 0, "tab 0 notice 39 entry -"},         {32, 30, 4.f, 0, "tab 1 notice - entry -"},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode, count = c.count, playMode = c.playMode;
        float time = c.time;
        EXPECT_EQ(CallText("MenuScreenFixtures.SetupPage", {&mode, &count, &time, &playMode}), c.page)
            << "mode " << c.mode << ", " << c.count << " in " << c.time << " min, play mode " << c.playMode;
    }
}

TEST(GameSetupScreen, RecordFieldPulsesUntilItHasTheKeyboard)
{
    // Drawn in each of 80 frames, its alpha between 0 and 0.212 (0.2 a
    // second, turning at each end); a tap on the field opens the keyboard
    // and the highlight is gone.
    EXPECT_EQ(Menu("SetupHighlight"), "drawn 80 low 0 high 0.212 | keyboard open blinking False drawn 0");
}

TEST(GameSetupScreen, PlayersBetweenTwoAndFour)
{
    const struct
    {
        const char* taps;
        const char* trace;
    } cases[] = {
        // The player count after each tap, and which button draws greyed.
        {"", "2remove"},
        {"++", "2remove 3 4add"},
        {"+++", "2remove 3 4add 4add"},
        {"-", "2remove 2remove"},
        {"++--+", "2remove 3 4add 3 2remove 3"},
    };
    for (const auto& c : cases)
    {
        MonoString* taps = ToText(c.taps);
        EXPECT_EQ(CallText("MenuScreenFixtures.SetupPlayers", {taps}), c.trace) << "taps " << c.taps;
    }
}

TEST(GameSetupScreen, LeavingSavesTheRecordAndClearsTheResults)
{
    const struct
    {
        const char* what;
        int mode, count;
        float time;
        const char* typed;
        int page, lastVariant;
        const char* exit;
        const char* result;
    } cases[] = {
        // No record: the load starts (it fails in the test's runtime and
        // leads home: conditions 1 and 34).
        {"tower game, play", 31, 10, 3.f, "-", 0, 0, "play",
         "screen 13 record Player/18 saved False c44 c1 c34 results 0,0,0,0 variant 0"},
        {"tower game, another variant than last time", 31, 10, 3.f, "-", 0, 1, "play",
         "screen 13 record Player/18 saved False c18 c44 c1 c34 results 0,0,0,0 variant 0"},
        {"target game, another variant than last time: the shop", 30, 0, 0.f, "-", 0, 1, "play",
         "screen 9 record Player/0 saved False c19 c44 results 0,0,0,0 variant 0"},
        // The second page is locked: play leaves as back does.
        {"play on a page that became unavailable", 31, 10, 3.f, "-", 1, 0, "play",
         "screen 2 record Player/18 saved False  results 0,0,0,0 variant 0"},
        {"tower record, back with a typed name", 31, 30, 4.f, "Ann", 0, 0, "back",
         "screen 2 record Ann/30 saved True c64 c9 results 0,0,0,0 variant 0"},
        {"tower record, back with a blank name", 31, 30, 4.f, "   ", 0, 0, "back",
         "screen 2 record Player/30 saved True c64 c9 results 0,0,0,0 variant 0"},
        {"target record, play", 30, 40, 1.f, "Bo", 0, 0, "play",
         "screen 9 record Bo/40 saved True c44 c9 results 0,0,0,0 variant 0"},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode, count = c.count, page = c.page, last = c.lastVariant;
        float time = c.time;
        MonoString* typed = ToText(c.typed);
        MonoString* exit = ToText(c.exit);
        EXPECT_EQ(CallText("MenuScreenFixtures.SetupLeave", {&mode, &count, &time, typed, &page, &last, exit}),
                  c.result)
            << c.what;
    }
}

TEST(ItemShopScreen, BuyGiveBackAndLeave)
{
    const struct
    {
        const char* what;
        int coins;
        const char* steps;
        const char* trace;
    } cases[] = {
        // Rows top to bottom: L locked, B bought, . free; then the profile's
        // coins, its item counts by profile index, the next screen and the
        // conditions told.
        {"249 coins: row 4 locked; buying row 3 locks row 2, giving it back frees it", 249, "3 3 back",
         "249 ...L | 99 .LBL | 249 ...L | 249 ...L => coins 249 items 0 0 0 0 screen 8 c21"},
        {"buy then give back restores the balance; back writes what is held", 300, "1 2 1 back",
         "300 .... | 250 B... | 150 BB.L | 200 .B.L | 200 .B.L => coins 200 items 0 0 1 0 screen 8 c21 c21"},
        // The load starts (and fails in the test's runtime: 1 and 34).
        {"coins granted while the shop is open are kept", 300, "4 grant=500 play",
         "300 .... | 50 .LLB | 50 .LLB => coins 550 items 0 0 0 1 screen 13 c21 c1 c34"},
        {"a row that cannot be afforded takes no tap", 40, "1 2 back",
         "40 LLLL | 40 LLLL | 40 LLLL | 40 LLLL => coins 40 items 0 0 0 0 screen 8 "},
    };
    for (const auto& c : cases)
    {
        int coins = c.coins;
        MonoString* steps = ToText(c.steps);
        EXPECT_EQ(CallText("MenuScreenFixtures.Shop", {&coins, steps}), c.trace) << c.what;
    }
}

} // namespace
