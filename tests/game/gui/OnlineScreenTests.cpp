// The online games screen frame by frame on a front end of the fixtures'
// own, with a client whose lists the fixtures write and whose requests are
// recorded: the list page (sections, rows, caps and defaults, score lines,
// rivals, edit mode, scrolling), the start, and the message table.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string OnlineScreen(const std::string& method, std::vector<void*> arguments = {})
{
    return CallText("OnlineScreenFixtures." + method, std::move(arguments));
}

TEST(OnlineGamesScreen, SectionsRowsAndDefaults)
{
    // Games as "list:opponent:name:height[:winner]" (the player is 1).
    // Each row: title|tower|score|status|result, then buttons 0 2 3 4
    // (play or rematch, add rival, resign, nudge).
    const struct
    {
        const char* what;
        const char* games;
        const char* page;
    } cases[] = {
        {"one game in each section; a tower below 18 shows 18, an empty name the default",
         "0:7:bob:5 1:8:cy:25 2:9::20:1 2:10:dee:20:9",
         "counts 1 1 2 | bob|18|0 - 0|Level 0: | 1100 | cy|25|0 - 0|Level 0: | 0101 | Player|20|0 - 0|Level 0: |You "
         "won 1100, dee|20|0 - 0|Level 0: |You lost 1100 | frames 111 stacked | hint 0 pulse 0 | no box"},
        {"no games: the hint, and the new-game button pulses", "",
         "counts 0 0 0 |  |  |  | frames 000 stacked | hint 1 pulse 1 | no box"},
        {"a list longer than its 15 rows is cut to them",
         "2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 "
         "2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1 2:9:a:1:1",
         "counts 0 0 15 |  |  | a|18|0 - 0|Level 0: |You won 1100, a|18|0 - 0|Level 0: |You won 1100, "
         "a|18|0 - 0|Level 0: |You won 1100 | frames 001 stacked | hint 1 pulse 1 | no box"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.page, OnlineScreen("List", {ToText(c.games)})) << c.what;

    // An empty section leaves its place to the next shown one.
    EXPECT_EQ("1@179.5", OnlineScreen("FirstFrameTop", {ToText("0:7:bob:5 1:8:cy:25")}));
    EXPECT_EQ("2@179.5", OnlineScreen("FirstFrameTop", {ToText("1:8:cy:25 2:9:dee:20:1")}));
}

TEST(OnlineGamesScreen, NewGameMessageOncePerGame)
{
    EXPECT_EQ("box 16 'bob has a move for you.' | no box", OnlineScreen("NewFlagOnce"));
}

TEST(OnlineGamesScreen, RivalsScoreLinesAlternate)
{
    // A rival's row shows the game's score until the second switch (10 s),
    // then the record against him, then the score again; another's row
    // keeps its score.
    EXPECT_EQ("0s 0 - 0 / 0 - 0 | 4.75s 0 - 0 / 0 - 0 | 5s 0 - 0 / 0 - 0 | 9.75s 0 - 0 / 0 - 0 | "
              "10s Rival 1 - 2  +1 / 0 - 0 | 15s 0 - 0 / 0 - 0",
              OnlineScreen("ScoreLines", {ToText("0 4.75 5 9.75 10 15")}));
}

TEST(OnlineGamesScreen, AddRivalCreditsTheShownFinishedGames)
{
    // Add buttons of Bob's rows (your turn, two finished) hidden, Cy's
    // kept; one won and one lost game credited, not the hidden stale row;
    // asked again, nothing more.
    EXPECT_EQ("box 11 'bob is now one of your rivals.' | add 01001 | record 1-1 | c25 | again no box 1-1",
              OnlineScreen("AddRival"));
}

TEST(OnlineGamesScreen, EditModeShowsTheResignButtons)
{
    EXPECT_EQ("modes 1 2 | resign 1100 | their edit 0 | box 12 'Resign? Your opponent wins.' game 102",
              OnlineScreen("EditMode"));
}

TEST(OnlineGamesScreen, AScrollNeverEndsInATap)
{
    EXPECT_EQ("no box requests 0 back out | box 28 'Connecting to the server...' requests 1 game 101",
              OnlineScreen("ScrollIsNoTap"));
}

TEST(OnlineGamesScreen, EachPictureDrawnOnceAndOnlyOnTheScreen)
{
    // One repaint of the list page, scrolled up by the given pixels (or
    // under the new-game panel): how often each title picture was drawn,
    // and the pictures drawn though wholly below or above the screen. The
    // titles are items of the list: drawn once, by it, and not once off
    // the screen.
    const struct
    {
        const char* what;
        float scrolled;
        bool panel;
        const char* drawn;
    } cases[] = {
        {"at rest", 0.f, false, "titles 1 1 | outside none"},
        {"a panel tile's top on the bottom edge", 2.f, false, "titles 1 1 | outside none"},
        {"the left title's bottom on the top edge", 51.f, false, "titles 0 1 | outside none"},
        {"both titles above the screen", 100.f, false, "titles 0 0 | outside none"},
        {"under the new-game panel the list is hidden, the titles are not", 0.f, true, "titles 1 1 | outside none"},
    };
    for (const auto& c : cases)
    {
        float scrolled = c.scrolled;
        bool panel = c.panel;
        EXPECT_EQ(c.drawn, OnlineScreen("Drawn", {ToText("0:7:bob:20 1:8:cy:20 2:9:dee:20:1"), &scrolled, &panel}))
            << c.what;
    }
}

TEST(OnlineGamesScreen, TellsTheBackgroundOnlyWhatItsPanelTilesCover)
{
    // What the background leaves out must be drawn over by the panels'
    // opaque tiles in the same repaint, or the background would show holes.
    const struct
    {
        const char* what;
        float scrolled;
        bool panel;
        const char* covers;
    } cases[] = {
        {"at rest: the three sections' tiles, the third past the screen's bottom", 0.f, false,
         "covers 3: 240-360 482-602 725-815 | under drawn tiles yes"},
        {"scrolled until the first section's top cap has left: its tiles still draw", 300.f, false,
         "covers 3: -60-60 182-302 425-515 | under drawn tiles yes"},
        {"under the new-game panel the list is not drawn: nothing covered", 0.f, true,
         "covers 0: | under drawn tiles yes"},
    };
    for (const auto& c : cases)
    {
        float scrolled = c.scrolled;
        bool panel = c.panel;
        EXPECT_EQ(c.covers, OnlineScreen("Covers", {ToText("0:7:bob:20 1:8:cy:20 2:9:dee:20:1"), &scrolled, &panel}))
            << c.what;
    }
}

TEST(OnlineGamesScreen, StartPollsWithoutAlertsAndOffersTheAccountOnce)
{
    const struct
    {
        bool alerts;
        int games;
        const char* password;
        const char* expected;
    } cases[] = {
        {false, 5, nullptr, "poll asked | no box | again no box"},
        {true, 5, nullptr, "poll not asked | no box | again no box"},
        {true, 6, nullptr,
         "poll not asked | box 30 'Give your account a password, so that you can play on any device, and get 25 "
         "coins?' | again no box"},
        {false, 6, "pw", "poll asked | no box | again no box"},
    };
    for (const auto& c : cases)
    {
        bool alerts = c.alerts;
        int games = c.games;
        EXPECT_EQ(c.expected, OnlineScreen("Start", {&alerts, &games, c.password ? ToText(c.password) : nullptr}))
            << "alerts " << c.alerts << ", " << c.games << " games, password " << (c.password ? c.password : "none");
    }
}

TEST(OnlineGamesScreen, PendingOpponentAndErrors)
{
    // An opponent from an opened link: play, the new game, nothing else.
    EXPECT_EQ("screen 13 state 1 opponent 42 pending 0 notices 1 | no box", OnlineScreen("PendingOpponent"));
    const struct
    {
        int code;
        const char* expected;
    } cases[] = {
        {5, "box 8 'The game server did not answer. Please try again later.' code 0"},
        {12, "box 26 'Your account could not be used. Please sign in again.' code 0"},
        {4, "no box code 0"},
    };
    for (const auto& c : cases)
    {
        int code = c.code;
        EXPECT_EQ(c.expected, OnlineScreen("ErrorCode", {&code})) << "code " << c.code;
    }
}

TEST(OnlineGamesScreen, NoticesAndChallenges)
{
    // Newest first, one a frame, none while a box shows.
    EXPECT_EQ("box 20 'newer' left 1 | box 20 'newer' left 1 | box 13 'older' left 0 | no box left 0",
              OnlineScreen("Notices"));
    // The last challenge first; one answer (a second tap sends nothing and
    // the box shows busy); closed once the list came, then the other.
    EXPECT_EQ("box 15 'cy challenges you. Accept?' game 102 | c32 requests 1 | again  requests 1 box 15 'cy "
              "challenges you. Accept?' busy True | listed no box | box 15 'bob challenges you. Accept?' game 101",
              OnlineScreen("Challenges"));
}

TEST(OnlineGamesScreen, MessageTableAnswers)
{
    // id, kind, the button tapped after some seconds -> the box after it,
    // the codes, the requests started, coins, the screen, and whether the
    // release reached the page below.
    const struct
    {
        int id, kind;
        const char* button;
        float seconds;
        const char* expected;
    } cases[] = {
        {12, 3, "first", 0, "no box | c62 | requests 1 | coins +0 | screen 0 | released consumed"},
        {12, 3, "second", 0, "no box |  | requests 0 | coins +0 | screen 0 | released consumed"},
        {19, 3, "first", 0, "no box | c63 | requests 0 | coins +0 | screen 0 | released consumed"},
        {15, 3, "first", 0,
         "box 15 'Something went wrong. Please try again later.' | c32 | requests 1 | coins +0 | screen 0 | released "
         "consumed"},
        {15, 3, "second", 0,
         "box 15 'Something went wrong. Please try again later.' | c33 | requests 1 | coins +0 | screen 0 | released "
         "consumed"},
        {30, 3, "first", 0, "no box |  | requests 0 | coins +25 | screen 7 closed | released consumed"},
        {30, 3, "second", 0, "no box |  | requests 0 | coins +0 | screen 0 | released consumed"},
        {8, 2, "ok", 0, "no box |  | requests 0 | coins +0 | screen 2 closed | released consumed"},
        {26, 2, "ok", 0, "no box |  | requests 0 | coins +0 | screen 2 closed | released consumed"},
        {22, 2, "ok", 0, "no box |  | requests 0 | coins +0 | screen 0 | released consumed"},
        // The search notice stays its first 10 seconds, then any tap closes
        // it.
        {10, 1, "none", 9, "box 10 'Loading the game...' |  | requests 0 | coins +0 | screen 0 | released consumed"},
        {10, 1, "none", 11, "no box |  | requests 0 | coins +0 | screen 0 | released consumed"},
        {16, 2, "none", 0,
         "box 16 'Something went wrong. Please try again later.' |  | requests 0 | coins +0 | screen 0 | released "
         "consumed"},
    };
    for (const auto& c : cases)
    {
        int id = c.id, kind = c.kind;
        float seconds = c.seconds;
        EXPECT_EQ(c.expected, OnlineScreen("Answer", {&id, &kind, ToText(c.button), &seconds}))
            << "message " << c.id << ", " << c.button << " after " << c.seconds << " s";
    }
}

TEST(OnlineGamesScreen, LevelFractionIsClamped)
{
    const struct
    {
        int points, start, next;
        const char* fraction;
    } cases[] = {{50, 0, 100, "0.5"}, {150, 0, 100, "1"}, {-5, 0, 100, "0"}, {10, 10, 10, "1"}, {3, 5, 0, "1"}};
    for (const auto& c : cases)
    {
        int points = c.points, start = c.start, next = c.next;
        EXPECT_EQ(c.fraction, OnlineScreen("LevelFraction", {&points, &start, &next}))
            << c.points << " in " << c.start << ".." << c.next;
    }
}

} // namespace
