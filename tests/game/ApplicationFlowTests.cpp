// The application controller: the screen history as one table (a cap of
// ten, screens 0 and 13 never recorded), the display classes, the session,
// the rating prompt's and the usage request's conditions, the rating reward
// and what a clip number out of range finds.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Text(const char* method, const std::string& argument)
{
    MonoString* text = ToText(argument);
    return CallText(std::string("FlowFixtures.") + method, {text});
}

TEST(ScreenHistory, OneTableOfSteps)
{
    const struct
    {
        const char* what;
        const char* script;
        const char* trace;
    } cases[] = {
        {"the main menu then screen 5 records 2", "push=2 push=5", "2:[] | 5:[2]"},
        {"the screen already shown records nothing", "push=2 push=2", "2:[] | 2:[]"},
        {"from the game nothing is recorded for 13", "push=13 push=5", "13:[] | 5:[]"},
        {"popping an empty history keeps the screen", "push=2 pop", "2:[] | 2:[]"},
        {"popping goes back", "push=2 push=5 pop", "2:[] | 5:[2] | 2:[]"},
        {"back to a screen not recorded does nothing", "push=2 push=5 backto=7", "2:[] | 5:[2] | 5:[2]"},
        {"the transient screen is dismissed", "push=2 push=4 dismiss", "2:[] | 4:[2] | 2:[]"},
        {"only screen 4 is dismissed", "push=2 push=5 dismiss", "2:[] | 5:[2] | 5:[2]"},
        {"a set history ends on its last screen", "set=2,5,6", "6:[2 5 6]"},
        {"a full history takes nothing more", "set=1,2,3,4,5,6,7,8,9,10 push=11",
         "10:[1 2 3 4 5 6 7 8 9 10] | 10:[1 2 3 4 5 6 7 8 9 10]"},
        {"set takes at most ten", "set=1,2,3,4,5,6,7,8,9,10,11", "10:[1 2 3 4 5 6 7 8 9 10]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text("History", c.script), c.trace) << c.what;
}

TEST(DisplayClass, LayoutByScreenWidth)
{
    const struct
    {
        int width, code;
        const char* display; // mode layout layoutScale layoutOffset referenceScale fontScale
    } cases[] = {
        {320, 0, "40 320x480 0.5,0.5 0,0 1,1 1"},
        {640, 0, "41 640x960 1,1 0,0 0.5,0.5 1"},
        {768, 0, "42 768x1024 1,1 64,32 0.4166667,0.46875 1.125"},
        // Not a display class: the layout size and font scale stay as they
        // were (after the tablet), the scales follow that size.
        {0, 45, "45 111x222 0.1734375,0.23125 0,0 2.882883,2.162162 1.125"},
    };
    for (const auto& c : cases)
    {
        int width = c.width, code = c.code;
        EXPECT_EQ(CallText("FlowFixtures.Display", {&width, &code}), c.display) << c.width << " " << c.code;
    }
}

TEST(ApplicationController, RatingPromptAndUsageRequestConditions)
{
    const struct
    {
        int shown, played;
        const char* outcome;
    } prompts[] = {{0, 4, "none"}, {0, 5, "prompt"}, {1, 29, "none"}, {1, 30, "prompt"}, {2, 100, "none"}};
    for (const auto& p : prompts)
    {
        int shown = p.shown, played = p.played;
        EXPECT_EQ(CallText("FlowFixtures.Prompts", {&shown, &played}), p.outcome) << p.shown << "/" << p.played;
    }
    const struct
    {
        bool analytics;
        int connected, platform;
        const char* outcome;
    } usage[] = {{true, 1, 8, "sent"},  {false, 1, 8, "none"}, {true, 0, 8, "none"},
                 {true, 1, 11, "none"}, {true, 1, 12, "none"}, {true, 1, 13, "sent"}};
    for (const auto& u : usage)
    {
        bool analytics = u.analytics;
        int connected = u.connected, platform = u.platform;
        EXPECT_EQ(CallText("FlowFixtures.Usage", {&analytics, &connected, &platform}), u.outcome)
            << u.analytics << " " << u.connected << " " << u.platform;
    }
}

TEST(GameSession, ModesPlayersAndNames)
{
    EXPECT_EQ(Text("Session", "solo-a"), "30 1 [,-,-]");
    EXPECT_EQ(Text("Session", "duo-b"), "33 2 [,,-]");
    // Out of range, a name changes nothing.
    EXPECT_EQ(Text("Session", "duo-b name=0,Ann name=2,Cid name=-1,Dan"), "33 2 [Ann,,-]");
    // The second two-player game keeps the count of the session before.
    EXPECT_EQ(Text("Session", "count=2 name=1,Bea solo-b duo-a"), "32 1 [,-,-]");
    EXPECT_EQ(Text("Session", "count=2 duo-a end"), "0 2 [,,-]");
}

TEST(ApplicationController, RatingRewardAndVariants)
{
    EXPECT_EQ(Text("Messages", "GiveRatingCoins|GiveRatingCoins"), "100");
    EXPECT_EQ(Text("Messages", "giveratingcoins|GiveRatingCoins |Other"), "0");
    int variant = 0;
    EXPECT_EQ(CallText("FlowFixtures.Variant", {&variant}), "0,1 0");
    variant = 1;
    EXPECT_EQ(CallText("FlowFixtures.Variant", {&variant}), "1,0 1");
    variant = 9; // out of range: the default stays
    EXPECT_EQ(CallText("FlowFixtures.Variant", {&variant}), "0,0 0");
}

TEST(GameAudio, ClipNumbersOutOfRangeFindNothing)
{
    const int lookups[][2] = {{1, -1}, {1, 34}, {0, 2}, {2, 1}, {-1, 1}, {1, 6}};
    for (const auto& l : lookups)
    {
        int kind = l[0], id = l[1];
        EXPECT_EQ(CallText("FlowFixtures.Lookup", {&kind, &id}), "none") << kind << " " << id;
    }
}

} // namespace
