// The leaderboard client against a leaderboard host on 127.0.0.1 that serves
// the test's pages and records the posts: the page replies read into the two
// lists and the own entry, the change delay and the time-out on the test's
// frame clock, the local table, the achievement events, and the formatting
// goldens.

#include "SaveFixtureCalls.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/WWW.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

// Entries in the host's form: a field the client does not read (the pad
// text: so a page without a header starts with it), the name, the score and
// the time in minutes, each entry followed by the separator.
std::string Entries(int first, int count)
{
    // Entries(1, 2) gives "0,N1,1001,1.5,0,N2,1002,1.5,": the score is 1000 plus the number, so a
    // cell shows which entry it came from, and 1.5 minutes reads as 01:30.
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "0,N" + std::to_string(i) + "," + std::to_string(1000 + i) + ",1.5,";
    return text;
}

// Each test sets the pages with Serve, makes a client with New and then steps it with Frame or
// Frames, which return the client's state as text. The state gives the own entry as
// name/rank/score/time, then both lists with their loading state, counts and the first and last
// cell.
class LeaderboardClient : public ::testing::Test
{
protected:
    void SetUp() override { Call("LeaderboardFixtures.Reset", {ToText(m_Server.Url("/"))}); }

    // The pages the host serves for offsets 0 and 25; "500" answers with
    // that status, "hang" never answers.
    void Serve(const std::string& first, const std::string& second = "0")
    {
        // The server's handler reads the pages under the same lock, so a page is not changed while
        // it is being copied.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pages[0] = first;
        m_Pages[1] = second;
    }

    void New(int board, int source) { Call("LeaderboardFixtures.New", {&board, &source}); }
    // A frame of dt seconds; a request under way is let finish first.
    std::string Frame(float dt)
    {
        // Real time is spent here, outside the client's frame clock: however slowly the server
        // answers, the client sees just dt pass. The ten seconds keep a lost reply from blocking
        // the test for good; after them the frame runs anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Waiting() && std::chrono::steady_clock::now() < deadline)
        {
            Mirel::UpdateWWWDownloads();
            // Asked again after the update, so that a reply that has just arrived does not cost
            // another wait.
            if (Waiting())
                Mirel::OSHttpTransfer::WaitForActivity(10);
        }
        return CallText("LeaderboardFixtures.Frame", {&dt});
    }
    std::string Frames(int count, float dt)
    {
        // Returns the state after the last frame; the states in between are dropped.
        std::string state;
        for (int i = 0; i < count; ++i)
            state = Frame(dt);
        return state;
    }
    bool Waiting()
    {
        // A request to the hanging page would make each Frame wait out its full ten seconds, so
        // the tests that use it set m_Hanging first and let the frames run on.
        if (m_Hanging)
            return false;
        return *static_cast<bool*>(mono_object_unbox(Call("LeaderboardFixtures.Waiting", {})));
    }
    int Posts() { return *static_cast<int*>(mono_object_unbox(Call("LeaderboardFixtures.Posts", {}))); }
    std::string Events() { return CallText("LeaderboardFixtures.Events", {}); }

    std::mutex m_Mutex;
    std::string m_Pages[2];
    bool m_Hanging = false;
    // Declared last, so that the mutex and the pages exist before the handler can run and outlive
    // the server, members being destroyed in reverse order.
    Mirel::HttpTestServer m_Server{
        [this](const Mirel::HttpTestRequest& request)
        {
            std::string page;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The request for the second page is told by the offset in its body; any other
                // request gets the first page.
                page = m_Pages[request.body.find("offset=25") != std::string::npos ? 1 : 0];
            }
            // The reply is held until the test opens gate 1.
            if (page == "hang")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::WaitGate(1)};
            if (page == "500")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(500, "oops"))};
            // The header promises 500 bytes, but the connection ends after the nine of
            // "x,0,e,A,1".
            if (page == "cut")
                return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(
                                                 200, "x,0,e,A,1", "Content-Length: 500\r\n", false)),
                                             Mirel::HttpTestStep::Cut()};
            return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(200, page))};
        }};
};

TEST_F(LeaderboardClient, RepliesAreReadIntoTheListsAndTheOwnEntry)
{
    struct Case
    {
        const char* name;
        std::string first, second;
        std::string state;
    };
    // A page that starts with "x" has a header: rank 0 means not ranked, and a real rank is
    // followed by name, score and time. A page that starts with "0" has none, so the own entry
    // stays at its loading text. In the last case the counts of list 1 differ, 0 and 1, because
    // the error message takes up a cell without being an entry.
    const Case cases[] = {
        {"the pad text alone", "0", "0", "own No scores yet/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"a two-field header, three entries and a separator after them", "x,0," + Entries(1, 3), "0",
         "own You are not ranked yet/0/0/0 | list 0 done 3: 3 [medal N1 1,001 01:30 .. medal N3 1,003 01:30] | "
         "list 1 done 0: 0"},
        {"the same without the separator after the last entry",
         "x,0," + Entries(1, 3).substr(0, Entries(1, 3).size() - 1), "0",
         "own You are not ranked yet/0/0/0 | list 0 done 3: 3 [medal N1 1,001 01:30 .. medal N3 1,003 01:30] | "
         "list 1 done 0: 0"},
        {"a five-field header with own rank 7", "x,7,Me,5000,9.63," + Entries(1, 2), "0",
         "own Me/7/5000/9.63 | list 0 done 2: 2 [medal N1 1,001 01:30 .. medal N2 1,002 01:30] | list 1 done 0: 0"},
        {"a full first page, then the next", Entries(1, 25), Entries(26, 2),
         "own    Loading.../0/0/0 | list 0 done 25: 25 [medal N1 1,001 01:30 .. 25. N25 1,025 01:30] | "
         "list 1 done 2: 2 [26. N26 1,026 01:30 .. 27. N27 1,027 01:30]"},
        {"40 entries: one page of 25", Entries(1, 40), "0",
         "own    Loading.../0/0/0 | list 0 done 25: 25 [medal N1 1,001 01:30 .. 25. N25 1,025 01:30] | "
         "list 1 done 0: 0"},
        {"garbage", "<html><body>not here</body></html>", "0",
         "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"a header promising more fields than sent", "x,7,Me", "0",
         "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"a rank that is no number", "x,seven,Me,1,1," + Entries(1, 1), "0",
         "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"a status of 500", "500", "0", "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"a cut reply", "cut", "0", "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        // Names of a quarter megabyte are cut where they enter to what a cell
        // can show; a reply past a megabyte is not read at all.
        {"names of a quarter megabyte",
         "x,7," + std::string(256 << 10, 'M') + ",5000,9.63,0," + std::string(256 << 10, 'N') + ",1001,1.5,", "0",
         ("own " + std::string(64, 'M') + "/7/5000/9.63 | list 0 done 1: 1 [medal " + std::string(64, 'N') +
          " 1,001 01:30] | list 1 done 0: 0")},
        {"a reply past a megabyte", Entries(1, 3) + std::string(1 << 20, ' '), "0",
         "own Could not connect/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0"},
        {"an error on list 1 leaves list 0", Entries(1, 25), "500",
         "own Could not connect/0/0/0 | list 0 done 25: 25 [medal N1 1,001 01:30 .. 25. N25 1,025 01:30] | "
         "list 1 done 0: 1 [- Could not connect]"},
    };
    for (const Case& c : cases)
    {
        Serve(c.first, c.second);
        // A new client for each case, so no list or own entry is carried over from the case
        // before.
        New(0, 0);
        // Eight frames make two seconds: the first passes in the delay before a request, and the
        // rest leaves room for both lists to be asked for and read. 0.25 is exact in binary, so
        // the frame times add up without rounding.
        EXPECT_EQ(Frames(8, 0.25f), c.state) << c.name;
    }
    const auto requests = m_Server.Requests();
    // Guards the index below, since requests[0] on an empty list would be undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/leaderboard/list");
    // The device by the MD5 digest of its identifier ("abc"), as the record
    // posts name it.
    EXPECT_EQ(requests[0].body, "list=7&hwid=900150983cd24fb0d6963f7d28e17f72&offset=0&count=25");
}

TEST_F(LeaderboardClient, ChangesWaitASecondAndUnansweredRequestsTimeOut)
{
    Serve(Entries(1, 3));
    New(0, 0);
    EXPECT_EQ(Frame(0.3f).substr(0, 31), "own  Loading./0/0/0 | list 0 lo") << "a loading step every 0.3 s";
    EXPECT_EQ(Frames(2, 0.3f).substr(0, 20), "own    Loading.../0/");
    EXPECT_EQ(Posts(), 0) << "a new client asks nothing within its first second";
    int one = 1, zero = 0;
    Call("LeaderboardFixtures.SetBoard", {&one});
    // The board changes after 0.9 s, just short of the delay, and again 0.9 s later. By the check
    // of Posts below 2.7 s have passed in all, so a delay that was not restarted would have run
    // out.
    Frames(3, 0.3f);
    Call("LeaderboardFixtures.SetBoard", {&zero});
    EXPECT_EQ(Frames(3, 0.3f).substr(0, 20), "own    Loading.../0/") << "the placeholder again after a change";
    EXPECT_EQ(Posts(), 0) << "each change of board restarts the delay";
    Frame(0.3f);
    EXPECT_EQ(Posts(), 1) << "one second after the last change";
    Frames(3, 0.3f);
    EXPECT_EQ(Posts(), 2) << "list 1 after list 0, hidden and then asked with offset 25";

    // Set before the request is made, or the next frames would wait for a reply that does not
    // come.
    m_Hanging = true;
    Serve("hang");
    int source = 1;
    Call("LeaderboardFixtures.SetSource", {&source});
    Frames(4, 0.3f);
    // The change of source starts the delay again, and four frames make 1.2 s, enough for the
    // third request to go out.
    EXPECT_EQ(Posts(), 3);
    EXPECT_NE(Frames(99, 0.3f).find("| list 0 loading 25: 25"), std::string::npos) << "29.7 s after the request";
    // Two more frames bring the wait from 29.7 s to 30.3 s, so the limit lies between them. The 25
    // loading cells are cleared from the list as well.
    EXPECT_EQ(Frames(2, 0.3f), "own The server timed out/0/0/0 | list 0 done 0: 0 | list 1 done 0: 0");
    // Releases the held reply before the fixture takes the server down.
    m_Server.OpenGate(1);
}

TEST_F(LeaderboardClient, TheLocalTableFillsWithoutARequest)
{
    New(0, 2);
    // Four frames make exactly 1.0 s and the list is still loading, so the delay has to be
    // exceeded and not just reached.
    EXPECT_NE(Frames(4, 0.25f).find("| list 0 loading 25: 25"), std::string::npos) << "the first second";
    const std::string first = Frame(0.25f);
    EXPECT_EQ(first.substr(0, 83),
              "own P3/4/700/4.5 | list 0 done 10: 10 [medal P0 1,000 01:30 .. 10. P9 100 10:30] | ")
        << "the best record at index 3: rank 4";
    // The lists fill one per frame: list 1 is still loading in the frame that fills list 0, and is
    // done in the next.
    EXPECT_NE(first.find("list 1 loading"), std::string::npos) << first;
    EXPECT_EQ(Frame(0.25f),
              "own P3/4/700/4.5 | list 0 done 10: 10 [medal P0 1,000 01:30 .. 10. P9 100 10:30] | list 1 done 0: 0");
    int board = 1;
    Call("LeaderboardFixtures.SetBoard", {&board});
    // One frame of 0.1 s is enough, where a restarted delay would take a second. The cells of
    // board 1 show the score without the time.
    EXPECT_EQ(Frame(0.1f).substr(0, 87),
              "own You are not ranked yet/0/0/0 | list 0 done 10: 10 [medal P0 1,000 .. 10. P9 100] | ")
        << "a board change on the local table keeps the running delay; a best record whose time differs";
    EXPECT_EQ(Frame(0.1f), "own You are not ranked yet/0/0/0 | list 0 done 10: 10 [medal P0 1,000 .. 10. P9 100] | "
                           "list 1 done 0: 0");
    EXPECT_EQ(Posts(), 0);
}

TEST_F(LeaderboardClient, ViewEventsOncePerBoardAndSource)
{
    int board = 1, source = 0;
    New(board, source);
    EXPECT_EQ(Events(), "39");
    // The call to Events above also emptied the record, so an empty text here means that nothing
    // new was reported.
    Call("LeaderboardFixtures.SetSource", {&source});
    EXPECT_EQ(Events(), "") << "the same source again reports nothing";
    for (int b : {0, 1})
        for (int s : {0, 1, 2})
        {
            // Starts from the other board and another source, so that both calls below are real
            // changes. The first Events call throws away what the new client itself reported.
            New(b == 0 ? 1 : 0, s == 0 ? 1 : 0);
            Events();
            Call("LeaderboardFixtures.SetBoard", {&b});
            Call("LeaderboardFixtures.SetSource", {&s});
            const std::string events = Events();
            const int expected[2][3] = {{36, 42, 37}, {39, 43, 40}};
            // The change of board can report an event before the change of source does, so the
            // last number is the one compared. With a single number rfind gives npos, and npos + 1
            // wraps to 0, which takes the whole text.
            EXPECT_EQ(events.substr(events.rfind(' ') + 1), std::to_string(expected[b][s]))
                << "board " << b << " source " << s << ": " << events;
        }
}

TEST_F(LeaderboardClient, FormattingGoldens)
{
    // Times are minutes with a decimal fraction: 9.63 is 9 minutes and 0.63 * 60 = 37.8 seconds,
    // rounded to 09:38. A text that is no number reads as 00:00. The two cell cases take the same
    // score and time, and the cell of board 1 leaves the time out.
    const char* const cases[][3] = {
        {"group", "1234567", "1,234,567"}, {"group", "123456", "123,456"},
        {"group", "999", "999"},           {"value", "9.63", "09:38"},
        {"value", "12.5", "12:30"},        {"value", "12", "12:00"},
        {"value", "garbage", "00:00"},     {"cell0", "1234 9.63", "1,234 09:38"},
        {"cell1", "1234 9.63", "1,234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallText("LeaderboardFixtures.Format", {ToText(c[0]), ToText(c[1])}), c[2]) << c[0] << " " << c[1];
}

TEST_F(LeaderboardClient, MovingScrollsTheCellsAndKeepsTheElement)
{
    New(0, 2);
    float dx = 0, dy = -100;
    Call("LeaderboardFixtures.MoveBy", {&dx, &dy});
    Call("LeaderboardFixtures.MoveBy", {&dx, &dy});
    // The two moves of -100 add up to the -200 reported first, which a single move could not show.
    EXPECT_EQ(CallText("LeaderboardFixtures.Extent", {}), "-200 -100 100");
}

} // namespace
