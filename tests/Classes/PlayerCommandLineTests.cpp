// The player's options: their values, their checks and what a mistake says.

#include "Classes/PlayerCommandLine.h"

#include <gtest/gtest.h>

using namespace Mirel;

// The first command line mixes flags, options with a value and repeated options. Giving --headless
// twice is no mistake, and the repeatable options append to their lists where a second value might
// have replaced the first. The network ports and the web limits are parsed into records of their
// own.
TEST(PlayerCommandLine, ReadsEveryOption)
{
    PlayerOptions options;
    std::string error;
    ASSERT_EQ(ParsePlayerCommandLine({"--data",          "/games/vexil/Data",
                                      "--headless",      "--draw-screenshots-only",
                                      "--resolution",    "640x960",
                                      "--fixed-fps",     "60",
                                      "--quit-after",    "120",
                                      "--screenshot",    "last.png",
                                      "--audio-mix",     "mix.wav",
                                      "--frame-times",   "frames.txt",
                                      "--seed",          "2147483647",
                                      "--screenshot-at", "30:a.png",
                                      "--screenshot-at", "7:dir/b:c.png",
                                      "--stop-at",       "950",
                                      "--stop-at",       "12",
                                      "--unpaced",       "--headless"},
                                     options, error),
              kPlayerCommandLineRun)
        << error;
    EXPECT_EQ(options.dataFolder, "/games/vexil/Data");
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 960);
    EXPECT_EQ(options.fixedFps, 60);
    EXPECT_EQ(options.quitAfterFrames, 120);
    EXPECT_EQ(options.screenshotPath, "last.png");
    // In the order given; a file name may hold a colon of its own.
    const std::vector<std::pair<int, std::string>> shots = {{30, "a.png"}, {7, "dir/b:c.png"}};
    EXPECT_EQ(options.frameScreenshots, shots);
    // The list is not sorted: 950 stays ahead of 12, as on the command line.
    EXPECT_EQ(options.stopFrames, (std::vector<int>{950, 12}));
    EXPECT_TRUE(options.drawScreenshotsOnly);
    EXPECT_TRUE(options.unpaced);
    EXPECT_TRUE(options.hasSeed);
    // The largest seed accepted, 2 to the power of 31 less 1; one more is refused in the table of
    // mistakes below.
    EXPECT_EQ(options.seed, 2147483647u);

    PlayerOptions network;
    ASSERT_EQ(ParsePlayerCommandLine({"--network-connect", "4000", "--network-proxy", "4001"}, network, error),
              kPlayerCommandLineRun)
        << error;
    EXPECT_EQ(network.networkConnectPort, 4000);
    EXPECT_EQ(network.networkProxyPort, 4001);
    // These two look at the first record again, not at the network one.
    EXPECT_EQ(options.audioMixPath, "mix.wav");
    EXPECT_EQ(options.frameTimesPath, "frames.txt");

    PlayerOptions web;
    // Read before any parsing, so these are the defaults of a fresh record: 60 seconds idle and
    // 600 in all.
    EXPECT_EQ(web.webIdleSeconds, 60.0);
    EXPECT_EQ(web.webTotalSeconds, 600.0);
    // The value is IDLE,TOTAL in seconds. Fractions are accepted and so is 0, while a negative
    // number is refused. Both 0.5 and 0 are exact in binary, so comparing for plain equality is
    // enough.
    ASSERT_EQ(ParsePlayerCommandLine({"--web-time-limits", "0.5,0"}, web, error), kPlayerCommandLineRun) << error;
    EXPECT_EQ(web.webIdleSeconds, 0.5);
    EXPECT_EQ(web.webTotalSeconds, 0.0);
}

// Holds both ends of the accepted range. 4096 and 1 pass here; just outside it, 4097 and 0 are
// refused in the table of mistakes.
TEST(PlayerCommandLine, TheLargestResolutionIsAccepted)
{
    PlayerOptions options;
    std::string error;
    ASSERT_EQ(ParsePlayerCommandLine({"--resolution", "4096x4096"}, options, error), kPlayerCommandLineRun) << error;
    EXPECT_EQ(options.width, kPlayerMaxResolution);
    EXPECT_EQ(options.height, kPlayerMaxResolution);
    // Parsing into the same record again replaces the earlier size: the width goes from 4096 to 1.
    ASSERT_EQ(ParsePlayerCommandLine({"--resolution", "1x1"}, options, error), kPlayerCommandLineRun) << error;
    EXPECT_EQ(options.width, 1);
}

// An empty argument list is a valid run. A fixedFps of 0 can only mean that the option was not
// given, because the parser refuses --fixed-fps 0; in the same way --data refuses an empty folder,
// so an empty dataFolder means that none was named.
TEST(PlayerCommandLine, DefaultsToAPortraitWindowRunningUntilClosed)
{
    PlayerOptions options;
    std::string error;
    ASSERT_EQ(ParsePlayerCommandLine({}, options, error), kPlayerCommandLineRun);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 480);
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.drawScreenshotsOnly) << "every frame is drawn";
    EXPECT_FALSE(options.unpaced) << "a window keeps the display's pace";
    EXPECT_EQ(options.fixedFps, 0) << "game time follows real time";
    EXPECT_EQ(options.quitAfterFrames, 0);
    EXPECT_TRUE(options.dataFolder.empty());
    EXPECT_FALSE(options.hasSeed) << "each run draws its own random numbers";
}

// Help is the answer even though --headless comes before it. Only the returned code is checked,
// not what the records hold, and --version is tried on its own.
TEST(PlayerCommandLine, HelpAndVersionWinOverRunning)
{
    PlayerOptions options;
    std::string error;
    EXPECT_EQ(ParsePlayerCommandLine({"--headless", "--help"}, options, error), kPlayerCommandLineHelp);
    PlayerOptions other;
    EXPECT_EQ(ParsePlayerCommandLine({"--version"}, other, error), kPlayerCommandLineVersion);
}

// The whole message is compared, not a part of it, so a change of wording in the parser has to be
// made in this table too.
TEST(PlayerCommandLine, MistakesAreErrorsWithAMessage)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };
    // A bare word such as mainData is an unknown option, not a data folder. Numbers must fill the
    // whole value, so 60fps and a 7 with a space after it are refused. For --resolution, 4097 is a
    // number over the limit and gets the message about 4096 points, while 99999999999, too big for
    // a 32-bit integer, gets the one about the format. The ports and the seed are tried one past
    // their top value: 65536 and 2147483648.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"mainData"}, "unknown option 'mainData'"},
        {{"--data"}, "option --data needs a value"},
        {{"--data", ""}, "option --data needs a folder"},
        {{"--resolution", "320"}, "option --resolution needs WIDTHxHEIGHT, for example 320x480, not '320'"},
        {{"--resolution", "0x480"}, "option --resolution needs WIDTHxHEIGHT, for example 320x480, not '0x480'"},
        {{"--resolution", "-320x480"}, "option --resolution needs WIDTHxHEIGHT, for example 320x480, not '-320x480'"},
        {{"--resolution", "16384x16384"}, "option --resolution takes at most 4096 points a side, not '16384x16384'"},
        {{"--resolution", "4097x480"}, "option --resolution takes at most 4096 points a side, not '4097x480'"},
        {{"--resolution", "320x4097"}, "option --resolution takes at most 4096 points a side, not '320x4097'"},
        {{"--resolution", "320x99999999999"},
         "option --resolution needs WIDTHxHEIGHT, for example 320x480, not '320x99999999999'"},
        {{"--fixed-fps", "0"}, "option --fixed-fps needs a number of frames a second from 1 to 1000, not '0'"},
        {{"--fixed-fps", "60fps"}, "option --fixed-fps needs a number of frames a second from 1 to 1000, not '60fps'"},
        {{"--quit-after", "99999999999"},
         "option --quit-after needs a number of frames of at least 1, not '99999999999'"},
        {{"--screenshot", ""}, "option --screenshot needs a file name"},
        {{"--screenshot-at", "shot.png"},
         "option --screenshot-at needs FRAME:FILE, for example 30:frame.png, not 'shot.png'"},
        {{"--screenshot-at", "0:shot.png"},
         "option --screenshot-at needs FRAME:FILE, for example 30:frame.png, not '0:shot.png'"},
        {{"--screenshot-at", "30:"}, "option --screenshot-at needs FRAME:FILE, for example 30:frame.png, not '30:'"},
        {{"--stop-at", "0"}, "option --stop-at needs a frame number from 1, not '0'"},
        {{"--stop-at", "ten"}, "option --stop-at needs a frame number from 1, not 'ten'"},
        {{"--screenshot-at", "x:shot.png"},
         "option --screenshot-at needs FRAME:FILE, for example 30:frame.png, not 'x:shot.png'"},
        {{"--network-proxy", "0"}, "option --network-proxy needs a port from 1 to 65535, not '0'"},
        {{"--network-proxy", "65536"}, "option --network-proxy needs a port from 1 to 65535, not '65536'"},
        {{"--audio-mix", ""}, "option --audio-mix needs a file name"},
        {{"--frame-times", ""}, "option --frame-times needs a file name"},
        {{"--web-time-limits", "60"},
         "option --web-time-limits needs IDLE,TOTAL in seconds, for example 60,600, not '60'"},
        {{"--web-time-limits", "-1,600"},
         "option --web-time-limits needs IDLE,TOTAL in seconds, for example 60,600, not '-1,600'"},
        {{"--web-time-limits", "60,10m"},
         "option --web-time-limits needs IDLE,TOTAL in seconds, for example 60,600, not '60,10m'"},
        {{"--web-time-limits", "nan,600"},
         "option --web-time-limits needs IDLE,TOTAL in seconds, for example 60,600, not 'nan,600'"},
        {{"--seed"}, "option --seed needs a value"},
        {{"--seed", "x"}, "option --seed needs a number from 0 to 2147483647, not 'x'"},
        {{"--seed", "-1"}, "option --seed needs a number from 0 to 2147483647, not '-1'"},
        {{"--seed", "2147483648"}, "option --seed needs a number from 0 to 2147483647, not '2147483648'"},
        {{"--seed", "7 "}, "option --seed needs a number from 0 to 2147483647, not '7 '"},
    };
    // Each row gets a fresh record and a fresh error string, so no message can be left over from
    // the row before. Rows have no name of their own, so the expected message also labels a
    // failure.
    for (const Case& c : cases)
    {
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(ParsePlayerCommandLine(c.arguments, options, error), kPlayerCommandLineError) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
