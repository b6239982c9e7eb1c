// The game server as the leaderboard and launch statistics host: record
// posts and board pages as the game's profile and leaderboard client send
// them, the period on a clock of the test's, launch reports, malformed
// requests, and a restart on the same database.

#include "tools/gameserver/GameServer.Scores.h"
#include "tools/gameserver/GameServer.h"
#include "tools/gameserver/WireFormat.h"

#include "support/ScratchFolder.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Mirel::ScratchFolder;
using ScoreFields = std::vector<std::pair<std::string, std::string>>;

// Monday 2026-12-14 12:00 UTC, in period 2971.
constexpr int64_t kMonday = 1797249600;
constexpr int64_t kWeek = 7 * 86400;

std::string ScoreBody(const ScoreFields& fields)
{
    std::string body;
    for (const auto& field : fields)
        body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(field.first) + "=" +
                httplib::detail::encode_query_param(field.second);
    return body;
}

// A device: its MD5 digest, as both the record posts and the pages name it
// (32 hexadecimal digits made from one number).
std::string Md5Of(int device)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%032x", device + 1);
    return text;
}

class ScoreBoardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameServer::SetScoreClock([this] { return now; });
        Open();
    }
    void TearDown() override
    {
        server.reset();
        GameServer::SetScoreClock(nullptr);
    }

    void Open()
    {
        server.reset();
        GameServer::Options options;
        options.database = folder.Path() + "/scores.sqlite";
        options.secret = "test-secret";
        server = std::make_unique<GameServer::Server>(options);
    }

    GameServer::Reply Post(const std::string& path, const ScoreFields& fields)
    {
        return server->Handle(path, ScoreBody(fields));
    }

    // A record post of the profile: board 0 posts layers, board 1 a score;
    // a period post carries the period.
    GameServer::Reply Record(int board, bool periodPost, int device, const std::string& name, int score, double time)
    {
        const char* paths[2][2] = {{WireFormat::PathTowerBest, WireFormat::PathTowerPeriod},
                                   {WireFormat::PathTargetBest, WireFormat::PathTargetPeriod}};
        char timeText[32];
        std::snprintf(timeText, sizeof(timeText), "%g", time);
        ScoreFields fields = {
            {WireFormat::FieldRecordName, name},
            {board == 0 ? WireFormat::FieldTowerScore : WireFormat::FieldTargetScore, std::to_string(score)},
            {WireFormat::FieldRecordTime, timeText},
            {WireFormat::FieldRecordDevice, Md5Of(device)},
            {WireFormat::FieldAppName, "Vexil"},
            {WireFormat::FieldRecordHardware, "Linux"}};
        if (periodPost)
            fields.push_back({WireFormat::FieldRecordPeriod, std::to_string(GameServer::CurrentPeriod())});
        return Post(paths[board][periodPost ? 1 : 0], fields);
    }

    // The leaderboard client's page request.
    GameServer::Reply Page(const std::string& list, int device, int offset, int count = 25)
    {
        return Post(WireFormat::PathLeaderboardPage, {{WireFormat::FieldList, list},
                                                      {WireFormat::FieldHardwareId, Md5Of(device)},
                                                      {WireFormat::FieldOffset, std::to_string(offset)},
                                                      {WireFormat::FieldCount, std::to_string(count)}});
    }

    ScratchFolder folder;
    int64_t now = kMonday;
    std::unique_ptr<GameServer::Server> server;
};

} // namespace

TEST_F(ScoreBoardsTest, PagesListTheBestFirstWithTheOwnPlace)
{
    // Higher score first, then the shorter time; a comma in a name would
    // split the reply's fields and becomes a space.
    ASSERT_EQ(Record(0, false, 1, "Ann", 40, 3.0).httpStatus, 200);
    ASSERT_EQ(Record(0, false, 2, "Bob", 30, 2.5).httpStatus, 200);
    ASSERT_EQ(Record(0, false, 3, "Cy,D", 30, 4.0).httpStatus, 200);
    ASSERT_EQ(Record(1, false, 4, "Dee", 1234567, 0.5).httpStatus, 200);
    EXPECT_EQ(Page("7", 2, 0).body, "1,2,Bob,30,2.5,1,Ann,40,3,2,Bob,30,2.5,3,Cy D,30,4,");
    // Without an own entry the header is the pad; the other board.
    EXPECT_EQ(Page("6", 1, 0).body, "1,0,1,Dee,1234567,0.5,");
    // The current period's lists hold only period posts.
    EXPECT_EQ(Page("13", 2, 0).body, "1,0,");
    EXPECT_EQ(Page("12", 2, 0).body, "1,0,");
}

TEST_F(ScoreBoardsTest, AWorseRecordKeepsTheDevicesBest)
{
    ASSERT_EQ(Record(0, false, 1, "Ann", 40, 3.0).httpStatus, 200);
    Record(0, false, 1, "Ann", 35, 1.0);
    Record(0, false, 1, "Ann", 40, 3.5);
    EXPECT_EQ(Page("7", 1, 0).body, "1,1,Ann,40,3,1,Ann,40,3,");
    // The same score in less time, and a new name, replace it.
    Record(0, false, 1, "Annie", 40, 2.0);
    EXPECT_EQ(Page("7", 1, 0).body, "1,1,Annie,40,2,1,Annie,40,2,");
}

TEST_F(ScoreBoardsTest, SecondPageFollowsTheFirstAndAPageHoldsAtMost25)
{
    for (int device = 0; device < 30; ++device)
        ASSERT_EQ(Record(1, false, device, "P" + std::to_string(device), 1000 - device, 1.0).httpStatus, 200);
    // Ask for 40: 25 come, ranks 1 to 25, and the own place of device 7.
    const std::string first = Page("6", 7, 0, 40).body;
    EXPECT_EQ(first.rfind("1,8,P7,993,1,1,P0,1000,1,2,P1,999,1,", 0), 0u) << first;
    EXPECT_NE(first.find(",25,P24,976,1,"), std::string::npos) << first;
    EXPECT_EQ(first.find(",26,"), std::string::npos) << first;
    EXPECT_EQ(Page("6", 7, 25).body, "1,8,P7,993,1,26,P25,975,1,27,P26,974,1,28,P27,973,1,29,P28,972,1,30,P29,971,1,");
    EXPECT_EQ(Page("6", 7, 50).body, "1,8,P7,993,1,");
}

TEST_F(ScoreBoardsTest, PeriodListsFollowTheClock)
{
    EXPECT_EQ(GameServer::CurrentPeriod(), 2971);
    // A period post answers the current period.
    const GameServer::Reply posted = Record(0, true, 1, "Ann", 12, 1.5);
    EXPECT_EQ(posted.httpStatus, 200);
    EXPECT_EQ(posted.body, "2971");
    EXPECT_EQ(Page("13", 1, 0).body, "1,1,Ann,12,1.5,1,Ann,12,1.5,");
    // Sunday night is the same week; Monday the next.
    now = kMonday + 6 * 86400 + 86399 - 12 * 3600;
    EXPECT_EQ(GameServer::CurrentPeriod(), 2971);
    now = kMonday + kWeek - 12 * 3600;
    EXPECT_EQ(GameServer::CurrentPeriod(), 2972);
    EXPECT_EQ(Page("13", 1, 0).body, "1,0,");
    EXPECT_EQ(Page("7", 1, 0).body, "1,0,");
}

TEST_F(ScoreBoardsTest, MalformedRequestsAreRefusedAndStoreNothing)
{
    const std::string md5 = Md5Of(1), sha1(40, 'a');
    const struct
    {
        const char* what;
        const char* path;
        ScoreFields fields;
    } cases[] = {
        {"unknown list",
         WireFormat::PathLeaderboardPage,
         {{"list", "8"}, {"hwid", md5}, {"offset", "0"}, {"count", "25"}}},
        {"short digest",
         WireFormat::PathLeaderboardPage,
         {{"list", "7"}, {"hwid", "abc"}, {"offset", "0"}, {"count", "25"}}},
        {"negative offset",
         WireFormat::PathLeaderboardPage,
         {{"list", "7"}, {"hwid", md5}, {"offset", "-1"}, {"count", "25"}}},
        {"count 0", WireFormat::PathLeaderboardPage, {{"list", "7"}, {"hwid", md5}, {"offset", "0"}, {"count", "0"}}},
        {"count missing", WireFormat::PathLeaderboardPage, {{"list", "7"}, {"hwid", md5}, {"offset", "0"}}},
        {"score of letters",
         WireFormat::PathTowerBest,
         {{"player_name", "X"}, {"layers", "ten"}, {"time", "1"}, {"device", md5}}},
        {"time not a number",
         WireFormat::PathTowerBest,
         {{"player_name", "X"}, {"layers", "10"}, {"time", "NaN"}, {"device", md5}}},
        {"time infinite",
         WireFormat::PathTowerBest,
         {{"player_name", "X"}, {"layers", "10"}, {"time", "1e999"}, {"device", md5}}},
        {"score too large",
         WireFormat::PathTargetBest,
         {{"player_name", "X"}, {"score", "99999999999"}, {"time", "1"}, {"device", md5}}},
        {"no device", WireFormat::PathTowerBest, {{"player_name", "X"}, {"layers", "10"}, {"time", "1"}}},
        {"period missing",
         WireFormat::PathTowerPeriod,
         {{"player_name", "X"}, {"layers", "10"}, {"time", "1"}, {"device", md5}}},
        {"launch date", WireFormat::PathLaunchReport, {{"device", md5}, {"first", "2026-12"}}},
        {"launch record 31",
         WireFormat::PathLaunchReport,
         {{"device", md5}, {"first", "2026-12-1"}, {"date31", "2026-12-1"}, {"count31", "1"}}},
    };
    for (const auto& c : cases)
    {
        const GameServer::Reply reply = Post(c.path, c.fields);
        EXPECT_EQ(reply.httpStatus, 400) << c.what << ": " << reply.body;
    }
    EXPECT_EQ(Page("7", 1, 0).body, "1,0,");
    // The SHA-1 digest of earlier clients' pages names no record's device:
    // the page comes without an own place.
    ASSERT_EQ(Record(0, false, 1, "Ann", 40, 3.0).httpStatus, 200);
    EXPECT_EQ(
        Post(WireFormat::PathLeaderboardPage, {{"list", "7"}, {"hwid", sha1}, {"offset", "0"}, {"count", "25"}}).body,
        "1,0,1,Ann,40,3,");
    // A body that is no form at all.
    EXPECT_EQ(server->Handle(WireFormat::PathLeaderboardPage, "%zz").httpStatus, 400);
}

TEST_F(ScoreBoardsTest, RecordsAndLaunchesSurviveARestartAndTheHostAnswersOverHttp)
{
    ASSERT_EQ(Record(1, false, 5, "Eve", 500, 2.0).httpStatus, 200);
    const GameServer::Reply report = Post(WireFormat::PathLaunchReport, {{"hardware", "Linux"},
                                                                         {"app", "Vexil"},
                                                                         {"version", "1.6"},
                                                                         {"device", Md5Of(5)},
                                                                         {"first", "2026-12-1"},
                                                                         {"date1", "2026-12-1"},
                                                                         {"count1", "5"},
                                                                         {"date2", "2026-12-14"},
                                                                         {"count2", "1"}});
    EXPECT_EQ(report.httpStatus, 200) << report.body;
    Open();
    const int port = server->Start();
    httplib::Client client("127.0.0.1", port);
    auto period = client.Get(std::string("/") + WireFormat::PathLeaderboardPeriod);
    ASSERT_TRUE(period);
    EXPECT_EQ(period->status, 200);
    EXPECT_EQ(period->body, "2971");
    auto page = client.Post(std::string("/") + WireFormat::PathLeaderboardPage,
                            ScoreBody({{"list", "6"}, {"hwid", Md5Of(5)}, {"offset", "0"}, {"count", "25"}}),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "1,1,Eve,500,2,1,Eve,500,2,") << "the device that posted finds its own place";
    server->Stop();
}
