// The online-play client without a server: its game lists, the state
// machine's transition table and per-frame driver, the message stack and
// push intake, request signing and the replies it refuses.

#include "SaveFixtureCalls.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Call1(const char* name, const std::string& argument)
{
    MonoString* text = ToText(argument);
    return CallText(name, {text});
}

} // namespace

TEST(OnlinePlay, GameListsKeepOrderCapacityAndRecords)
{
    EXPECT_EQ("sorted 259"
              // A full list takes nothing and counts nothing.
              " | full 15 0 refused"
              // Into a full list: the last slot drops, the count stays, the
              // record value is the given one.
              " | into full 15 0 50 77 dropped"
              // Into the finished list the record value stays; idle 0.
              " | into 2 77 0"
              " | missing 0 14"
              " | removed 0"
              // A new game (idle 0) comes before older ones; player 1 is us.
              " | newest first 61,60 p1 7"
              // Two resets: the second leaves the previous names empty.
              " | reset [gc:bob/bob] [/] -1 -1",
              CallText("OnlineFixtures.Lists", {}));
}

TEST(OnlinePlay, EveryTransitionOfTheStateMachine)
{
    // Each state's accepted targets besides 0, which every state accepts.
    EXPECT_EQ("0: 1 3 5 20 22\n1: 0 2\n2: 0 8\n3: 0 4 9 16\n4: 0 9 16\n5: 0 6\n6: 0 7\n7: 0 8 17\n8: 0 12\n"
              "9: 0 10\n10: 0 11 16\n11: 0 9\n12: 0 9 13\n13: 0 14\n14: 0 15 16\n15: 0 13\n16: 0\n17: 0 18\n"
              "18: 0 19\n19: 0 16\n20: 0 21\n21: 0 16\n22: 0 16 23\n23: 0\n",
              CallText("OnlineFixtures.Transitions", {}));
}

TEST(OnlinePlay, DriverStartsEachStatesRequestAndRegistersTheIdentity)
{
    EXPECT_EQ("offline [] noplayer []"
              // First idle frame, then not before 300 s of real time.
              " first [04] +200s 1 +300s 2"
              // The level is ready (loaded flag cleared), the turn is taken.
              " | 7 7 unloaded drive 8 12 12"
              // 12 waits for the game's text, counts the turn, then saves
              // the snapshot and submits it.
              " wait 12 done 13 go 14 counter 3 saved 1 [02]"
              // Sent: finish, back exactly one screen, the game reset.
              " sent 0 back 1 cleared game -1"
              " | choose0 0 choose9 2 [11]"
              // No reply within the time-out: idle with code 5.
              " timeout 0 code 5"
              // A turn without a reply goes to its failure state; Retry
              // submits again.
              " | turn timeout 15 code 5 retry 14 [02]",
              CallText("OnlineFixtures.Driver", {}));
}

// A move that ended the game is sent without waiting for a message; a
// game the opponent ended is confirmed; 17 takes no plain end of turn.
TEST(OnlinePlay, AnEndedGameIsSentOrConfirmed)
{
    EXPECT_EQ("own 12 drive 13 submit 14 [02]"
              " | 17 unended 17 ended 18 confirm 19 [10]",
              CallText("OnlineFixtures.EndedGame", {}));
}

TEST(OnlinePlay, MessagesNotificationsCandidatesAndRetry)
{
    EXPECT_EQ("stack 10 m10 empty 0[]"
              // An unknown kind stays; a turn notification without a game is
              // consumed without a message (and a poll starts).
              " | push1 0 left 2 badge 1 polling 0 push2 1 6 your turn left 1"
              // 15 games: error 9, yet the candidate is taken.
              " | cand0 9 8 bob cand1 0 cid bob cand2 9"
              " | retry 11->9:0 15->13:0"
              // The tag is removed only as a prefix.
              " | tags ann xgc:ann plain"
              " | select other list 0 select 20 40 8",
              CallText("OnlineFixtures.Operations", {}));
}

TEST(OnlinePlay, DigestsAreLowercaseSha1OfUtf8)
{
    const struct
    {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        // Its digest holds the byte 0x06: padded to two digits.
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"Vexil \xc3\xa9 \xe5\xa1\x94", "09aa076fa65e4fe278ab4c38bba2b5a4f2f78643"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.digest, Call1("OnlineFixtures.Hash", c.text)) << c.text;
}

TEST(OnlinePlay, RequestsCarryTheirFieldsInOrderWithTheSignatureLast)
{
    const std::string text = CallText("OnlineFixtures.Requests", {});
    EXPECT_EQ(0u, text.find("http://127.0.0.1:9/account/link ver=1.0&acct=gc%3aann&hwid=device-1&dev=")) << text;
    // The request's time and nonce go in just before the signature.
    EXPECT_TRUE(std::regex_search(text, std::regex("&pid=5&when=[0-9]+&nonce=[0-9a-f]{32}&sig=[0-9a-f]{40}&gcid=G%3a")))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("\nhttp://127.0.0.1:9/push/send ver=1.0&to=8&text=Your+turn&custom=turn%0a40&class=2&pid="))
        << text;
}

TEST(OnlinePlay, BadRepliesFailWithCodeFiveAndClearTheFlags)
{
    const struct
    {
        const char* what;
        std::string reply;
        const char* outcome;
    } cases[] = {
        {"success", "1\ngc:bob\n3\n", "state 8 code 0 found True failed False searching False name gc:bob"},
        {"network failure", "(net)", "state 0 code 5 found False failed True searching False name "},
        {"empty", "", "state 0 code 5 found False failed True searching False name "},
        {"one character", "1", "state 0 code 5 found False failed True searching False name "},
        {"no status prefix", "OK\n", "state 0 code 5 found False failed True searching False name "},
        {"a first line that is no number", "1|x\n", "state 0 code 5 found False failed True searching False name "},
        {"status 0 without line 2", "0\n", "state 0 code 5 found False failed True searching False name "},
        {"status 0 with a code", "0\n3\n", "state 0 code 3 found False failed True searching False name "},
        {"cut after the status", "1\n", "state 0 code 5 found False failed True searching False name "},
        {"a count that is no number", "1\nbob\nmany\n", "state 0 code 5 found False failed True searching False name "},
        {"an opponent at 15 games", "1\nbob\n15\n", "state 0 code 9 found False failed True searching False name bob"},
        {"10 MB without prefix", std::string(10 << 20, 'x'),
         "state 0 code 5 found False failed True searching False name "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, Call1("OnlineFixtures.Details", c.reply)) << c.what;
}

TEST(OnlinePlay, ValidateFailAndCancel)
{
    Mirel::LogCapture log;
    EXPECT_EQ("valid", Call1("OnlineFixtures.Validate", "1\n5\n"));
    EXPECT_EQ("valid", Call1("OnlineFixtures.Validate", "0|x"));
    EXPECT_EQ(0, log.CountContaining("Invalid reply"));
    // A reply shorter than a prefix is logged whole, a longer one by its
    // first two characters.
    EXPECT_EQ("invalid", Call1("OnlineFixtures.Validate", "1"));
    EXPECT_EQ("invalid", Call1("OnlineFixtures.Validate", "<html>"));
    EXPECT_EQ(1, log.Count("Invalid reply from game server: 1")) << ::testing::PrintToString(log.All());
    EXPECT_EQ(1, log.Count("Invalid reply from game server: <h")) << ::testing::PrintToString(log.All());
    EXPECT_EQ("fail 0 7 | cancel 0 5 back 1 game -1 count 0 | reset code 2",
              CallText("OnlineFixtures.FailAndCancel", {}));
}
