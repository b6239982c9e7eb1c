// The settings screen's pages and the achievements screen, run frame by
// frame on a front end of the fixtures' own (320 x 480): taps by the parts'
// places, the profile values they change, what the screens draw.

#include "Classes/GameCentre/GCLib.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/game/SaveFixtureCalls.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string Settings(int startPage, const std::string& steps, const std::string& show)
{
    return CallText("SettingsFixtures.Settings", {&startPage, ToText(steps), ToText(show)});
}

TEST(SettingsScreen, PagesOpenAfterTheBackButtonHasHiddenAndLeadBack)
{
    const struct
    {
        const char* what;
        int startPage;
        const char* steps;
        const char* trace;
    } cases[] = {
        // Screen 6: the main page at once; an entry's tap asks for its page,
        // shown once the back button has shrunk away; back leads to the main
        // page, and back there leaves the screen.
        {"main page, sound, back, leave", 0, "tap:entry0 wait:60 tap:back wait:60 tap:back wait:60",
         "page 0 | page 0>3 | page 3 | page 3>0 | page 0 | page 0>1 | closed"},
        // Screen 7: the names page without a hide first; its back leaves the
        // screen.
        {"names page of screen 7", 5, "wait:60 tap:back wait:60", "page 5 | page 5 | page 5>1 | closed"},
        {"names page from the menu goes back to the menu", 0, "tap:entry2 wait:60 tap:back wait:60",
         "page 0 | page 0>5 | page 5 | page 5>0 | page 0"},
        // The back button takes its time to shrink; meanwhile nothing of the
        // old page reacts: the second entry tapped then is not taken.
        {"no taps while the page changes", 0, "wait:60 tap:entry0 tap:entry1 wait:60",
         "page 0 | page 0 | page 0>3 | page 0>3 | page 3"},
        // A back button that has not appeared yet is at rest hidden: the page
        // changes at once.
        {"a tap before the back button appeared", 0, "tap:entry0 wait:1", "page 0 | page 0>3 | page 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Settings(c.startPage, c.steps, ""), c.trace) << c.what;
}

TEST(SettingsScreen, EntriesTiltAndShiftByTheSeededGenerator)
{
    auto layout = [](int seed, int page) { return CallText("SettingsFixtures.EntryLayout", {&seed, &page}); };
    // Odd entries tilted by -2.437 degrees and shifted (their image with
    // them) by up to 8 reference units (4 pixels); even ones tilted by
    // -1.32 and not shifted; the same seed lays them out the same.
    const std::string main = layout(3, 0);
    EXPECT_EQ(main, layout(3, 0));
    EXPECT_NE(main, layout(4, 0)) << "the shifts do not follow the generator";
    float shift1 = 0, shift3 = 0;
    ASSERT_EQ(std::sscanf(main.c_str(), "-1.32/0 -2.437/%f -1.32/0 -2.437/%f -1.32/0", &shift1, &shift3), 2) << main;
    EXPECT_LE(std::abs(shift1), 4.f);
    EXPECT_LE(std::abs(shift3), 4.f);
    EXPECT_EQ(main.find("apart"), std::string::npos) << main;
    // On the seven-entry help menu the middle entry (3) keeps angle 0 and
    // its place.
    const std::string help = layout(3, 6);
    EXPECT_NE(help.find(" 0/0 "), std::string::npos) << help;
    EXPECT_EQ(help.substr(0, 7), "-1.32/0") << help;
}

TEST(SettingsScreen, SoundPageWritesTheVolumesOnlyWhenTheyChange)
{
    // The music slider dragged to the left end: a fifth of the way a
    // frame, then held at 0; the profile counts a change only in the frames
    // in which a volume changed.
    EXPECT_EQ(Settings(0, "tap:entry0 wait:30 wait:3 hold:music to:0 to:0 to:0 to:0 lift wait:5", "music changes"),
              "page 0 music 50 changes 0 | page 0>3 music 50 changes 0 | page 3 music 50 '50%' changes 0 | "
              "page 3 music 50 '50%' changes 0 | page 3 music 50 '50%' changes 0 | "
              "page 3 music 26.642 '27%' changes 1 | page 3 music 7.956 '8%' changes 2 | "
              "page 3 music 0 '0%' changes 3 | page 3 music 0 '0%' changes 3 | page 3 music 0 '0%' changes 3 | "
              "page 3 music 0 '0%' changes 3");
}

TEST(SettingsScreen, VolumeTextsRoundHalvesToEven)
{
    const struct
    {
        float volume;
        const char* text;
    } cases[] = {{50.5f, "50%"}, {51.5f, "52%"}, {0.f, "0%"}, {100.f, "100%"}, {49.49f, "49%"}, {99.6f, "100%"}};
    for (const auto& c : cases)
    {
        float volume = c.volume;
        EXPECT_EQ(CallText("SettingsFixtures.VolumeText", {&volume}), c.text) << c.volume;
    }
}

TEST(SettingsScreen, OnlineTogglesSwitchAnalyticsAndScoreSharing)
{
    // The analytics toggle switches the module's event logging: no line is
    // written while it is off.
    EXPECT_EQ(CallText("SettingsFixtures.AnalyticsProbe", {ToText("off on off")}),
              "off False +0 | on True +1 | off False +0");
    // The sharing toggle counts one change when it flips, none while it
    // stays.
    EXPECT_EQ(Settings(0, "tap:entry1 wait:30 tap:sharing-off wait:3 tap:sharing-on", "sharing changes"),
              "page 0 sharing True changes 0 | page 0>4 sharing True changes 0 | page 4 sharing True changes 0 | "
              "page 4 sharing False changes 1 | page 4 sharing False changes 1 | page 4 sharing True changes 2");
}

TEST(SettingsScreen, NamesAreStoredWhenThePageIsLeftAndClearedOnceConfirmed)
{
    const struct
    {
        const char* what;
        const char* steps;
        const char* trace;
    } cases[] = {
        // Typed names are stored only when the page is left by its back;
        // the e-mail address in lower case; unwanted characters stripped.
        {"typed then back", "wait:60 type0:Ann\"e type1:Ann@Example.COM tap:back",
         "page 5 name '' shown '' mail '' asked False | page 5 name '' shown '' mail '' asked False | "
         "page 5 name '' shown '' mail '' asked False | page 5 name '' shown '' mail '' asked False | "
         "page 5>1 name 'Anne' shown 'Anne' mail 'ann@example.com' asked False"},
        // A name of spaces is the empty name.
        {"blank name", "wait:60 type0:___ tap:back",
         "page 5 name '' shown '' mail '' asked False | page 5 name '' shown '' mail '' asked False | "
         "page 5 name '' shown '' mail '' asked False | page 5>1 name '' shown '' mail '' asked False"},
        // Log out asks first; its No keeps the names, its Yes stores the
        // empty names at once, before the page is left.
        {"clear", "wait:60 stored tap:clear tap:no tap:clear tap:yes",
         "page 5 name '' shown '' mail '' asked False | page 5 name '' shown '' mail '' asked False | "
         "page 5 name 'Bo' shown 'Bo' mail 'bo@example.com' asked True | "
         "page 5 name 'Bo' shown 'Bo' mail 'bo@example.com' asked True | "
         "page 5 name 'Bo' shown 'Bo' mail 'bo@example.com' asked True | "
         "page 5 name 'Bo' shown 'Bo' mail 'bo@example.com' asked True | "
         "page 5 name '' shown '' mail '' asked False"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Settings(5, c.steps, "names"), c.trace) << c.what;
}

TEST(SettingsScreen, TheGameCentrePlayersAliasInAnyCaseIsStoredMarked)
{
    // A local game centre whose player is "Ann", signed in: the alias typed
    // in other letters is stored with the game centre's marker and shown
    // without it; another name is stored as typed.
    Mirel::ScratchFolder folder;
    const nlohmann::json service = {
        {"localPlayer", "G:ann"},
        {"players", nlohmann::json::array({{{"id", "G:ann"}, {"alias", "Ann"}}, {{"id", "G:bob"}, {"alias", "Bob"}}})},
        {"boards", nlohmann::json::object()}};
    const std::string file = folder.File("centre.json");
    std::ofstream(file) << service.dump();
    Mirel::ResetLayerStateForTests("game centre");
    Mirel::SetGameCentreFile(file);
    ASSERT_EQ(CallText("SettingsFixtures.SignInGameCentre", {}), "signed in");
    const std::string left = "page 5>1 name '";
    const std::string alias = Settings(5, "wait:60 type0:aNN tap:back", "names");
    EXPECT_NE(alias.find(left + "gc:aNN' shown 'aNN'"), std::string::npos) << alias;
    const std::string other = Settings(5, "wait:60 type0:Anne tap:back", "names");
    EXPECT_NE(other.find(left + "Anne' shown 'Anne'"), std::string::npos) << other;
    Mirel::ResetLayerStateForTests("game centre");
    // Without a game centre the alias is a name like any other.
    const std::string plain = Settings(5, "wait:60 type0:aNN tap:back", "names");
    EXPECT_NE(plain.find(left + "aNN' shown 'aNN'"), std::string::npos) << plain;
}

TEST(SettingsScreen, HelpTopicsTellTheirConditions)
{
    // Topics in menu order 8, 9, 11, 12, 10, 13, 14: 9, 11 and 12 tell
    // condition 49, 10, 13 and 14 condition 50, 8 nothing; back from a
    // topic returns to the topic menu, and from the menu to the main page.
    EXPECT_EQ(Settings(0,
                       "tap:entry3 wait:30 tap:entry1 wait:30 tap:back wait:30 tap:entry1 wait:30 tap:back wait:30 "
                       "tap:entry0 wait:30 tap:back wait:30 tap:entry5 wait:30 tap:back wait:30 tap:back wait:30",
                       "topic codes"),
              "page 0 topic 6 | page 0>6 topic 6 | page 6 topic 6 | page 6>6 topic 9 c49 | page 6 topic 9 | "
              "page 6>6 topic 6 | page 6 topic 6 | page 6>6 topic 9 c49 | page 6 topic 9 | page 6>6 topic 6 | "
              "page 6 topic 6 | page 6>6 topic 8 | page 6 topic 8 | page 6>6 topic 6 | page 6 topic 6 | "
              "page 6>6 topic 13 c50 | page 6 topic 13 | page 6>6 topic 6 | page 6 topic 6 | page 6>0 topic 6 | "
              "page 0 topic 6");
}

TEST(SettingsScreen, TextPageParser)
{
    const struct
    {
        const char* bytes;
        const char* result;
    } cases[] = {
        // Five digits, two skipped bytes, CR LF between lines; the last byte
        // closes the last line and is dropped.
        {"00002\r\nfirst\r\nsecond.", "[first|second]"},
        {"00002XXab\r\ncd\n", "[ab|cd]"},
        // Without that byte the last line loses its last character.
        {"00001\r\nabc", "[ab]"},
        // Fewer lines than counted: the rest are empty.
        {"00003\r\none\r\ntwo.", "[one|two|]"},
        {"00000\r\n", "[]"},
        {"00012\r\n", "[|||||||||||]"},
        // Broken resources: one error, no lines.
        {"0x002\r\nab.", "error: has no line count (five digits) at its start"},
        {"-0001\r\nab.", "error: has no line count (five digits) at its start"},
        {"00001\r\nab\r\ncd.", "error: has more lines than its count of 1"},
        {"00001\r\nab\r\n", "error: ends in a line break, where its last line needs one byte after it"},
        {"0001\r\n", "error: has 6 bytes, fewer than the count and its line break"},
        {"", "error: has 0 bytes, fewer than the count and its line break"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallText("SettingsFixtures.TextLines", {ToText(c.bytes)}), c.result) << c.bytes;
}

TEST(AchievementsScreen, GridOfIconsTintedUntilEarned)
{
    // Three to a row from (99, 232) in steps of (174, 141), at half scale;
    // icon 27 alone on the tenth row at y 1501 x 0.5. Earned icons are drawn
    // plainly, the others through the tint (145, 135, 119) / 255.
    EXPECT_EQ(CallText("SettingsFixtures.AchievementGrid", {ToText("")}),
              "notice False 0:49.5,116 5:223.5,186.5 27:49.5,750.5 plain [] tinted 28 tint rgba(0.569,0.529,0.467,1)");
    EXPECT_EQ(
        CallText("SettingsFixtures.AchievementGrid", {ToText("5 8")}),
        "notice False 0:49.5,116 5:223.5,186.5 27:49.5,750.5 plain [5,8] tinted 26 tint rgba(0.569,0.529,0.467,1)");
}

TEST(AchievementsScreen, DetailBoxOpensOnATapAndClosesOnTheNext)
{
    auto steps = [](const char* earned, const char* s) {
        return CallText("SettingsFixtures.AchievementSteps", {ToText(earned), ToText(s)});
    };
    // Earned and unearned texts; the next tap anywhere closes the box; a
    // scroll closes it too.
    EXPECT_EQ(steps("5", "tap5 tapanywhere tap0 scroll"),
              "tap5 detail 5 'Steadiest/31 layers without a wobble.' | tapanywhere detail - | "
              "tap0 detail 0 'Seven High/Build a tower of 21 layers in a classic game.' | scroll detail -");
    // Back: every button shrinks, and the screen goes back only once all 29
    // are idle.
    const std::string leave = steps("", "tapback wait");
    EXPECT_EQ(leave.substr(0, leave.find(" | ")), "tapback detail - closing") << leave;
    EXPECT_NE(leave.find("left after"), std::string::npos) << leave;
}

TEST(AchievementsScreen, MissingPicturesAreReportedNotFatal)
{
    // The test's data folder has none of the screen's pictures: every icon
    // is a placeholder (with a line naming it), and without the panel the
    // screen reports it cannot build rather than failing.
    EXPECT_EQ(CallText("SettingsFixtures.AchievementsWithoutData", {}), "placeholders 28 built False");
}

} // namespace
