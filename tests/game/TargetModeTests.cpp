// The target game's rules (points, combos, power-ups, the streak bar, ranks,
// dealing, coins) and its target rings, run on the game's scripts in the
// embedded runtime.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace SaveFixtureCalls;

TEST(TargetMode, PushesAndPlacementsScoreByColourAndStreak)
{
    // "push placement": a push scores the colour's points times the streak
    // it makes, a placement 50 times the streak.
    const struct
    {
        int colour, streakBefore;
        const char* points;
    } cases[] = {
        {0, 0, "100 50"}, {0, 3, "400 200"}, {1, 0, "25 50"}, {2, 0, "75 50"}, {3, 0, "50 50"}, {3, 9, "500 500"},
    };
    for (const auto& c : cases)
    {
        int colour = c.colour, streak = c.streakBefore;
        EXPECT_EQ(c.points, CallText("TargetModeFixtures.PushAtStreak", {&colour, &streak}))
            << "colour " << c.colour << " after a streak of " << c.streakBefore;
    }
}

TEST(TargetMode, CompletedLayersScoreCombos)
{
    // Each group is one completed layer's three colours (4: a wildcard
    // block); the result is each layer's points over the streak, then the
    // chain the rings show.
    const struct
    {
        const char* layers;
        const char* points;
    } cases[] = {
        {"000 000 000 000 000", "100 250 500 1000 1000 | chain 0 0 0 0"},
        {"000 000 000 000 111", "100 250 500 1000 100 | chain 1"},
        {"000 111 000", "100 100 100 | chain 0"},
        {"000 012 000", "100 50 100 | chain 0"},
        {"222 222 013 222", "100 250 50 100 | chain 2"},
        {"400 040 004", "100 250 500 | chain 0 0 0"},
        {"312 213", "50 50 | chain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.points, CallText("TargetModeFixtures.ComboTurns", {ToText(c.layers)})) << c.layers;
}

TEST(TargetMode, AWildcardTakesItsNeighboursColour)
{
    // "history | the wildcard block's colour and power | profile count 1".
    const struct
    {
        int a, b, c;
        const char* resolved;
    } cases[] = {
        {4, 1, 2, "1 1 2 | 2 0 | count 4"},
        {1, 4, 2, "1 1 2 | 2 0 | count 4"},
        {1, 2, 4, "1 2 2 | 2 0 | count 4"},
    };
    for (const auto& c : cases)
    {
        int a = c.a, b = c.b, cc = c.c;
        EXPECT_EQ(c.resolved, CallText("TargetModeFixtures.ResolveWildcard", {&a, &b, &cc}))
            << c.a << " " << c.b << " " << c.c;
    }
}

TEST(TargetMode, PowerUpsAct)
{
    // The profile starts with 5 of each power-up; the clock at 2:00.
    const struct
    {
        int power;
        const char* outcome;
    } cases[] = {
        {0, "streak 1 | clock 120 | shield False -1 | wildcard False -1 | counts 5 5 5 5 | power 0"},
        {1, "streak 3 | clock 120 | shield False -1 | wildcard False -1 | counts 4 5 5 5 | power 0"},
        {2, "streak 1 | clock 120 | shield False -1 | wildcard True 3 | counts 5 5 5 5 | power 2"},
        {3, "streak 1 | clock 150 | shield False -1 | wildcard False -1 | counts 5 5 4 5 | power 0"},
        {4, "streak 1 | clock 120 | shield True 3 | wildcard False -1 | counts 5 5 5 5 | power 4"},
    };
    for (const auto& c : cases)
    {
        int power = c.power;
        EXPECT_EQ(c.outcome, CallText("TargetModeFixtures.PlacePower", {&power})) << "power " << c.power;
    }
    // A collapse uses the shield once: count 3 falls by one and badge 6 shows.
    EXPECT_EQ("False 4 6 | again 4 -1", CallText("TargetModeFixtures.UseShield", {}));
}

TEST(TargetMode, TheStreakBarDrainsFasterWithALongerStreak)
{
    const float frame = 1.0f / 60.0f;
    const struct
    {
        int streak;
        float seconds;
    } cases[] = {
        {1, 540.0f / (70.0f * 0.525f)}, // about 14.7 s
        {10, 540.0f / (70.0f * 0.75f)},
        {20, 540.0f / 70.0f}, // about 7.7 s
        {40, 540.0f / 70.0f},
    };
    for (const auto& c : cases)
    {
        int streak = c.streak;
        float dt = frame;
        MonoObject* result = Call("TargetModeFixtures.DrainSeconds", {&streak, &dt});
        ASSERT_NE(nullptr, result);
        EXPECT_NEAR(c.seconds, *static_cast<float*>(mono_object_unbox(result)), frame)
            << "a full bar at streak " << c.streak << " (the streak is cleared when it empties)";
    }
}

TEST(TargetMode, RanksSwitchTheEffectLevelsAtTheirThresholds)
{
    // One rank check per value of the turn's points; -1: no banner started.
    EXPECT_EQ("-1 -1 5 -1 -1 4 -1 3 -1 5",
              CallText("TargetModeFixtures.Ranks", {ToText("0 3499 3500 3600 14999 15000 19999 20000 25000 3500")}));
}

TEST(TargetMode, DealingGivesAtMostOnePowerUpALayerAndEnds)
{
    const struct
    {
        int counts[4];
        const char* powers;
    } cases[] = {
        {{0, 0, 0, 0}, "powers 0 0 0 0"},
        {{1, 2, 3, 4}, "powers 1 2 3 4"},
        // More power-ups than the 18 layers: the passes in the order of
        // powers 3, 4, 2, 1 stop when no free layer is left.
        {{10, 10, 10, 10}, "powers 0 0 10 8"},
        {{0, 0, 30, 0}, "powers 0 0 18 0"},
    };
    for (int seed : {1, 7, 1234})
        for (const auto& c : cases)
        {
            int s = seed, c0 = c.counts[0], c1 = c.counts[1], c2 = c.counts[2], c3 = c.counts[3];
            EXPECT_EQ(std::string("colours 9 18 12 15 | ") + c.powers + " | crowded 0 | outside -1 -1 0 0",
                      CallText("TargetModeFixtures.Deal", {&s, &c0, &c1, &c2, &c3}))
                << "seed " << seed << ", counts " << c0 << " " << c1 << " " << c2 << " " << c3;
        }
}

TEST(TargetMode, CoinsAreAddedToTheProfileNotWrittenOverIt)
{
    // "bonus of each push | the game's coins | the profile's balance after
    // two saves".
    const struct
    {
        int profileCoins, targetGames;
        const char* kinds;
        int grantedMeanwhile;
        const char* result;
    } cases[] = {
        // A first game on an empty profile starts with 60 coins.
        {0, 0, "0 1 3", 0, "1 1 4 | 66 | 66"},
        {0, 1, "0", 0, "1 | 1 | 1"},
        // Coins granted elsewhere during the game are kept.
        {100, 1, "3", 25, "4 | 104 | 129"},
    };
    for (const auto& c : cases)
    {
        int coins = c.profileCoins, games = c.targetGames, granted = c.grantedMeanwhile;
        EXPECT_EQ(c.result, CallText("TargetModeFixtures.Coins", {&coins, &games, ToText(c.kinds), &granted}))
            << c.kinds;
    }
    // A block of kind 2 gives 2 or 3 coins.
    int coins = 0, games = 1, granted = 0;
    const std::string kinds = "2 2 2 2 2 2 2 2 2 2 2 2";
    std::istringstream bonuses(CallText("TargetModeFixtures.Coins", {&coins, &games, ToText(kinds), &granted}));
    int seen[4] = {};
    for (int i = 0; i < 12; ++i)
    {
        int bonus = 0;
        bonuses >> bonus;
        ASSERT_TRUE(bonus == 2 || bonus == 3) << bonus;
        ++seen[bonus];
    }
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST(TargetMode, NothingScoresOnceTheClockHasRunOut)
{
    // "score streak clock-running": in the frame the clock runs out, and
    // with half a second left.
    float last = 0.01f, frame = 0.02f, left = 0.5f;
    EXPECT_EQ("0 0 False", CallText("TargetModeFixtures.AfterTimeUp", {&last, &frame}));
    EXPECT_EQ("200 1 True", CallText("TargetModeFixtures.AfterTimeUp", {&left, &frame}));
}

TEST(TargetMode, PopupsLaunchTheCoinsAndRiseUntilTheirTimeIsUp)
{
    // "anchor height | popup state | bonus text A shown | coins launched":
    // at 60 frames a second the popup rises 2.5 a frame for 40 frames.
    const struct
    {
        int frames;
        const char* state;
    } cases[] = {{1, "200 1 True 4"}, {41, "300 1 True 4"}, {42, "300 2 True 4"}, {43, "300 2 False 4"}};
    for (const auto& c : cases)
    {
        int frames = c.frames;
        float dt = 1.0f / 60.0f;
        EXPECT_EQ(c.state, CallText("TargetModeFixtures.PopupRise", {&frames, &dt})) << c.frames << " frames";
    }
}

TEST(BlockTargetMarker, RingsStartOneAfterAnotherAndSwitchOff)
{
    const float dt = 0.01f;
    const struct
    {
        int count;
        const char* phases;
        float seconds;
        int sound;
    } cases[] = {
        {1, "0.7 ", 0.65f, 9},
        {2, "0.7 0.2 ", 0.9f, 10},
        {4, "0.7 0.2 -0.3 -0.8 ", 1.4f, 12},
    };
    for (const auto& c : cases)
    {
        int count = c.count;
        float step = dt;
        const std::string result = CallText("TargetModeFixtures.Rings", {&count, &step});
        char phases[64] = {};
        int frames = 0, sound = 0;
        ASSERT_EQ(3, sscanf(result.c_str(), "%63[^|]| %d | sound %d", phases, &frames, &sound)) << result;
        EXPECT_EQ(c.phases, std::string(phases)) << result;
        EXPECT_NEAR(c.seconds, frames * dt, dt * 1.01f) << c.count << " rings: " << result;
        EXPECT_EQ(c.sound, sound);
    }
}

TEST(BlockTargetMarker, RingsBeforeTheirStartAreNotDrawn)
{
    // Phases 0.7, 0.2, -0.3, -0.8 growing by 0.2 a frame of 0.1 s; a ring at
    // exactly 0 is not drawn yet.
    const struct
    {
        int frames;
        const char* drawn;
    } cases[] = {{0, "1100"}, {1, "1100"}, {2, "1110"}, {4, "1110"}, {5, "1111"}};
    for (const auto& c : cases)
    {
        int frames = c.frames;
        float dt = 0.1f;
        EXPECT_EQ(c.drawn, CallText("TargetModeFixtures.RingsDrawn", {&frames, &dt})) << c.frames << " frames";
    }
}

TEST(BlockTargetMarker, ColoursAndBand)
{
    const struct
    {
        int colour;
        const char* rgba;
    } cases[] = {{0, "0.71 0.36 0.36 1"}, {1, "0.33 0.64 0.43 1"}, {2, "0.57 0.31 0.67 1"}, {3, "0 0.45 0.65 1"}};
    for (const auto& c : cases)
    {
        int colour = c.colour;
        EXPECT_EQ(c.rgba, CallText("TargetModeFixtures.RingColour", {&colour}));
    }
    for (int colour : {-1, 4, 7})
    {
        const std::string thrown = Thrown("TargetModeFixtures.RingColour", {&colour});
        EXPECT_EQ(0u, thrown.find("System.IndexOutOfRangeException|")) << thrown;
        EXPECT_NE(std::string::npos, thrown.find("colour " + std::to_string(colour) + " ")) << thrown;
    }
    // All four walls wind alike, facing out of the ring; the first wall's
    // first vertex and the second wall's third.
    EXPECT_EQ("out out out out | -1.5 -0.29 -1.5 1.5 0.29 1.5", CallText("TargetModeFixtures.Band", {}));
}
