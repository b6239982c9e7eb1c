// The achievement tracker: which events award what (each once), the
// statistics it keeps in the profile, the analytics lines it sends (only
// with analytics on), its window of the last frame's events, and the
// banners' queue: one at a time in creation order, aged by real time with a
// bounded step, never stalled by a banner that went early.

#include "AnalyticsRecorder.h"
#include "SaveFixtureCalls.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SaveFixtureCalls;

namespace
{

std::string Outcome(const std::string& script)
{
    MonoString* text = ToText(script);
    return CallText("AchievementFixtures.Outcome", {text});
}

std::string AwardsPerEvent(const std::string& setup, const std::string& events)
{
    MonoString* a = ToText(setup);
    MonoString* b = ToText(events);
    return CallText("AchievementFixtures.AwardsPerEvent", {a, b});
}

std::string Analytics(const std::string& script, bool on = true)
{
    EXPECT_TRUE(AnalyticsRecorder::entered);
    AnalyticsRecorder::lines.clear();
    MonoString* text = ToText(script);
    CallText("AchievementFixtures.Analytics", {text, &on});
    std::string lines;
    for (const std::string& line : AnalyticsRecorder::lines)
        lines += (lines.empty() ? "" : "\n") + line;
    return lines;
}

} // namespace

TEST(AchievementTracker, EventsAwardOnceInTheirOrder)
{
    const struct
    {
        const char* what;
        const char* setup;
        const char* events;
        const char* awards;
    } cases[] = {
        // The highest layer award not yet given, one an event.
        {"tower game at 45 layers", "type=31 layers=45 e0", "e4 e4 e4 e4 e4", "20 2 1 0 -"},
        {"tower game at 21 then 24", "type=31 e0", "layers=20 e4 layers=21 e4 layers=24 e4 e4", "- 0 1 -"},
        // Only the highest threshold crossed counts; a later crossing of a
        // lower one is no crossing.
        {"score jump", "type=30 e0 score=35000 e5", "score=120000 e5 score=130000 e5", "8 -"},
        {"scores in steps", "type=30 e0", "score=9000 e5 score=10000 e5 score=45000 e5 score=99999 e5", "- 6 7 -"},
        {"online game at 22 layers", "type=33 e0", "layers=21 e4 layers=22 e4 e31", "- 25 -"},
        {"single-block layers", "type=31 e0", "single=4 e2 single=5 e2 single=10 e2", "- 10 12"},
        {"target streak", "type=30 e0", "streak=2 e2 streak=3 e2", "- 18"},
        {"ten minutes of play", "type=32 e0", "clock=9 e2 clock=10 e2", "- 15"},
        {"online screens", "", "e24 e24 e24 e24 e24 e24", "- - - - 22 -"},
        {"friends", "friend=1 friend=2 friend=3 friend=4", "e25 friend=5 e25", "- 23"},
        // Both boards need a changed entry; both tops for 19.
        {"boards", "", "board=0:5:23 e64 board=1:9:1200 e64 board=0:0:30 board=1:0:60000 e64", "- 16 19"},
        // A game type the tracker does not know keeps the front end's kind.
        {"unknown game type", "type=35 e0 layers=45", "e4", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.awards, AwardsPerEvent(c.setup, c.events)) << c.what;
}

TEST(AchievementTracker, StatisticsOfCollapsesAndOnlineResults)
{
    const struct
    {
        const char* what;
        const char* script;
        const char* outcome;
    } cases[] = {
        {"one tower collapse", "type=31 e0 layers=20 e59", "awarded: | stats: 0=1 4=1 16=20"},
        // The first sum of layers counts every game so far at this height.
        // Thirteen games end: the tenth game or later opens the second page.
        {"first sum after twelve games", "type=31 stat=0:12 e0 layers=20 e59",
         "awarded: | stats: 0=13 4=1 16=260 | unlocked"},
        {"target collapse", "type=30 e0 score=7000 e59", "awarded: | stats: 1=1 4=1 17=7000"},
        {"local duel collapse", "type=32 e0 e59", "awarded: | stats: 3=1 4=1"},
        {"online duel collapse", "type=33 e0 e59", "awarded: | stats: 4=1"},
        {"fifteenth collapse, tenth game", "type=31 stat=4:14 stat=3:9 e0 layers=19 e59",
         "awarded: 9 | stats: 0=1 3=9 4=15 16=19 | unlocked"},
        {"fiftieth games", "type=31 stat=0:49 stat=16:1 e0 layers=19 e59 type=30 stat=1:49 stat=17:1 e0 e59",
         "awarded: 13 14 | stats: 0=50 1=50 4=2 16=20 17=1 | unlocked"},
        {"win win loss", "e60 e60 e61", "awarded: 24 | stats: 2=3 12=2 13=1 14=-1"},
        {"loss win", "e61 e60", "awarded: 24 | stats: 2=2 12=1 13=1 14=1"},
        {"fifth win in a row, tenth result", "stat=14:4 stat=2:9 e60", "awarded: 21 24 27 | stats: 2=10 12=1 14=5"},
        {"forfeit", "stat=14:2 e62:7", "awarded: | stats: 13=1 14=-1"},
        // Five games against one friend, whichever way they went.
        {"five against a friend", "friend=6 opponent=6 e60 e61 e61 e60 e61",
         "awarded: 24 26 | stats: 2=5 12=2 13=3 14=-1"},
        {"online turns", "type=33 e0 layers=22 e31 e31", "awarded: 25 | stats: 15=2"},
        {"turns outside an online game", "type=31 e0 layers=22 e31", "awarded: | stats:"},
        // Reaching 24 layers opens the front end's second page, once.
        {"unlock by layers", "type=31 e0 layers=24 e4", "awarded: 1 | stats: | unlocked"},
        {"unlock by score", "type=30 e0 score=5000 e5", "awarded: | stats: | unlocked"},
        {"a left game counts no moves", "type=31 e0 e1 single=0 e2", "awarded: | stats:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome, Outcome(c.script)) << c.what;
}

TEST(AchievementTracker, AnalyticsLinesOnlyWhileAllowed)
{
    EXPECT_EQ("end:FrontEnd|\n"
              "Game|mode|Tower|timed\n"
              "Collapse|mode|Tower|plain\n"
              "TowerGames1|layers|18|plain\n"
              "Games1Tower||plain\n"
              "Moves|moves|2|plain\n"
              "Collapses1|mode|Tower|plain\n"
              "end:Game|mode|Tower\n"
              "FrontEnd||timed",
              Analytics("type=31 e35 e0 single=0 e2 e2 layers=20 e59 e1 e34"));
    // Each milestone crossed once; the award's banner reports it (the
    // unlock notice at 5000 is no achievement).
    EXPECT_EQ("Game|mode|Target|timed\n"
              "ScoreMilestone|target_score|1000|plain\n"
              "ScoreMilestone|target_score|3000|plain\n"
              "ScoreMilestone|target_score|5000|plain\n"
              "ScoreMilestone|target_score|10000|plain\n"
              "Achievement|target_achievement|target10k|plain",
              Analytics("type=30 e0 score=4000 e5 score=12000 e5 e5"));
    EXPECT_EQ("StatisticsShown|value|7|plain\n"
              "OpponentChoice|choice|friend|plain\n"
              "Message|kind|picture|plain\n"
              "Friends1||plain\n"
              "Forfeit||plain",
              Analytics("e44:7 e28 e72 friend=1 e25 e62:3"));
    // Switched off: nothing is sent, the profile still counts.
    EXPECT_EQ("", Analytics("type=31 e35 e0 layers=45 e4 e59 e24 e1 e34", false));
    EXPECT_EQ("awarded: 20 | stats: 0=1 4=1 5=1 16=45 | unlocked",
              Outcome("type=31 e35 e0 layers=45 e4 e59 e24 e1 e34"));
}

TEST(AchievementTracker, WindowHoldsTheLastFramesFirstSevenEvents)
{
    auto window = [](const std::string& script, const std::string& codes)
    {
        MonoString* a = ToText(script);
        MonoString* b = ToText(codes);
        return CallText("AchievementFixtures.Window", {a, b});
    };
    // Events before the pages exist are not kept.
    EXPECT_EQ("16:no", window("e16 pages tick", "16"));
    // Seven a frame; the eighth is dropped.
    EXPECT_EQ("12:yes 13:yes 14:yes 15:yes 16:yes 17:yes 68:yes 69:no",
              window("pages e12 e13 e14 e15 e16 e17 e68 e69 tick", "12 13 14 15 16 17 68 69"));
    // Repeats take places of their own.
    EXPECT_EQ("2:yes 69:no", window("pages e2 e2 e2 e2 e2 e2 e2 e69 tick", "2 69"));
    // Seen the frame after, gone the frame after that; a game start empties
    // the window.
    EXPECT_EQ("16:no 69:yes", window("pages e16 tick e69 tick", "16 69"));
    EXPECT_EQ("16:no", window("type=31 pages e16 e0 tick", "16"));
}

TEST(AchievementTracker, HistoryKeepsAWindowOfTheLatestCodes)
{
    auto history = [](int events, int seen) { return CallText("AchievementFixtures.History", {&events, &seen}); };
    // A reader that keeps up gets every code since it last looked.
    EXPECT_EQ("kept 5 | read 2 | first 16 | last 2 | seen 5", history(5, 3));
    EXPECT_EQ("kept 5 | read 0 | first - | last - | seen 5", history(5, 5));
    // A long session keeps the latest codes only (at most twice the
    // window between trims); a reader far behind gets the oldest kept on.
    EXPECT_EQ("kept 256 | read 256 | first 2 | last 16 | seen 512", history(512, 0));
    EXPECT_EQ("kept 416 | read 1 | first 16 | last 16 | seen 100000", history(100000, 99999));
    EXPECT_EQ("kept 416 | read 416 | first 2 | last 16 | seen 100000", history(100000, 0));
    EXPECT_EQ("kept 417 | read 301 | first 2 | last 2 | seen 100001", history(100001, 99700));
}

TEST(AchievementTracker, ShownEventNamesItsIndexError)
{
    auto thrown = [](const std::string& script)
    {
        MonoString* text = ToText(script);
        return CallText("AchievementFixtures.Thrown", {text});
    };
    EXPECT_EQ("IndexOutOfRangeException: AchievementShown (event 8): achievement 28 is outside 0 to 27",
              thrown("e8:28"));
    EXPECT_EQ("IndexOutOfRangeException: AchievementShown (event 8): achievement -1 is outside 0 to 27",
              thrown("e8:-1"));
    EXPECT_EQ("", thrown("e8:27"));
    // A game left while none runs records the code and nothing else.
    EXPECT_EQ("awarded: | stats:", Outcome("e1"));
}

TEST(PopupBanner, QueueShowsOneAfterAnother)
{
    auto queue = [](const std::string& kinds, float frameTime, int frames)
    {
        MonoString* text = ToText(kinds);
        return CallText("AchievementFixtures.Queue", {text, &frameTime, &frames});
    };
    // Frames of 1/32 s: two awards of one frame, the second starting when
    // the first has slid out 3 s later. A banner whose update comes after
    // the one that passed it the turn takes its first step in that frame.
    const float frame = 1.0f / 32;
    EXPECT_EQ("0-96 96-191", queue("a a", frame, 400));
    // A kind-1 notice holds the queue for 5 s.
    EXPECT_EQ("0-160 160-255", queue("1 a", frame, 400));
    EXPECT_EQ("0-96 96-255 255-350", queue("0 1 a", frame, 400));
    // A frame of half a second ages a banner as one of 0.05 s does.
    EXPECT_EQ(queue("a", 0.05f, 100), queue("a", 0.5f, 100));
    EXPECT_EQ("0--1", queue("a", 0.5f, 59));
}

TEST(PopupBanner, BannersThatGoEarlyGiveUpTheirTurn)
{
    auto started = [](const std::string& kinds, const std::string& destroyed)
    {
        MonoString* a = ToText(kinds);
        MonoString* b = ToText(destroyed);
        return CallText("AchievementFixtures.QueueWithDestroyed", {a, b});
    };
    // The current one, a waiting one, and two in a row: the rest go on.
    EXPECT_EQ("-1 0 96", started("1 2 3", "0"));
    EXPECT_EQ("0 -1 96", started("1 2 3", "1"));
    EXPECT_EQ("0 -1 -1 96", started("1 2 3 4", "1 2"));
}

TEST(PopupBanner, SlidesInStaysAndSlidesOut)
{
    auto layout = [](bool online, const std::string& ages)
    {
        MonoString* text = ToText(ages);
        return CallText("AchievementFixtures.Layout", {&online, text});
    };
    // 320 x 480: 265 x 80 (integer sixths), centred, sliding up from y 480.
    EXPECT_EQ("0.5 0 1 1 0.5 0 | top 27.5,440,265,20 body 27.5,460,265,60 icon 46.429,452.105,55.789,55.789 "
              "text 115.468,440,163.782,66.75",
              layout(false, "0.25 0 0.5 2.5 2.75 3"));
    // The unlock notice's icon is two thirds as high.
    EXPECT_EQ("1 | top 27.5,400,265,20 body 27.5,420,265,60 icon 46.429,421.589,55.789,36.821 "
              "text 115.468,400,163.782,66.75",
              layout(true, "1"));
}
