// The online client's account, game and opponent requests, the status
// poll and the list queries, against scripted server replies: each
// request's good replies and its bad ones (garbage, cut, counts that the
// lines do not hold, nothing), with the state, error code, lists, state
// file and listener after it.

#include "SaveFixtureCalls.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace OnlineRequestCalls
{

// Turns the string into a managed one before the call, so a fixture reached through here has to
// take exactly one text: a poll's reply in the session tests, the name of a stage in the failure
// test.
std::string CallWith(const char* name, const std::string& a)
{
    return CallText(name, {ToText(a)});
}

// The method is found by its name in a string, so the compiler does not check the arguments: their
// order and kinds must match the fixture's. The number goes in by address and the texts as managed
// strings. The address of a parameter is good enough, since it is needed only during the call.
std::string Account(int request, const std::string& name, const std::string& reply)
{
    return CallText("OnlineRequestFixtures.Account", {&request, ToText(name), ToText(reply)});
}

std::string Opponent(int request, const std::string& reply)
{
    return CallText("OnlineRequestFixtures.Opponent", {&request, ToText(reply)});
}

std::string Action(int request, const std::string& reply)
{
    return CallText("OnlineRequestFixtures.Action", {&request, ToText(reply)});
}

// Begins with neither of the status digits 0 and 1, but is long and ends in a line break like a
// good reply, so neither its length nor a missing line end explains the refusal. Wherever a test
// sends it, code 5 is expected.
const char kGarbage[] = "<html>Service unavailable</html>\n";

} // namespace OnlineRequestCalls

using namespace OnlineRequestCalls;

// Compares the whole account state after one reply. A missing name stops the request before it is
// sent, hence the empty sent list. Once sent, a failed request 3 or 6 leaves player -1, while a
// failed check by request 5 keeps player 3. Traced: the reply 1, 7, 1 to request 3 gives player 7
// with signed and server both True.
TEST(OnlineRequests, AccountRequests)
{
    // Refused replies make the client write to the log. The capture is declared before the first
    // call so that it is in place for all of them; the assertions here compare outcomes only.
    Mirel::LogCapture log;
    const struct
    {
        const char* what;
        int request;
        const char* name;
        // What the request is answered with. The text (net) stands for a network failure, not for
        // a body the server sent.
        std::string reply;
        // Compared as one exact string, so a field added to the fixture's text, or a change in its
        // order, means changing each row.
        const char* outcome;
    } cases[] = {
        // Request 3: signs in only with an identifier above -1.
        {"3 no name", 3, "", "1\n7\n0\n", "code 4 busy False player 3 signed False server False names [old] sent []"},
        {"3 signed in", 3, "ann", "1\n7\n1\n",
         "code 0 busy False player 7 signed True server True names [old] sent [signin]"},
        {"3 identifier -1", 3, "ann", "1\n-1\n0\n",
         "code 0 busy False player -1 signed False server False names [old] sent [signin]"},
        {"3 refused", 3, "ann", "0\n2\n",
         "code 2 busy False player -1 signed False server False names [old] sent [signin]"},
        {"3 cut", 3, "ann", "1\n7", "code 5 busy False player -1 signed False server False names [old] sent [signin]"},
        {"3 garbage", 3, "ann", kGarbage,
         "code 5 busy False player -1 signed False server False names [old] sent [signin]"},
        {"3 nothing", 3, "ann", "(net)",
         "code 5 busy False player -1 signed False server False names [old] sent [signin]"},
        // The server's storage failing reads as a failed request.
        {"3 storage failed", 3, "ann", "0\n15\n",
         "code 5 busy False player -1 signed False server False names [old] sent [signin]"},
        // Request 5: busy on every path; refusal 11 fills the suggestions.
        {"5 no name", 5, "", "1\n0\n", "code 1 busy False player 3 signed False server False names [old] sent []"},
        {"5 free", 5, "ann", "1\n0\n",
         "code 0 busy False player 3 signed False server False names [old] sent [account/check]"},
        {"5 taken", 5, "ann", "0\n11\n2\nann1\nann2\n",
         "code 11 busy False player 3 signed False server False names [ann1,ann2] sent [account/check]"},
        {"5 taken without suggestions", 5, "ann", "0\n11\n0\n",
         "code 11 busy False player 3 signed False server False names none sent [account/check]"},
        {"5 other refusal", 5, "ann", "0\n7\n",
         "code 7 busy False player 3 signed False server False names [old] sent [account/check]"},
        {"5 fewer names than the count", 5, "ann", "0\n11\n3\nann1\n",
         "code 5 busy False player 3 signed False server False names [old] sent [account/check]"},
        {"5 a count of 10^9", 5, "ann", "0\n11\n1000000000\nann1\n",
         "code 5 busy False player 3 signed False server False names [old] sent [account/check]"},
        {"5 garbage", 5, "ann", kGarbage,
         "code 5 busy False player 3 signed False server False names [old] sent [account/check]"},
        {"5 nothing", 5, "ann", "(net)",
         "code 5 busy False player 3 signed False server False names [old] sent [account/check]"},
        // Request 6: creates the account.
        {"6 no name", 6, "", "1\n9\n", "code 1 busy False player 3 signed False server False names [old] sent []"},
        {"6 created", 6, "ann", "1\n9\n",
         "code 0 busy False player 9 signed False server False names [old] sent [account/create]"},
        {"6 taken", 6, "ann", "0\n7\n",
         "code 7 busy False player -1 signed False server False names [old] sent [account/create]"},
        {"6 cut", 6, "ann", "1\n",
         "code 5 busy False player -1 signed False server False names [old] sent [account/create]"},
        {"6 garbage", 6, "ann", kGarbage,
         "code 5 busy False player -1 signed False server False names [old] sent [account/create]"},
        {"6 nothing", 6, "ann", "(net)",
         "code 5 busy False player -1 signed False server False names [old] sent [account/create]"},
        {"6 storage failed", 6, "ann", "0\n15\n",
         "code 5 busy False player -1 signed False server False names [old] sent [account/create]"},
    };
    // Rows must not depend on the ones before them: request 5 expects player 3 and the names [old]
    // again although earlier rows ended with player 7 or -1. The fixture therefore has to start
    // from the same state at each call, and rows can be added or moved freely.
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, Account(c.request, c.name, c.reply)) << c.what;
    // Without a password no password field; the signature never covers it.
    EXPECT_EQ("3 pw (none) sig True | 6 pw True hwid device-1 sig True"
              " | 4 [] snid (none) gcid (none) | 4 [account/link] snid fb-9 gcid (none)"
              " | 4 [account/link] snid fb-9 gcid G:7",
              CallText("OnlineRequestFixtures.AccountFields", {}));
}

// The four entries are requests of a single fixture call, in the order they were sent. The time
// goes from 1600 to 2000 after the first and stays there, and the session is carried by the first
// two only, so a change in either shows which request was the first affected.
TEST(OnlineRequests, ASignInsSessionAndTheServersTimeGoWithTheRequestsThatFollow)
{
    Mirel::LogCapture log;
    // After the refusal for want of a session: the sign-in again (signed
    // over its own values; its reply here gives no session), then the next
    // request without the dropped token.
    EXPECT_EQ("1600 session signed | 2000 session signed | 2000 no session unsigned | 2000 no session signed",
              CallText("OnlineRequestFixtures.SessionAndClock", {}));
}

// The bracketed list is the order of posts, and it tells how far the recovery went. Three posts
// mean that the sign-in gave the same player and a session, so the request was repeated. Two mean
// that it stopped after the sign-in, and the code is then still 19 from the first refusal.
TEST(OnlineRequests, ARequestRefusedForWantOfASessionSignsInAgainOnceAndIsSentAgain)
{
    Mirel::LogCapture log;
    const struct
    {
        const char* what;
        // The reply to the sign-in: status, player, a further value, then the session on the
        // fourth line. With 1, 5, 0, new the player is still 5 and the session becomes new;
        // without the fourth line there is no session to repeat the request with.
        const char* signIn;
        // The reply to the repeated request. In the rows whose sign-in does not renew the session
        // it is never reached, so a good reply stands there to show that it has no effect on the
        // outcome.
        const char* again;
        const char* outcome;
    } cases[] = {
        {"renewed", "1\n5\n0\nnew\n", "1\n0\n",
         "[match/search,signin,match/search] code 0 player 5 signed True resent with new signed anew"},
        // A second refusal is the request's answer; no third sign-in.
        {"refused again", "1\n5\n0\nnew\n", "0\n19\n",
         "[match/search,signin,match/search] code 19 player 5 signed True resent with new signed anew"},
        // A sign-in that fails, or gives another player or no session,
        // leaves the first refusal as the answer and the client as it was.
        {"sign-in refused", "0\n2\n", "1\n0\n", "[match/search,signin] code 19 player 5 signed True"},
        {"sign-in lost", "(net)", "1\n0\n", "[match/search,signin] code 19 player 5 signed True"},
        {"another player", "1\n6\n0\nnew\n", "1\n0\n", "[match/search,signin] code 19 player 5 signed True"},
        {"no session", "1\n5\n0\n", "1\n0\n", "[match/search,signin] code 19 player 5 signed True"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, CallText("OnlineRequestFixtures.SessionLost", {ToText(c.signIn), ToText(c.again)}))
            << c.what;
}

// The poll recovers as other requests do, but has further stages to go through, so the repeated
// poll/status must carry on into them. The argument is the reply to that repeat; the first refusal
// and the sign-in belong to the fixture.
TEST(OnlineRequests, APollRefusedForWantOfASessionSignsInAgainAndPollsAtOnce)
{
    Mirel::LogCapture log;
    // An accepted status without games goes straight on to poll/players, with no poll/games
    // between them, and leaves three empty lists.
    EXPECT_EQ("started [RenewSession] [poll/status,signin,poll/status,poll/players] session new lists [][][]",
              CallWith("OnlineRequestFixtures.PollSessionLost", "1\n\n\n"));
    // Refused with 19 a second time, the poll ends there: no poll/players, no second sign-in and
    // no session kept. Without that limit a server that keeps refusing would be asked again and
    // again.
    EXPECT_EQ("started [RenewSession] [poll/status,signin,poll/status] session none lists [][][]",
              CallWith("OnlineRequestFixtures.PollSessionLost", "0\n19\n"));
}

// A game search and a poll are both refused, yet RenewSession starts once and signin appears once
// in the posts. Both are then repeated in their first order, each with the new session, as new/new
// shows.
TEST(OnlineRequests, RequestsThatLoseTheSessionTogetherShareOneSignInAndEachGoesAgain)
{
    Mirel::LogCapture log;
    // Both orders of arrival expect the same text. The late one is the harder: the sign-in has
    // already ended when the poll's refusal comes in, and the poll must be repeated with the
    // session already renewed instead of starting another sign-in.
    for (bool late : {false, true})
        EXPECT_EQ("started [RenewSession] [match/search,poll/status,signin,match/search,poll/status,poll/players] "
                  "again with new/new code 0 lists [][][]",
                  CallText("OnlineRequestFixtures.SharedSignIn", {&late}))
            << (late ? "the poll's refusal came after the sign-in ended" : "both refusals came before it ended");
}

// The client starts with opponent 9, no name and the candidates [old], so those values in a row
// mean that the reply changed nothing. Code 7 in the successful rows of requests 7, 8 and 15 is
// the one left over from before; request 11 sets it to 0. For request 7 a reply cut short ends in
// state 0, whereas a refusal or a lost connection ends in state 16.
TEST(OnlineRequests, OpponentRequests)
{
    Mirel::LogCapture log;
    const struct
    {
        const char* what;
        int request;
        // For request 8 a count comes after the status, then three lines for each candidate. The
        // reply 1, 2, 5, 3, ann, 6, 15, gc:bob gives the names [ann,gc:bob], the identifiers [5,6]
        // and the game counts [3,15]. A candidate with 15 games is still listed here, although
        // request 7 turns down an opponent with as many.
        std::string reply;
        // The opponent's name appears twice, as stored and as shown: gc:bob/bob has the account
        // tag taken off in the second. The told list names the listener's callback and its
        // argument, so a callback that is missing or made twice fails the row.
        const char* outcome;
    } cases[] = {
        // Request 7: 14 games accepted, 15 refused with error 9 (the name is
        // kept); every failure tells the listener and leaves state 4.
        {"7 accepted", 7, "1\n8\n14\ngc:bob\n",
         "state 9 code 7 found True failed False searching False opponent 8 gc:bob/bob candidates [old]nonenone "
         "told []"},
        {"7 opponent at 15 games", 7, "1\n8\n15\ngc:bob\n",
         "state 16 code 9 found False failed True searching False opponent 9 gc:bob/bob candidates [old]nonenone "
         "told [OnRandomMatchResult=False]"},
        {"7 refused", 7, "0\n13\n",
         "state 16 code 13 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnRandomMatchResult=False]"},
        {"7 cut", 7, "1\n8\n",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnRandomMatchResult=False]"},
        {"7 nothing", 7, "(net)",
         "state 16 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnRandomMatchResult=False]"},
        {"7 storage failed", 7, "0\n15\n",
         "state 16 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnRandomMatchResult=False]"},
        // Request 8: n = 0 is found with three empty arrays; a reply without
        // the lines of its count changes no candidate; searching always
        // clears and the listener always hears.
        {"8 none found", 8, "1\n0\n",
         "state 0 code 7 found True failed False searching False opponent 9 / candidates [][][] "
         "told [OnOnlineSearchFinished=True]"},
        {"8 two found", 8, "1\n2\n5\n3\nann\n6\n15\ngc:bob\n",
         "state 0 code 7 found True failed False searching False opponent 9 / candidates [ann,gc:bob][5,6][3,15] "
         "told [OnOnlineSearchFinished=True]"},
        {"8 fewer lines than the count", 8, "1\n2\n5\n3\nann\n",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        {"8 a count of 10^9", 8, "1\n1000000000\n5\n3\nann\n",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        {"8 an identifier that is no number", 8, "1\n1\nx\n3\nann\n",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        {"8 refused", 8, "0\n2\n",
         "state 0 code 2 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        {"8 garbage", 8, kGarbage,
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        {"8 nothing", 8, "(net)",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineSearchFinished=False]"},
        // Request 11 succeeds although an error code was left over.
        {"11 found", 11, "1\ngc:bob\n3\n",
         "state 8 code 0 found True failed False searching False opponent 9 gc:bob/bob candidates [old]nonenone "
         "told [OnNewGameResult=True]"},
        {"11 nothing", 11, "(net)",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnNewGameResult=False]"},
        // Request 15: idle and the listener told in every case.
        {"15 found", 15, "1\n8\ngc:bob\n",
         "state 0 code 7 found True failed False searching False opponent 8 gc:bob/bob candidates [old]nonenone "
         "told [OnOnlineDeviceOpponentFound=True]"},
        {"15 cut", 15, "1\n8",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineDeviceOpponentFound=False]"},
        {"15 nothing", 15, "(net)",
         "state 0 code 5 found False failed True searching False opponent 9 / candidates [old]nonenone "
         "told [OnOnlineDeviceOpponentFound=False]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, Opponent(c.request, c.reply)) << c.what;
    // An empty search leaves shash out altogether but still sends stext, as an empty field. A
    // search for bo sends both.
    EXPECT_EQ("empty shash (none) stext [] | bo shash True stext bo",
              CallText("OnlineRequestFixtures.SearchFields", {}));
}

// The expected text is a sequence of steps, a dash for a step that sends nothing and brackets for
// a registration sent. In order: no address, first registration, same again, another account
// refused, still waiting, tried again, address removed, nothing left to send.
TEST(OnlineRequests, TheProfilesAddressIsRegisteredOnceAndOnlyAsItsDigest)
{
    Mirel::LogCapture log;
    // Nothing without an address; the address in lower case without its
    // spaces, once for the account; again for another account, refused
    // there and tried again after the wait; an address removed is forgotten.
    EXPECT_EQ("- [ann signed] - [ann signed waits] - [ann signed] [none signed] -",
              CallText("OnlineRequestFixtures.AddressRegistration", {}));
}

// Follows a move to the server in its two forms: as the first of a new game, and as a turn in game
// 40, which starts in list 0. Both have to leave the lists alone when the server does not accept,
// as the game would otherwise show as waiting for an opponent who never got the move.
TEST(OnlineRequests, CreateAndSubmitTurn)
{
    Mirel::LogCapture log;
    // Both lambdas hold this folder by reference and pass its path to the fixtures, so it has to
    // be declared before them and outlive their last call.
    Mirel::ScratchFolder folder;
    auto create = [&](bool fresh, bool ended, const std::string& reply) {
        // A good reply is the status and then fields parted by a bar and a tilde, each with a
        // two-letter tag. From 1|~ig0|~ng41 the value after ng becomes the game's identifier,
        // hence game 41 in the outcome.
        return CallText("OnlineRequestFixtures.Create", {ToText(folder.Path() + "/"), &fresh, &ended, ToText(reply)});
    };
    // Fresh: no state, list 0, the listener told; with a move: the state
    // file in Base64, list 1, the opponent told of the new game.
    EXPECT_EQ("state 10 code 0 game 41 lists [41][][] sent [game/create] state (none) ended (none)/(none) push "
              "(none) told [OnRandomMatchResult=False]",
              create(true, false, "1|~ig0|~ng41\n"));
    EXPECT_EQ("state 10 code 0 game 41 lists [][41][] sent [game/create,push/send] state AQID ended (none)/(none) "
              "push turn/41 told []",
              create(false, false, "1|~ig0|~ng41\n"));
    // A first move that ends the game still puts it into list 1, not list 2 as an ended turn does
    // below. What differs from the row before is the ended value sent with the request and the
    // push, over/41 instead of turn/41.
    EXPECT_EQ("state 10 code 0 game 41 lists [][41][] sent [game/create,push/send] state AQID ended 1/8 push over/41 "
              "told []",
              create(false, true, "1|~ig0|~ng41\n"));
    // Without the new game's identifier the reply is invalid: nothing is
    // listed and the client leaves its waiting state.
    const struct
    {
        const char* what;
        std::string reply;
        // Only the beginning of the fixture's text, up to the lists; what was posted is left out
        // of the comparison.
        const char* outcome;
    } failures[] = {
        {"no identifier", "1|~ig0\n", "state 11 code 5 game -1 lists [][][]"},
        {"an identifier that is no number", "1|~ng4x\n", "state 11 code 5 game -1 lists [][][]"},
        {"opponent at 15 games", "0\n9\n", "state 11 code 9 game -1 lists [][][]"},
        {"garbage", kGarbage, "state 11 code 5 game -1 lists [][][]"},
        {"cut", "1", "state 11 code 5 game -1 lists [][][]"},
        {"nothing", "(net)", "state 11 code 5 game -1 lists [][][]"},
    };
    // A find result of 0 means that the text starts with the expected outcome. The second call to
    // create, in the message, runs only when the check fails, because the macro evaluates its
    // message only then; the text printed is that of the second run.
    for (const auto& c : failures)
        EXPECT_EQ(0u, create(false, false, c.reply).find(c.outcome)) << c.what << ": " << create(false, false, c.reply);

    // Plays one turn in game 40. In the outcomes below, sent True goes with the game leaving list
    // 0 and sent False with [40] still in it.
    auto turn = [&](bool ended, const std::string& reply) {
        return CallText("OnlineRequestFixtures.Turn", {ToText(folder.Path() + "/"), &ended, ToText(reply)});
    };
    // The game leaves list 0 only once the server has the turn.
    EXPECT_EQ("state 14 code 0 sent True lists [][40][] record 21 posts [game/turn,push/send] state AQID ended (none) "
              "push Your turn vs ann! turn/40",
              turn(false, "1|~ig0\n"));
    // A turn that ends the game moves it to list 2 with record 0, where a plain turn gives list 1
    // and record 21. The push changes in both its text and its kind.
    EXPECT_EQ("state 14 code 0 sent True lists [][][40] record 0 posts [game/turn,push/send] state AQID ended 1 "
              "push Your game has ended against ann. over/40",
              turn(true, "1|~ig0\n"));
    // Refusal 10 counts as success: the code is 0, the game moves to list 1 and sent is True. Only
    // the push is missing, so the opponent is not told of the turn by this reply.
    EXPECT_EQ("state 14 code 0 sent True lists [][40][] record 21 posts [game/turn] state AQID ended (none) "
              "push (none) (none)",
              turn(false, "0\n10\n"));
    // Any other refusal keeps its own code, 14 here, and goes to the failure state 15. The game
    // stays in list 0, so the turn can be submitted again from there.
    EXPECT_EQ("state 15 code 14 sent False lists [40][][] record -1 posts [game/turn] state AQID ended (none) "
              "push (none) (none)",
              turn(false, "0\n14\n"));
    EXPECT_EQ("state 15 code 5 sent False lists [40][][] record -1 posts [game/turn] state AQID ended (none) "
              "push (none) (none)",
              turn(false, kGarbage));
    // A lost connection ends like garbage. The client cannot know whether the server got the turn,
    // so it keeps the game in list 0 and tells the opponent nothing.
    EXPECT_EQ("state 15 code 5 sent False lists [40][][] record -1 posts [game/turn] state AQID ended (none) "
              "push (none) (none)",
              turn(false, "(net)"));
}

// Loading is all or nothing: a reply is either taken over completely or leaves the cleared values
// and the old state file. The listener gets OnGameOpened in both cases, so it has to look at the
// loaded flag to tell them apart.
TEST(OnlineRequests, LoadReplacesTheStateFileOnlyWithACheckedState)
{
    Mirel::LogCapture log;
    Mirel::ScratchFolder folder;
    auto load = [&](const std::string& reply) {
        return CallText("OnlineRequestFixtures.Load", {ToText(folder.Path() + "/"), ToText(reply)});
    };
    // Fields are found by their tags and not by position: fd comes before fa here, yet the floats
    // come out as 2.5,-1,0.25,4.5, in the order fa, fb, fc, fd. Braces do not occur in Base64, so
    // the fixture has to put a real state in place of {state} for this load to succeed.
    const std::string tokens = "|~op8|~en1|~sf1|~ct3|~fd4.5|~gi18|~st{state}|~fa2.5|~fb-1|~fc0.25|~gtclassic";
    EXPECT_EQ("code 0 loaded True game 40 opponent 8 gc:bob/bob ended True second True counter 3 int 18 floats "
              "2.5,-1,0.25,4.5 text classic outgoing none file replaced told [OnGameOpened]",
              load("1" + tokens + "\n"));
    // The loaded text is the opponent's message; the player's own is not
    // chosen yet, so the turn waits for it. A game without a move yet has
    // no state: the file stays.
    EXPECT_EQ("code 0 loaded True game 40 opponent 8 gc:bob/bob ended False second False counter 0 int 0 floats "
              "0,0,0,0 text  outgoing none file old told [OnGameOpened]",
              load("1|~op8|~st\n"));
    // The outcome shared by all failures, after the code. Values read before the error must not
    // remain: the row with a bad counter has a good opponent 8 and still expects opponent -1.
    const char* reset = "loaded False game -1 opponent -1 / ended False second False counter 0 int 0 floats 0,0,0,0 "
                        "text  outgoing none file old told [OnGameOpened]";
    const struct
    {
        const char* what;
        std::string reply;
        // The server's own refusal code passes through, as 8 does for the reply 0, 8. A reply
        // without a valid opponent gives 4, and the other failures give 5.
        int code;
    } failures[] = {
        {"no opponent", "1|~op-1|~st{state}\n", 4},
        {"bad Base64", "1|~op8|~st@@@@\n", 5},
        {"a state that the snapshot reader refuses", "1|~op8|~stAAECAwQF\n", 5},
        {"cut in the state", "1|~op8|~en0|~sf0|~ct3|~fd0|~gi18|~stAAECAw", 5},
        {"a number that is no number", "1|~op8|~ctthree|~st{state}\n", 5},
        {"refused", "0\n8\n", 8},
        {"status 2", "2\n", 5},
        {"garbage", kGarbage, 5},
        {"nothing", "(net)", 5},
    };
    // The row with the bad counter has a valid state and still expects the old file, so the fields
    // must be checked before the file is written. Writing first would replace a good state with
    // one whose game was never loaded.
    for (const auto& c : failures)
        EXPECT_EQ("code " + std::to_string(c.code) + " " + reset, load(c.reply)) << c.what;
}

// Each call starts with games 40 and 41 in list 0 and acts on 40. When the server agrees, news is
// cleared; on failure news stays True and both games stay in list 0. A reply that is refused or
// unreadable returns the client to state 0, but a lost connection leaves it in state 19. Pushes go
// out only after agreement, and only for requests 13 and 14, to opponent 8.
TEST(OnlineRequests, GameActionsChangeTheListsOnlyWhenTheServerAgreed)
{
    Mirel::LogCapture log;
    const struct
    {
        const char* what;
        int request;
        std::string reply;
        const char* outcome;
    } cases[] = {
        // Request 10 confirms the end: list 2 once the server agreed.
        {"10 confirmed", 10, "1\n",
         "state 19 code 0 lists [41][][40] news False done False sent True announced False posts [game/confirm] "
         "push (none) (none)"},
        {"10 status 2", 10, "2\n",
         "state 0 code 5 lists [40,41][][] news True done False sent False announced True posts [game/confirm] "
         "push (none) (none)"},
        {"10 nothing", 10, "(net)",
         "state 19 code 5 lists [40,41][][] news True done False sent False announced True posts [game/confirm] "
         "push (none) (none)"},
        // Request 12 clears the news; done in every case.
        {"12 acknowledged", 12, "1\n",
         "state 19 code 0 lists [40,41][][] news False done True sent False announced True posts [game/ack] "
         "push (none) (none)"},
        {"12 refused", 12, "0\n8\n",
         "state 0 code 8 lists [40,41][][] news True done True sent False announced True posts [game/ack] "
         "push (none) (none)"},
        // Request 13: the removed game's own identifier goes to its opponent.
        {"13 removed", 13, "1\n",
         "state 19 code 0 lists [41][][] news False done True sent False announced True posts "
         "[game/remove,push/send] push 8 removed/40"},
        {"13 garbage", 13, kGarbage,
         "state 0 code 5 lists [40,41][][] news True done True sent False announced True posts [game/remove] "
         "push (none) (none)"},
        // Request 14: to list 2, idle, the opponent told.
        {"14 ended", 14, "1\n",
         "state 0 code 0 lists [41][][40] news False done False sent False announced True posts "
         "[game/end,push/send] push 8 over/40"},
        {"14 cut", 14, "1",
         "state 0 code 5 lists [40,41][][] news True done False sent False announced True posts [game/end] "
         "push (none) (none)"},
        {"14 nothing", 14, "(net)",
         "state 19 code 5 lists [40,41][][] news True done False sent False announced True posts [game/end] "
         "push (none) (none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, Action(c.request, c.reply)) << c.what;
}

// The brackets list the requests started while the client was in the state. A second entry in
// either would mean that a turn or a confirmation was sent twice.
TEST(OnlineRequests, TurnAndConfirmGoOutOncePerEntryIntoTheirState)
{
    EXPECT_EQ("13: state 13 started [02] | 18: state 18 started [10]", CallText("OnlineRequestFixtures.SendOnce", {}));
}

// With alerts on, polling is slower, though not by one fixed factor: 60 becomes 300 and 100
// becomes 400. With alerts off the value is used as it is. Zero and negative values give 10 with
// either setting, which keeps a bad value from causing a poll on every frame.
TEST(OnlineRequests, PollIntervalFollowsThePushAlertSetting)
{
    const struct
    {
        const char* interval;
        bool alerts;
        const char* outcome;
    } cases[] = {
        {"60", true, "300 [poll/status,poll/players]"},  {"60", false, "60 [poll/status,poll/players]"},
        {"100", true, "400 [poll/status,poll/players]"}, {"100", false, "100 [poll/status,poll/players]"},
        {"0", false, "10 [poll/status,poll/players]"},   {"-5", true, "10 [poll/status,poll/players]"},
    };
    for (const auto& c : cases)
    {
        // A copy is needed because c is const: Mono takes arguments as plain void pointers, and
        // the address of a const field does not convert to one.
        bool alerts = c.alerts;
        EXPECT_EQ(c.outcome, CallText("OnlineRequestFixtures.Interval", {ToText(c.interval), &alerts}))
            << c.interval << " alerts " << c.alerts;
    }
}

// One reply with six games is divided over the three lists. The player query names the own player
// 5 first and then 8 and 9, although several games share opponent 8. After a second poll the
// message count is still 1 while the listener has been told twice: a repeated poll refreshes the
// lists but must not announce game 11 again.
TEST(OnlineRequests, PollRoutesGamesByTurnAndEndPlayer)
{
    // Each list in the reply's order.
    EXPECT_EQ("lists [10,11][12,17][13,15]"
              // Every opponent once, after the own player.
              " | players 5|8|9"
              " | 10:gc:bob/bob news True third True fourth False label Wood v 1,2,7"
              " | 11:gc:bob/bob news False third False fourth True label Wood v 1,2,7"
              // Player 2 in list 1 sees the third flag; player 1 does not.
              " | 12:gc:bob/bob news False third True fourth False label Wood v 1,2,7"
              " | 17:gc:bob/bob news False third False fourth False label Wood v 1,2,7"
              " | 13:cid/cid news False third False fourth False label  v 0,0,0"
              " | own Gold 3,4,5 reals 2,-1,1 server False"
              // The game we ended is announced once.
              " | messages 1 4 Your game has ended against bob. 11"
              " | last 8 told [OnGameListChanged]"
              " | again messages 1 told [OnGameListChanged,OnGameListChanged]",
              CallText("OnlineRequestFixtures.Routing", {}));
}

// A poll asks for the status, then the games, then the players, and the posts show how far it got.
// List 1 holds game 99 beforehand; it must survive a failure at any stage, even the last, so
// results are published only once all stages have succeeded. Stage 0 at the end means that the
// next poll can start.
TEST(OnlineRequests, AFailingPollStageCommitsNothing)
{
    const struct
    {
        // More than a label: the text is passed to the fixture and selects the failure to play, so
        // it has to match a name the fixture knows.
        const char* stage;
        const char* outcome;
    } cases[] = {
        {"status", "lists [][99][] stage 0 told [] posts [poll/status]"},
        {"status code", "lists [][99][] stage 0 told [] posts [poll/status]"},
        {"ids", "lists [][99][] stage 0 told [] posts [poll/status]"},
        {"details", "lists [][99][] stage 0 told [] posts [poll/status,poll/games]"},
        {"short details", "lists [][99][] stage 0 told [] posts [poll/status,poll/games]"},
        {"bad number", "lists [][99][] stage 0 told [] posts [poll/status,poll/games]"},
        {"players", "lists [][99][] stage 0 told [] posts [poll/status,poll/games,poll/players]"},
        // No games: no details request, three empty lists published.
        {"empty", "lists [][][] stage 0 told [OnGameListChanged] posts [poll/status,poll/players]"},
        // 20 games for list 0: the 15 of the reply's first entries.
        {"too many", "lists [100,101,102,103,104,105,106,107,108,109,110,111,112,113,114][][] stage 0 "
                     "told [OnGameListChanged] posts [poll/status,poll/games,poll/players]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, CallWith("OnlineRequestFixtures.Failures", c.stage)) << c.stage;
}

// The times stand on both sides of each limit. Division drops the remainder, so 3599 seconds are
// 59 minutes and 86399 are 23 hours. Exactly 604800 still counts as 7 days, and one second more is
// over a week. A time ahead of the clock, as -30 is, reads as just now.
TEST(OnlineRequests, ListQueries)
{
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {
        {59, "just now"},       {60, "1 minute ago"},    {3599, "59 minutes ago"},
        {3600, "1 hour ago"},   {86399, "23 hours ago"}, {86400, "1 day ago"},
        {604800, "7 days ago"}, {604801, "over a week"}, {-30, "just now"},
    };
    for (const auto& c : cases)
    {
        int seconds = c.seconds;
        EXPECT_EQ(c.text, CallText("OnlineRequestFixtures.TimeAgo", {&seconds})) << c.seconds;
    }
    // These queries must answer even when there is nothing to find: an index beyond the list gives
    // fallbacks such as none, Player, 0 or -1, and an unknown name gives -1 and none, so callers
    // get a value to test. At the end state 17 stays 17 until the game has its ended flag, then
    // becomes 18.
    EXPECT_EQ("counts 11123"
              " | in 40 8 gc:bob bob Wood 3 True 3600 1 hour ago"
              // A record beyond the count is out of range.
              " | beyond 0 0 none Player -1 -1 0 -1 none False 0"
              " | fourth True False False"
              " | end -1"
              // List 0 is searched first.
              " | find 8 gc:bob cid -1 none"
              " | reals 2 -1"
              " | further mixed opponent 12"
              // In 17 without the ended flag nothing happens.
              " | 17 17 18",
              CallText("OnlineRequestFixtures.Queries", {}));
}
