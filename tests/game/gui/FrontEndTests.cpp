// The front end: the controller's screens by code (component, background
// variant, settings start page), its navigation over the application
// controller's history and sessions, the pointer record, the popup dialog
// (hidden state, waiting icon, taps, message table).

#include "tests/game/SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string FrontEndText(const char* method, const std::string& argument)
{
    MonoString* text = ToText(argument);
    return CallText(std::string("FrontEndFixtures.") + method, {text});
}

TEST(FrontEndController, ScreenCodesOneTable)
{
    // Component, background variant (2: none chosen), settings start page.
    const struct
    {
        int screen;
        const char* shown;
    } cases[] = {
        {0, "- 2 0"},
        {1, "MenuMarkerScript 1 0"},
        {2, "MainMenuScreen 0 0"},
        {3, "OnlineGamesScreen 1 0"},
        {4, "OnlineAccountScreen 1 0"},
        {5, "LeaderboardScreen 1 0"},
        {6, "SettingsScreen 1 0"},
        {7, "SettingsScreen 1 5"},
        {8, "GameSetupScreen 1 0"},
        {9, "ItemShopScreen 1 0"},
        {10, "OpponentPickerScreen 1 0"},
        {11, "- 2 0"},
        {12, "AchievementsScreen 1 0"},
        {13, "- 2 0"},
        {99, "- 2 0"},
        {-1, "- 2 0"},
    };
    for (const auto& c : cases)
    {
        int screen = c.screen;
        EXPECT_EQ(CallText("FrontEndFixtures.ShowOne", {&screen}), c.shown) << "screen " << c.screen;
    }
}

TEST(FrontEndController, NavigationKeepsTheHistoryInStep)
{
    const struct
    {
        const char* what;
        const char* script;
        const char* trace;
    } cases[] = {
        {"each showing adds a fresh component", "open=2 open=2", "2:[] m0 | 2:[] m0 MainMenuScreen,MainMenuScreen"},
        {"back from the duo game's list skips the account screen", "open=2 open=4 duo-b back",
         "2:[] m0 | 4:[2] m0 | 3:[2] m33 | 2:[] m33 "
         "MainMenuScreen,OnlineAccountScreen,OnlineGamesScreen,MainMenuScreen"},
        {"from any other screen nothing is removed", "open=2 open=5 duo-b back",
         "2:[] m0 | 5:[2] m0 | 3:[2 5] m33 | 5:[2] m33 "
         "MainMenuScreen,LeaderboardScreen,OnlineGamesScreen,LeaderboardScreen"},
        {"the marker screen twice leaves two inert markers", "show=1 show=1",
         "0:[] m0 | 0:[] m0 MenuMarkerScript,MenuMarkerScript"},
        {"back with an empty history opens nothing", "back", "0:[] m0 -"},
        {"the main menu empties the history", "open=5 open=6 open=8 main",
         "5:[] m0 | 6:[5] m0 | 8:[5 6] m0 | 2:[] m0 LeaderboardScreen,SettingsScreen,GameSetupScreen,MainMenuScreen"},
        {"sessions open the setup screen", "open=2 solo-a", "2:[] m0 | 8:[2] m30 MainMenuScreen,GameSetupScreen"},
        {"the second solo game", "open=2 solo-b", "2:[] m0 | 8:[2] m31 MainMenuScreen,GameSetupScreen"},
        {"the first duo game", "open=2 duo-a", "2:[] m0 | 8:[2] m32 MainMenuScreen,GameSetupScreen"},
        {"a set history and a screen", "history=2,5:6", "5:[2 5] m0 SettingsScreen"},
        {"screen 7 is the settings shortcut until the next settings screen",
         "open=7 shortcut open=5 shortcut open=6 shortcut",
         "7:[] m0 shortcut | 5:[7] m0 shortcut | 6:[7 5] m0 main-page SettingsScreen,LeaderboardScreen,SettingsScreen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrontEndText("Navigate", c.script), c.trace) << c.what;
}

TEST(FrontEndController, PointerRecordOncePerFrame)
{
    const struct
    {
        const char* what;
        const char* touches;
        const char* reads;
        const char* trace;
    } cases[] = {
        {"y is flipped to the screen's top", "d@10,100", "read=1", "DH- 10,860 0,0"},
        {"no pointer keeps the position with no movement and no flags", "d@10,100 m@14,90 u@14,90 -",
         "read=1 read=2 read=3 read=4", "DH- 10,860 0,0 | -H- 14,870 4,-10 | --U 14,870 0,0 | --- 14,870 0,0"},
        {"two reads in a frame keep the tap", "d@5,5 u@5,5", "read=1 read=1 read=2 read=2",
         "DH- 5,955 0,0 | DH- 5,955 0,0 | --U 5,955 0,0 | --U 5,955 0,0"},
        {"the delta reads the frame's table, not flipped", "d@0,0 m@3,4", "delta=1 delta=2 read=2 delta=2",
         "d0,0 | d3,4 | -H- 3,956 3,4 | d3,4"},
        {"a reset parks the pointer off the screen", "d@8,8", "read=1 reset", "DH- 8,952 0,0 | --- -10000,-10000 0,0"},
        {"a screen may swallow the release", "d@8,8 u@8,8", "read=1 read=2 clear",
         "DH- 8,952 0,0 | --U 8,952 0,0 | --- 8,952 0,0"},
    };
    for (const auto& c : cases)
    {
        MonoString* touches = ToText(c.touches);
        MonoString* reads = ToText(c.reads);
        EXPECT_EQ(CallText("FrontEndFixtures.Pointer", {touches, reads}), c.trace) << c.what;
    }
}

TEST(FrontEndPopup, HiddenShownHidden)
{
    const struct
    {
        int message;
        const char* text;
        int buttons, size;
        const char* states;
    } cases[] = {
        {3, "", 2, 0,
         "hidden 0 0 -9999999 | shown 3 2 30 'The game server did not answer. Please try again later.' | hidden 0 0 "
         "-9999999 ''"},
        {18, "Your own words", 3, 2, "hidden 0 0 -9999999 | shown 18 3 30 'Your own words' | hidden 0 0 -9999999 ''"},
        // The invitation mail with no mail on the device: its own text says so.
        {14, "", 2, 0,
         "hidden 0 0 -9999999 | shown 14 2 30 'Mail is not set up on this device: no invitation was sent.' | hidden 0 "
         "0 -9999999 ''"},
        // Out of the table: an error line, and nothing shows.
        {42, "", 1, 0, "hidden 0 0 -9999999 | hidden 0 0 -9999999 '' | hidden 0 0 -9999999 ''"},
        {-1, "", 1, 0, "hidden 0 0 -9999999 | hidden 0 0 -9999999 '' | hidden 0 0 -9999999 ''"},
    };
    for (const auto& c : cases)
    {
        int message = c.message, buttons = c.buttons, size = c.size;
        MonoString* text = ToText(c.text);
        EXPECT_EQ(CallText("FrontEndFixtures.PopupLifecycle", {&message, text, &buttons, &size}), c.states)
            << "message " << c.message;
    }
}

TEST(FrontEndPopup, WaitingIconStepsEvery046SecondsOfDrawing)
{
    // Frames 1, 2, 3, then 1 again; the timer falls by the drawn time.
    int message = 1, frames = 20;
    float dt = 0.1f;
    EXPECT_EQ(CallText("FrontEndFixtures.Spinner", {&message, &frames, &dt}), "0 1@5 2@10 3@15 1@20 timer 28");
    // A notice that is no waiting notice keeps its icon.
    message = 3;
    EXPECT_EQ(CallText("FrontEndFixtures.Spinner", {&message, &frames, &dt}), "0 timer 28");
}

TEST(FrontEndPopup, IconReleaseCountsAsTheFirstButtonInStyle4Only)
{
    const struct
    {
        int buttons;
        const char* taps;
        const char* answers;
    } cases[] = {
        // A release on the icon (edges included); a press or a hold on it is
        // no tap, nor is a release beside it.
        {4, "u@30,30 u@60,60 d@30,30 h@30,30 u@61,30", "first first - - - list:FF"},
        {3, "u@30,30", "- list:FF"},
        {5, "u@30,30", "- list:FF"},
    };
    for (const auto& c : cases)
    {
        int buttons = c.buttons;
        MonoString* taps = ToText(c.taps);
        EXPECT_EQ(CallText("FrontEndFixtures.PopupTaps", {&buttons, taps}), c.answers) << "style " << c.buttons;
    }
}

TEST(FrontEndPopup, MessageTableKeepsItsBoundsAndSharedTexts)
{
    // The length bound of each message, entry 0 empty.
    const int bounds[] = {0,  29, 26, 57, 58, 62, 63, 54, 57, 21, 26, 47, 37, 65, 67, 47, 47, 47, 36, 47, 47,
                          47, 47, 34, 23, 33, 62, 27, 29, 75, 64, 74, 64, 71, 74, 33, 30, 31, 44, 36, 67, 30};
    std::string lengths = CallText("FrontEndFixtures.Messages", {});
    ASSERT_EQ(lengths.substr(0, lengths.find(' ')), "42");
    size_t at = lengths.find(' ');
    for (int i = 0; i < 42; ++i)
    {
        size_t next = lengths.find(' ', at + 1);
        int length = std::stoi(lengths.substr(at + 1, next - at - 1));
        if (i == 0)
            EXPECT_EQ(length, 0) << "message 0 is empty";
        else
        {
            EXPECT_GT(length, 0) << "message " << i;
            EXPECT_LE(length, bounds[i]) << "message " << i;
        }
        at = next;
    }
    const struct
    {
        int first;
        const char* same;
    } shared[] = {{3, "3,8"}, {15, "15,16,17,19,20,21,22"}, {1, "1,28"}, {2, "2"}, {25, "25"}};
    for (const auto& s : shared)
    {
        int first = s.first;
        EXPECT_EQ(CallText("FrontEndFixtures.SameMessages", {&first}), s.same) << "message " << s.first;
    }
    const struct
    {
        int message;
        const char* captions;
    } captions[] = {{15, "Retry/Cancel"}, {38, "Play!/Not now"}, {4, "Quit/Stay"},
                    {30, "Play/No"},      {18, "OK/Later"},      {7, "Yes/No"}};
    for (const auto& c : captions)
    {
        int message = c.message;
        EXPECT_EQ(CallText("FrontEndFixtures.Captions", {&message}), c.captions) << "message " << c.message;
    }
}

TEST(FrontEndPopup, DrawsWhereTheLayoutPutsIt)
{
    // The screen dimmed around the upright rectangle that the tilted frame's
    // opaque middle covers (each part with its part of the dimming's
    // picture), the tilted frame (its middle pieces one pixel up
    // to close the seams), the icon, the message and the buttons, on the
    // 640 x 960 design: a notice with OK on a 320 x 480 screen (its message's
    // box ends a gap above the button), and a waiting
    // notice (no button, its base icon under the animated one) in the
    // larger frame, centred on the tablet's 768 x 1024.
    const struct
    {
        int mode, message, buttons, size;
        const char* drawn;
    } cases[] = {
        {40, 3, 2, 0,
         "tex dim (0,0,320,188) uv(0,0.608,1,0.392) rgba(0,0,0,0.35); "
         "tex dim (0,188,27,102) uv(0,0.396,0.084,0.213) rgba(0,0,0,0.35); "
         "tex dim (294,188,26,102) uv(0.919,0.396,0.081,0.213) rgba(0,0,0,0.35); "
         "tex dim (0,290,320,190) uv(0,0,1,0.396) rgba(0,0,0,0.35); "
         "tex top (20,170,280,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex middle (20,209,280,60) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex bottom (20,268,280,40) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); whole info (136,150,48,48); "
         "label TextAlt (20,208,280,45.2) The game server did not answer. Please try again later.; "
         "tex button (120,257.2,80,33) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); label Text (120,257.2,80,33) OK"},
        {42, 1, 1, 2,
         "tex dim (0,0,768,319) uv(0,0.688,1,0.312) rgba(0,0,0,0.35); "
         "tex dim (0,319,118,449) uv(0,0.25,0.154,0.438) rgba(0,0,0,0.35); "
         "tex dim (650,319,118,449) uv(0.846,0.25,0.154,0.438) rgba(0,0,0,0.35); "
         "tex dim (0,768,768,256) uv(0,0,1,0.25) rgba(0,0,0,0.35); "
         "tex top (104,284,560,80) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex middle (104,363,560,120) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex middle (104,482,560,120) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex middle (104,601,560,120) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "tex bottom (104,720,560,80) uv(0,0,1,1) rgba(0.5,0.5,0.5,0.5); "
         "whole wait0 (336,316,96,96); whole wait0 (336,316,96,96); "
         "label TextAlt (104,470,560,156) Connecting to the server..."},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode, message = c.message, buttons = c.buttons, size = c.size;
        EXPECT_EQ(CallText("FrontEndFixtures.PopupDraws", {&mode, &message, &buttons, &size}), c.drawn)
            << "mode " << c.mode << ", message " << c.message;
    }
}

} // namespace
