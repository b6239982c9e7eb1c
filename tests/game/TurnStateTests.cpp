// The local multi-player game's turn rotation: the order of turns, the
// removal of the player whose turn it was, the finishing order with the
// winner, and the counts a game refuses.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Play(int players, const std::string& script)
{
    MonoString* text = ToText(script);
    return CallText("TurnFixtures.Play", {&players, text});
}

} // namespace

TEST(TurnState, RotationRemovalAndFinishingOrder)
{
    const struct
    {
        int players;
        const char* script;
        const char* expected;
    } cases[] = {
        // Three players take turns 1, 2, 0; the fourth entry stays out.
        {3, "a a a", "begun a1 a2 a0 | in 0 1 2 | order 9 9 9 9 | winner Ann"},
        // Players 1, 3 and 0 removed in that order: the finishing order
        // fills from the back and the last one left wins.
        {4, "a e a a e a e", "begun a1 e:T1 a2 a3 e:T3 a0 e:F0 | in 2 | order 2 0 3 1 | winner Cid"},
        // A removed player is skipped: from 1 the turn goes to 3, then 0.
        {4, "a a e a a a", "begun a1 a2 e:T2 a3 a0 a1 | in 0 1 3 | order 9 9 9 2 | winner Ann"},
        // Two players, player 0 falls: player 1 wins.
        {2, "e", "begun e:F0 | in 1 | order 1 0 9 9 | winner Bea"},
        // The only player left keeps the turn.
        {2, "a e a a", "begun a1 e:F1 a0 a0 | in 0 | order 0 1 9 9 | winner Ann"},
        // One player falls: nobody wins, and the results name no one but
        // say so.
        {1, "e a", "begun e:F0 a0 | in | order -1 9 9 9 | winner No winner"},
        // A new game starts over with everybody in.
        {3, "e b a", "begun e:T0 begun a1 | in 0 1 2 | order 9 9 0 9 | winner Ann"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Play(c.players, c.script)) << c.players << " players: " << c.script;
}

TEST(TurnState, CountsOutsideOneToFourAreRefused)
{
    // Refused counts leave a game without players: no turn moves, and the
    // first fall decides it without a winner instead of writing outside
    // the four entries.
    for (int players : {0, -1, 5, 1000})
        EXPECT_EQ("refused a0 e:F0 | in | order -1 9 9 9 | winner No winner", Play(players, "a e")) << players;
    EXPECT_EQ("begun | in 0 1 2 3 | order 9 9 9 9 | winner Ann", Play(4, ""));
}

TEST(TurnState, BeforeAnyGame)
{
    // No players yet; a removal before any game began is decided at once
    // instead of failing on the missing table.
    EXPECT_EQ("0 -1 | F -1", CallText("TurnFixtures.BeforeBegin", {}));
}

TEST(TurnState, CaptionNamesTheCurrentPlayer)
{
    int turns = 1;
    EXPECT_EQ("Player 2: Bea, your turn", CallText("TurnFixtures.Caption", {&turns}));
    turns = 3;
    EXPECT_EQ("Player 1: Ann, your turn", CallText("TurnFixtures.Caption", {&turns}));
}
