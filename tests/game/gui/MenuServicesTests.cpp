// The main menu's services: the link that opened the game (coins after a
// reward box, the first unlock, an online game against the link's user) and
// push notifications acted on one a frame, never over a message box.

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

TEST(MainMenuServices, LinkTable)
{
    const struct
    {
        const char* link;
        const char* trace;
    } cases[] = {
        {"vexil://giftcoins/250",
         "gift coins 100 unlocked False box 24 opponent 0 signing in False | tapped: coins 350 box False"},
        {"vexil://giftcoins/9999",
         "gift coins 100 unlocked False box 24 opponent 0 signing in False | tapped: coins 10099 box False"},
        {"vexil://giftcoins/10000", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://giftcoins/0", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://giftcoins/-5", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        // Numbers are checked: trailing text or an overflow is no number.
        {"vexil://giftcoins/25x", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://giftcoins/99999999999", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        // Markers are prefixes: one inside another link does not count.
        {"https://example.org/?vexil://giftcoins/250",
         "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://unlockset/0", "unlock coins 100 unlocked True box - opponent 0 signing in False"},
        {"vexil://unlockset/1", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://unlockset/-1", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://opengame/?user=42", "online coins 100 unlocked False box 1 opponent 42 signing in True"},
        {"vexil://invited/7", "invited coins 100 unlocked False box - opponent 0 signing in False"},
        {"vexil://elsewhere/3", "ignored coins 100 unlocked False box - opponent 0 signing in False"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallText("MenuServicesFixtures.Link", {ToText(c.link)}), c.trace) << c.link;
}

TEST(MainMenuServices, PushTable)
{
    const struct
    {
        const char* what;
        const char* pending;
        const char* answers;
        int box;
        const char* trace;
    } cases[] = {
        // The plain notice shows first; the tagged one waits until seen.
        {"tagged and plain", "turn~12|-", "...", 0, "alert1 | coins 100 online False"},
        {"plain viewed, then cleared the next frame", "-", "vv.", 0, "alert0 seen0 clear0 | coins 100 online False"},
        {"closed", "-", "vc", 0, "alert0 clear0 | coins 100 online False"},
        {"only tagged ones: shown, viewed, then online play", "turn~12|nudge~3", "vv.", 0,
         "alert0 seen0 clear0 | coins 100 online True"},
        {"a seen coin gift adds its coins", "vexil-coins~40/seen", ".", 0, "clear0 | coins 140 online False"},
        {"a coin gift above the link's bound adds nothing", "vexil-coins~100000/seen", ".", 0,
         "clear0 | coins 100 online False"},
        {"a coin gift that is no number adds nothing", "vexil-coins~lots/seen", ".", 0,
         "clear0 | coins 100 online False"},
        {"no alert over a message box", "-", "...", 1, " | coins 100 online False"},
        {"no second alert while one is open", "-|-", "...", 0, "alert0 | coins 100 online False"},
    };
    for (const auto& c : cases)
    {
        int box = c.box;
        EXPECT_EQ(CallText("MenuServicesFixtures.Pushes", {ToText(c.pending), ToText(c.answers), &box}), c.trace)
            << c.what;
    }
}

TEST(MainMenuServices, SignInNoticeStaysAtLeastThreeSeconds)
{
    // The server answers at once; the busy notice still stands 3 s (96
    // frames of 1/32 s) before the answer replaces it.
    const struct
    {
        int error;
        const char* trace;
    } cases[] = {
        {5, "frame 97 box 8"},
        {12, "frame 97 box 26"},
        {4, "frame 97 leaving"},
        {2, "frame 97 box 7"}, // a name of the player's own that the server refuses
    };
    for (const auto& c : cases)
    {
        int error = c.error;
        EXPECT_EQ(CallText("MenuServicesFixtures.SignInNotice", {&error}), c.trace) << "error " << c.error;
    }
}

TEST(MainMenuServices, TheOnlineSuggestionAsksEveryFiveSecondsAfterThreeLocalGamesAndNoOnlineOne)
{
    const struct
    {
        int local, online;
        const char* trace;
    } cases[] = {
        {3, 0, "frame 160, 5 asks"}, // 5 s of 1/32 s frames, then every 5 s
        {2, 0, "never"},
        {3, 1, "never"},
    };
    for (const auto& c : cases)
    {
        int local = c.local, online = c.online;
        EXPECT_EQ(CallText("MenuServicesFixtures.SuggestionChecks", {&local, &online}), c.trace)
            << c.local << " local, " << c.online << " online";
    }
}

TEST(MainMenuServices, AFoundOpponentAsksTheQuestionAndEitherAnswerEndsTheAsking)
{
    const struct
    {
        bool found;
        int error;
        char answer;
        const char* trace;
    } cases[] = {
        {false, 0, '-', "box 0, error 0"},
        {true, 5, '-', "box 0, error 0"},
        {true, 0, 'n',
         "box 38, error 0; then box 0, online games 1, accepted False, signing in False, tap reached the menu False"},
        {true, 0, 'p',
         "box 38, error 0; then box 1, online games 1, accepted True, signing in True, tap reached the menu False"},
    };
    for (const auto& c : cases)
    {
        bool found = c.found;
        int error = c.error;
        char16_t answer = c.answer;
        EXPECT_EQ(CallText("MenuServicesFixtures.SuggestionAnswer", {&found, &error, &answer}), c.trace)
            << c.found << " " << c.error << " " << c.answer;
    }
}

TEST(MainMenuServices, TheGameCentreNoticeStandsWhileItsSignInRuns)
{
    const struct
    {
        const char* results;
        int box;
        const char* trace;
    } cases[] = {
        {"0 2 2 1 0", 0, "0 27 27 0 0"}, // shown while pending (2), gone with the answer
        {"2 2 3", 0, "27 27 0"},
        {"2 0", 37, "37 37"}, // another box stays: the notice waits, and the answer closes only its own
    };
    for (const auto& c : cases)
    {
        int box = c.box;
        EXPECT_EQ(CallText("MenuServicesFixtures.GameCentreNotice", {ToText(c.results), &box}), c.trace)
            << c.results << " under box " << c.box;
    }
}

} // namespace
