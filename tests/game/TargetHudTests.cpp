// The target game's HUD (texts, streak bar, coins, history sprites) and its
// pop-up banner, run on the game's scripts in the embedded runtime: quads
// built without materials, so that pixel rectangles read back as UVs.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace SaveFixtureCalls;

TEST(GameHud, MultiplierAndBonusTexts)
{
    const struct
    {
        int multiplier;
        const char* text;
    } multipliers[] = {{0, "(hidden)"}, {1, "(hidden)"}, {2, "x2"}, {12, "x12"}};
    for (const auto& c : multipliers)
    {
        int m = c.multiplier;
        EXPECT_EQ(c.text, CallText("TargetModeFixtures.MultiplierText", {&m})) << c.multiplier;
    }
    // Each bonus text keeps the multiplier of the moment it was shown.
    const struct
    {
        int a, b;
        const char* texts;
    } bonuses[] = {{3, 5, "+75 x3 | +50 x5"}, {1, 2, "+75 | +50 x2"}, {4, 1, "+75 x4 | +50"}};
    for (const auto& c : bonuses)
    {
        int a = c.a, b = c.b;
        EXPECT_EQ(c.texts, CallText("TargetModeFixtures.BonusTexts", {&a, &b})) << c.a << " then " << c.b;
    }
}

TEST(GameHud, TheStreakBarShrinksWithItsFraction)
{
    // x of the top and bottom edges' ends, in reference pixels.
    const struct
    {
        float fraction;
        const char* edges;
    } cases[] = {{0.5f, "20 48.5 | 24 52.5"}, {1.0f, "20 77 | 24 81"}, {0.0f, "20 20 | 24 24"}};
    for (const auto& c : cases)
    {
        float f = c.fraction;
        EXPECT_EQ(c.edges, CallText("TargetModeFixtures.Bar", {&f})) << c.fraction;
    }
}

TEST(GameHud, CoinsFlyToTheCounter)
{
    // "launched, launch height, finite velocities | all landed | counter |
    // the counter's x".
    const struct
    {
        int n;
        float x, y;
        int before, total;
        const char* result;
    } cases[] = {
        {3, 200, 300, 5, 20, "3 300 True | True | 8 | 25"},
        // At most five coins fly.
        {9, 200, 300, 5, 20, "5 300 True | True | 10 | 25"},
        // The counter rises while it is below the game's coins.
        {5, 100, 300, 18, 20, "5 300 True | True | 20 | 25"},
        // A launch below the landing height starts from it; the counter
        // passing 99 moves left.
        {3, 100, 10, 99, 200, "3 64 True | True | 102 | 15"},
    };
    for (const auto& c : cases)
    {
        int n = c.n, before = c.before, total = c.total;
        float x = c.x, y = c.y;
        EXPECT_EQ(c.result, CallText("TargetModeFixtures.FlyCoins", {&n, &x, &y, &before, &total}))
            << c.n << " coins from (" << c.x << ", " << c.y << ")";
    }
}

TEST(GameHud, HistorySpritesShowTheStackCount)
{
    // "quads 3 to 5 shown | the quad the hit test finds at each one's
    // middle": the sprites overlap, the higher one wins, a hidden one is
    // never found.
    const struct
    {
        int count;
        const char* result;
    } cases[] = {{1, "100 | 3 3 0"}, {2, "110 | 4 4 4"}, {3, "111 | 4 5 5"}, {0, "111 | 4 5 5"}, {7, "111 | 4 5 5"}};
    for (const auto& c : cases)
    {
        int count = c.count;
        EXPECT_EQ(c.result, CallText("TargetModeFixtures.Stack", {&count})) << c.count;
    }
}

TEST(HudMeshEffect, LevelsPickTheirStripOrTheBadge)
{
    // "UV top-left, bottom-right in pixels | corners in HUD space".
    const struct
    {
        int level;
        const char* uvs;
        const char* corners;
    } cases[] = {
        {0, "0,512 512,427", " | -160,26.5 160,-26.5"}, {1, "0,427 512,342", " | -160,26.5 160,-26.5"},
        {2, "0,342 512,257", " | -160,26.5 160,-26.5"}, {3, "0,257 512,172", " | -160,26.5 160,-26.5"},
        {4, "0,172 512,87", " | -160,26.5 160,-26.5"},  {5, "0,87 512,2", " | -160,26.5 160,-26.5"},
        {6, "256,256 512,0", " | -100,100 100,-100"},
    };
    for (const auto& c : cases)
    {
        int level = c.level;
        const std::string banner = CallText("TargetModeFixtures.Banner", {&level});
        EXPECT_EQ(std::string(c.uvs) + c.corners, banner.substr(0, banner.rfind(" | "))) << "level " << c.level;
    }
    for (int level : {7, -1})
    {
        const std::string thrown = Thrown("TargetModeFixtures.Banner", {&level});
        EXPECT_EQ(0u, thrown.find("System.IndexOutOfRangeException|")) << thrown;
        EXPECT_NE(std::string::npos, thrown.find("level " + std::to_string(level) + " ")) << thrown;
    }
}

TEST(HudMeshEffect, ABannerRunsOneSecondAndRestarts)
{
    // Frames drawn at 50 frames a second, then its clock and whether it runs.
    float dt = 0.02f;
    int noRestart = -1, restartAt = 20;
    int drawn = 0;
    float time = 0;
    char running[8] = {};
    ASSERT_EQ(3, sscanf(CallText("TargetModeFixtures.BannerFrames", {&dt, &noRestart}).c_str(), "%d %f %7s", &drawn,
                        &time, running));
    EXPECT_NEAR(50, drawn, 1);
    EXPECT_GE(time, 2.0f);
    EXPECT_STREQ("False", running);
    // A second banner started on the 20th frame runs its full second from there.
    ASSERT_EQ(3, sscanf(CallText("TargetModeFixtures.BannerFrames", {&dt, &restartAt}).c_str(), "%d %f %7s", &drawn,
                        &time, running));
    EXPECT_NEAR(70, drawn, 1);

    // No time passing: drawn, frozen.
    EXPECT_EQ("True True 0.2 True", CallText("TargetModeFixtures.BannerFrozen", {}));
    // Its widest, 1.5 times its size, where 1.4 t reaches half pi.
    float peak = float(M_PI / 2 / 1.4);
    float scale[3], bob;
    ASSERT_EQ(4, sscanf(CallText("TargetModeFixtures.BannerPose", {&peak}).c_str(), "%f %f %f %f", &scale[0], &scale[1],
                        &scale[2], &bob));
    EXPECT_NEAR(1.5f, scale[0], 1e-4f);
    EXPECT_NEAR(1.5f, scale[1], 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, scale[2]);
    EXPECT_NEAR(8.0f * std::sin(peak * 10.0f), bob, 1e-3f);
}

TEST(KeptRecords, TheRecordKeepsAWindowOfTheLatestEntries)
{
    auto history = [](int calls, int seen) { return CallText("KeptRecordsFixtures.History", {&calls, &seen}); };
    // A reader that keeps up gets every call since it last looked.
    EXPECT_EQ("kept 5 | read 2 | first c4 | last c5 | seen 5", history(5, 3));
    EXPECT_EQ("kept 5 | read 0 | first - | last - | seen 5", history(5, 5));
    // A long session keeps the latest calls only (at most twice the window
    // between trims); a reader far behind gets the oldest kept on.
    EXPECT_EQ("kept 511 | read 511 | first c1 | last c511 | seen 511", history(511, 0));
    EXPECT_EQ("kept 256 | read 256 | first c257 | last c512 | seen 512", history(512, 0));
    EXPECT_EQ("kept 488 | read 10 | first c991 | last c1000 | seen 1000", history(1000, 990));
    EXPECT_EQ("kept 488 | read 488 | first c513 | last c1000 | seen 1000", history(1000, 0));
}
