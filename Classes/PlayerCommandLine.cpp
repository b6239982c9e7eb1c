/*
 * Turns the program's arguments into PlayerOptions and holds the usage text.
 * ParsePlayerCommandLine goes through the list once, from left to right, takes an option's value
 * from the argument after it and checks it with ParseInt, ParseResolution or ParseTimeLimits. The
 * first mistake ends the walk with a message in error, while options keeps what earlier arguments
 * set. An option given twice keeps its last value, except --screenshot-at and --stop-at, which
 * collect theirs in a list. A new option that takes a value needs its name in the takesValue test,
 * a branch of its own and a line in the usage text.
 */
#include "Classes/PlayerCommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Mirel
{

namespace
{

// A whole decimal number in [minimum, maximum].
bool ParseInt(const std::string& text, int minimum, int maximum, int& value)
{
    // strtol would accept a sign or a leading space, so "+5" and " 5" are refused before it sees
    // them. An empty text is refused here too, since strtol would end at its terminator and the
    // test of *end below would pass it as 0.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    // strtol reports overflow through errno and leaves errno alone on success, so an old error has
    // to be cleared first or a good number would be refused.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The end pointer catches whatever follows the digits: "12px" stops at 'p', and "abc" stops
    // where it began. On failure value keeps what it had, which lets callers pass a field of the
    // options directly.
    if (errno != 0 || end == nullptr || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = int(parsed);
    return true;
}

// Any positive WIDTHxHEIGHT; the bound is checked by the caller, which
// names it in its message.
bool ParseResolution(const std::string& text, int& width, int& height)
{
    // The text is split at the first 'x': "320x480" gives "320" and "480". In "320x480x2" the
    // second part is "480x2", which ParseInt refuses, and so is an empty side, as in "320x".
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // Far above the player's own limit but still within an int, so that "5000x480" parses here and
    // the caller can answer it with the message about the limit.
    const int largest = 1000000000;
    // The width may already be written when the height turns out bad, so callers should pass
    // locals.
    return ParseInt(text.substr(0, x), 1, largest, width) && ParseInt(text.substr(x + 1), 1, largest, height);
}

// "IDLE,TOTAL": two numbers of seconds, each from 0 to a year.
bool ParseTimeLimits(const std::string& text, double& idle, double& total)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const auto parse = [](const std::string& part, double& seconds)
    {
        // strtod also accepts signs, leading white space, "inf" and "nan". Asking for a digit or a
        // point first keeps them all out. The cast is needed because isdigit is undefined for a
        // negative char.
        if (part.empty() || !(std::isdigit(static_cast<unsigned char>(part[0])) || part[0] == '.'))
            return false;
        char* end = nullptr;
        seconds = std::strtod(part.c_str(), &end);
        // The whole part must be used up: a lone "." converts nothing, leaves end at the point and
        // is refused. The upper bound is 366 days, or 31622400 seconds, and 0 passes.
        return end != nullptr && *end == '\0' && seconds >= 0 && seconds <= 366.0 * 86400.0;
    };
    return parse(text.substr(0, comma), idle) && parse(text.substr(comma + 1), total);
}

} // namespace

// The limits and defaults in this text are written out by hand. A change to kPlayerMaxResolution,
// to a default in PlayerOptions or to a range checked in ParsePlayerCommandLine has to be repeated
// here.
std::string GetPlayerUsageText()
{
    return "Usage: vexil [options]\n"
           "\n"
           "Runs Vexil from its data folder: in a window where there is a display,\n"
           "off-screen otherwise.\n"
           "\n"
           "Options:\n"
           "  --data DIR          the data folder (default: Data beside the program)\n"
           "  --headless          render off-screen, without a window\n"
           "  --resolution WxH    the view in points, each side at most 4096\n"
           "                      (default: 320x480)\n"
           "  --fixed-fps N       game time advances 1/N s a frame, for repeatable runs\n"
           "  --quit-after N      quit after N frames\n"
           "  --screenshot FILE   write the last frame to FILE as a PNG image\n"
           "  --screenshot-at N:FILE  for tests: write frame N to FILE as a PNG image too\n"
           "                      (may be given more than once)\n"
           "  --stop-at N         for tests: stop the process (SIGSTOP) once frame N is\n"
           "                      done and its pictures written; SIGCONT goes on (may be\n"
           "                      given more than once)\n"
           "  --draw-screenshots-only  for tests: rasterise only the frames written as\n"
           "                      pictures (by the two options above or a script's grab);\n"
           "                      the others run whole but leave no pixels\n"
           "  --unpaced           for tests: with --fixed-fps, frames run back to back\n"
           "                      in a window too, not at the display's pace\n"
           "  --seed N            start the game's random numbers from N (0 to 2147483647),\n"
           "                      so that a run repeats exactly; without it each run\n"
           "                      builds a different tower\n"
           "  --input-replay FILE play the touches, keys, text and accelerometer readings\n"
           "                      in FILE, frame by frame (the README describes it)\n"
           "  --push-payload FILE launch as if opened by the push notification whose\n"
           "                      JSON payload is in FILE\n"
           "  --open-url URL      launch as if a link (URL) opened the game\n"
           "  --settings FILE     the device's settings: machine, service hosts, secrets\n"
           "                      (default: $XDG_CONFIG_HOME/vexil/settings.conf if present)\n"
           "  --network-server FILE  for tests: serve a network session on 127.0.0.1 at a\n"
           "                      free port and write its number to FILE\n"
           "  --network-connect PORT for tests: join the network session at 127.0.0.1:PORT\n"
           "  --network-proxy PORT  for tests: serve or join through the proxy at\n"
           "                      127.0.0.1:PORT\n"
           "  --master-server PORT  for tests: register the served session with the master\n"
           "                      server at 127.0.0.1:PORT, or join the first host it lists\n"
           "  --connection-tester PORT  for tests: test the served session's reachability\n"
           "                      with the test server at 127.0.0.1:PORT\n"
           "  --audio-mix FILE    for tests: write what the headless player mixed to FILE\n"
           "                      as a WAV file\n"
           "  --frame-times FILE  for measurements: with --quit-after, write each frame's\n"
           "                      work in ms and its draw calls to FILE, a line a frame\n"
           "  --web-time-limits IDLE,TOTAL  seconds a download may go without receiving\n"
           "                      data, and may take in all (default: 60,600; 0: no limit)\n"
           "  --help              show this text and exit\n"
           "  --version           show the version and exit\n";
}

PlayerCommandLineResult ParsePlayerCommandLine(const std::vector<std::string>& arguments, PlayerOptions& options,
                                               std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        // These options use up the next argument, whatever it looks like: "--data --headless"
        // names a folder called "--headless". An option with a branch below but missing from this
        // list would get an empty value, and its real value would then be read as an option.
        const bool takesValue = option == "--data" || option == "--resolution" || option == "--fixed-fps" ||
                                option == "--quit-after" || option == "--screenshot" || option == "--screenshot-at" ||
                                option == "--stop-at" || option == "--seed" || option == "--input-replay" ||
                                option == "--push-payload" || option == "--settings" || option == "--open-url" ||
                                option == "--network-server" || option == "--network-connect" ||
                                option == "--network-proxy" || option == "--audio-mix" ||
                                option == "--web-time-limits" || option == "--frame-times";
        // The outside services of engine networking, for tests.
        const bool takesServicePort = option == "--master-server" || option == "--connection-tester";
        if ((takesValue || takesServicePort) && i + 1 >= arguments.size())
        {
            error = "option " + option + " needs a value";
            return kPlayerCommandLineError;
        }
        // The increment also moves the loop past the value, so that it is not read as an option on
        // the next round. Plain switches get an empty string and leave i alone.
        const std::string value = (takesValue || takesServicePort) ? arguments[++i] : std::string();

        if (option == "--help")
            options.help = true;
        else if (option == "--version")
            options.version = true;
        else if (option == "--headless")
            options.headless = true;
        else if (option == "--draw-screenshots-only")
            options.drawScreenshotsOnly = true;
        else if (option == "--unpaced")
            options.unpaced = true;
        else if (option == "--data")
        {
            // An empty argument still counts as a value above. It is refused here because an empty
            // dataFolder means the default folder, so the mistake would pass unnoticed.
            if (value.empty())
            {
                error = "option --data needs a folder";
                return kPlayerCommandLineError;
            }
            options.dataFolder = value;
        }
        else if (option == "--resolution")
        {
            // Read into locals, so that a size that fails either check leaves the view's size in
            // options as it was.
            int width = 0;
            int height = 0;
            if (!ParseResolution(value, width, height))
            {
                error = "option --resolution needs WIDTHxHEIGHT, for example 320x480, not '" + value + "'";
                return kPlayerCommandLineError;
            }
            // Checked apart from the format, so that the message can name the limit. 4096 itself
            // passes and 4097 does not.
            if (width > kPlayerMaxResolution || height > kPlayerMaxResolution)
            {
                error = "option --resolution takes at most " + std::to_string(kPlayerMaxResolution) +
                        " points a side, not '" + value + "'";
                return kPlayerCommandLineError;
            }
            options.width = width;
            options.height = height;
        }
        else if (option == "--fixed-fps")
        {
            // 0 is refused because in fixedFps it stands for following real time, which is what
            // leaving the option out gives.
            if (!ParseInt(value, 1, 1000, options.fixedFps))
            {
                error = "option --fixed-fps needs a number of frames a second from 1 to 1000, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else if (option == "--quit-after")
        {
            if (!ParseInt(value, 1, 1000000000, options.quitAfterFrames))
            {
                error = "option --quit-after needs a number of frames of at least 1, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else if (option == "--seed")
        {
            // The scripts read the seed as a signed 32-bit number.
            int seed = 0;
            if (!ParseInt(value, 0, 2147483647, seed))
            {
                error = "option --seed needs a number from 0 to 2147483647, not '" + value + "'";
                return kPlayerCommandLineError;
            }
            // The flag tells a seed of 0 from no seed at all. The seed is never negative here, so
            // the conversion to unsigned keeps its value.
            options.hasSeed = true;
            options.seed = uint32_t(seed);
        }
        else if (option == "--screenshot")
        {
            if (value.empty())
            {
                error = "option --screenshot needs a file name";
                return kPlayerCommandLineError;
            }
            options.screenshotPath = value;
        }
        else if (option == "--screenshot-at")
        {
            // Only the first colon splits, so the file name may hold more of them: "30:a:b.png" is
            // frame 30 and the file "a:b.png". "30:" is refused because no name follows the colon.
            const size_t colon = value.find(':');
            int frame = 0;
            if (colon == std::string::npos || !ParseInt(value.substr(0, colon), 1, 1000000000, frame) ||
                colon + 1 == value.size())
            {
                error = "option --screenshot-at needs FRAME:FILE, for example 30:frame.png, not '" + value + "'";
                return kPlayerCommandLineError;
            }
            // Entries stay in the order given, neither sorted nor checked for repeated frames, so
            // two files may ask for the same frame.
            options.frameScreenshots.emplace_back(frame, value.substr(colon + 1));
        }
        else if (option == "--stop-at")
        {
            int frame = 0;
            if (!ParseInt(value, 1, 1000000000, frame))
            {
                error = "option --stop-at needs a frame number from 1, not '" + value + "'";
                return kPlayerCommandLineError;
            }
            // Frames are kept as given, unsorted and with repeats.
            options.stopFrames.push_back(frame);
        }
        else if (option == "--frame-times")
        {
            if (value.empty())
            {
                error = "option --frame-times needs a file name";
                return kPlayerCommandLineError;
            }
            options.frameTimesPath = value;
        }
        else if (option == "--input-replay")
        {
            if (value.empty())
            {
                error = "option --input-replay needs a file name";
                return kPlayerCommandLineError;
            }
            options.inputReplayPath = value;
        }
        else if (option == "--push-payload")
        {
            if (value.empty())
            {
                error = "option --push-payload needs a file name";
                return kPlayerCommandLineError;
            }
            options.pushPayloadPath = value;
        }
        else if (option == "--open-url")
        {
            // Only the length is checked here, not the form of the address.
            if (value.empty() || value.size() > 4096)
            {
                error = "option --open-url needs an address of 1 to 4096 characters";
                return kPlayerCommandLineError;
            }
            options.openUrl = value;
        }
        else if (option == "--network-server")
        {
            if (value.empty())
            {
                error = "option --network-server needs a file name";
                return kPlayerCommandLineError;
            }
            options.networkServerPortFile = value;
        }
        else if (option == "--settings")
        {
            if (value.empty())
            {
                error = "option --settings needs a file name";
                return kPlayerCommandLineError;
            }
            options.settingsPath = value;
        }
        else if (option == "--audio-mix")
        {
            if (value.empty())
            {
                error = "option --audio-mix needs a file name";
                return kPlayerCommandLineError;
            }
            options.audioMixPath = value;
        }
        else if (option == "--web-time-limits")
        {
            // Both numbers go straight into options: "60,600" sets 60 and 600, and "0,600" lifts
            // the idle limit only. A bad total is found after the idle time has been stored, but
            // the error return then ends the parse.
            if (!ParseTimeLimits(value, options.webIdleSeconds, options.webTotalSeconds))
            {
                error = "option --web-time-limits needs IDLE,TOTAL in seconds, for example 60,600, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else if (option == "--network-connect")
        {
            // Port 0 is refused because 0 in networkConnectPort means that no session is joined.
            if (!ParseInt(value, 1, 65535, options.networkConnectPort))
            {
                error = "option --network-connect needs a port from 1 to 65535, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else if (option == "--network-proxy")
        {
            if (!ParseInt(value, 1, 65535, options.networkProxyPort))
            {
                error = "option --network-proxy needs a port from 1 to 65535, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else if (option == "--master-server" || option == "--connection-tester")
        {
            // The two options differ only in the field they fill, so the reference picks it and
            // the range check and message are shared.
            int& port = option == "--master-server" ? options.masterServerPort : options.connectionTesterPort;
            if (!ParseInt(value, 1, 65535, port))
            {
                error = "option " + option + " needs a port from 1 to 65535, not '" + value + "'";
                return kPlayerCommandLineError;
            }
        }
        else
        {
            // A plain word without dashes ends up here too, since the player takes no arguments
            // other than options.
            error = "unknown option '" + option + "'";
            return kPlayerCommandLineError;
        }
    }
    // Decided only after the whole list has been read, so a mistake anywhere beats a request for
    // help: "--help --bogus" is an error. With both --help and --version given, help wins.
    if (options.help)
        return kPlayerCommandLineHelp;
    if (options.version)
        return kPlayerCommandLineVersion;
    return kPlayerCommandLineRun;
}

} // namespace Mirel
