#pragma once

// The player's command line: options, their checks and the usage text.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

struct PlayerOptions
{
    // Empty: the data folder beside the program.
    std::string dataFolder;
    bool headless = false;
    // The view in points.
    int width = 320;
    int height = 480;
    // 0: game time follows real time.
    int fixedFps = 0;
    // 0: run until the window closes.
    int quitAfterFrames = 0;
    std::string screenshotPath;
    // For tests: frames written as they are drawn, each (frame, file), so
    // that one run shows several moments of its course.
    std::vector<std::pair<int, std::string>> frameScreenshots;
    // For tests that run two programs in step: the process stops itself
    // (SIGSTOP) after each of these frames, at an exact frame, and goes on
    // when continued.
    std::vector<int> stopFrames;
    // For tests that read the pixels of a few frames only: the others run
    // whole but are not rasterised (GfxDevice::SetScreenDrawsSkipped).
    bool drawScreenshotsOnly = false;
    // For tests that step the window's frames themselves: with a fixed
    // frame rate, frames run back to back in a window too.
    bool unpaced = false;
    // Seeds the scripts' random numbers, so that a run (the tower's layout,
    // every draw a script makes) repeats exactly; unset, each run draws
    // afresh.
    bool hasSeed = false;
    uint32_t seed = 0;
    // Input replayed frame by frame (OSInputReplay.h); empty: none.
    std::string inputReplayPath;
    // The push notification the application is launched with; empty: none.
    std::string pushPayloadPath;
    // The link the application is launched with; empty: none.
    std::string openUrl;
    // The device settings file (DeviceSettings.h); empty: the default one
    // when it exists.
    std::string settingsPath;
    // For tests: serve a network session on 127.0.0.1 at a free port, whose
    // number goes to this file; or join the one at this port. Empty / 0: none.
    std::string networkServerPortFile;
    int networkConnectPort = 0;
    // For tests: the session goes through the proxy at 127.0.0.1:port.
    int networkProxyPort = 0;
    // For tests: the master server and the connection-test server at
    // 127.0.0.1:port. With a master server a served session registers
    // there, and without a session of its own the player joins the first
    // host the master server lists. With a test server a served session
    // tests its reachability. 0: none.
    int masterServerPort = 0;
    int connectionTesterPort = 0;
    // For tests: the headless mix is written to this WAV file at the end;
    // empty: not kept.
    std::string audioMixPath;
    // For measurements: each counted frame's work and draw calls are
    // written to this file at the end, a line a frame; empty: not kept.
    std::string frameTimesPath;
    // How long a script's download may go without data, and may take in
    // all, in seconds (0: no limit).
    double webIdleSeconds = 60;
    double webTotalSeconds = 600;
    bool help = false;
    bool version = false;
};

enum PlayerCommandLineResult
{
    kPlayerCommandLineRun,
    kPlayerCommandLineHelp,
    kPlayerCommandLineVersion,
    kPlayerCommandLineError,
};

// Reads the arguments after the program name. On an error the message (one
// line, without the usage) is in error.
PlayerCommandLineResult ParsePlayerCommandLine(const std::vector<std::string>& arguments, PlayerOptions& options,
                                               std::string& error);

// The largest width or height --resolution takes. The device's own limit is
// known only once its GL context exists, after the command line is read; this
// is below what every GL the player runs on renders, and keeps a mistyped size
// from asking for gigabytes of surface. A device with a smaller limit still
// refuses the surface at start-up.
constexpr int kPlayerMaxResolution = 4096;

std::string GetPlayerUsageText();
// The exit status of a command-line mistake.
constexpr int kPlayerUsageExitStatus = 2;

} // namespace Mirel
