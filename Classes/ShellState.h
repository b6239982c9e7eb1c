#pragma once

// The shell's process-wide state, in one record: made by
// InstallShellBridges, destroyed by CleanupShellBridges, started over by
// tests through ResetLayerStateForTests("shell"). What it holds lives as long
// as one life of the player: the window and its GL surface, the native
// modules' state (motion, metrics, system information, notifications, the
// social network), the views a script opened and the network test session.
// The functions that tests put in place of the player's (the pause, the GL
// context factory, the system information sources) are wiring, not state,
// and stay where they are.

#include "Classes/MotionLib.h"
#include "Classes/PlatformGLView.h"
#include "Classes/PushNotifications.h"
#include "Classes/Social/SocialLib.h"
#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirel
{

class MoviePlayerContext;
class OSAlertView;
class SocialHttpCall;
class WebViewController;
struct GameCentreBoardView;
namespace Social
{
class Module;
}

namespace MotionLib
{

// The stand-in sensors deliver between 10 and 100 samples a second, as a
// phone's motion manager does: a longer or shorter interval is held to that
// range.
constexpr double kShortestInterval = 0.01;
constexpr double kLongestInterval = 0.1;

struct Filter
{
    double value[3] = {0.0, 0.0, 0.0};
    double previous[3] = {0.0, 0.0, 0.0};
    double lastTime = -1.0;
    double rc = 0.0;
    float cutoff = 1.0f;

    void Start()
    {
        lastTime = -1.0;
        rc = double(1.0f / cutoff);
    }

    void LowPass(const double input[3], double t)
    {
        double alpha;
        if (!Step(t, alpha))
            return;
        for (int i = 0; i < 3; ++i)
            value[i] = (1.0 - alpha) * value[i] + alpha * input[i];
    }

    void HighPass(const double input[3], double t)
    {
        double alpha;
        if (!Step(t, alpha))
            return;
        for (int i = 0; i < 3; ++i)
        {
            value[i] = alpha * (value[i] + input[i] - previous[i]);
            previous[i] = input[i];
        }
    }

private:
    // The weight of the sample at time t, from the interval since the last
    // one; false for the first sample, which only starts the clock.
    bool Step(double t, double& alpha)
    {
        const double last = lastTime;
        lastTime = t;
        if (last < 0.0)
            return false;
        const double dt = t - last;
        alpha = dt / (dt + rc);
        return true;
    }
};

struct Quaternion
{
    double x, y, z, w;
};

struct Sample
{
    MotionVector acceleration;
    MotionMatrix matrix;
};

struct State
{
    bool initialised = false;
    int running = 0;
    int fullMotion = 0;
    int resetGravityPending = 1;
    // A copy of the reference attitude: the sample's own attitude is turned
    // by it afterwards, so keeping that object would make every reference
    // the identity after its first use.
    bool haveReference = false;
    Quaternion reference = {0.0, 0.0, 0.0, 1.0};
    int dataAvailable = 0;
    int gyroAvailable = 0;
    int accelAvailable = 0;
    Sample slots[2] = {};
    double interval = kLongestInterval;
    bool delivered = false;
    double lastDelivery = 0.0;
};

} // namespace MotionLib

namespace MetricsLib
{

struct State
{
    unsigned char eventLogging = 1;
    // Seconds since 1970 at the start of the session; 0 without one.
    double sessionStart = 0.0;
    bool writeFailureReported = false;
};

} // namespace MetricsLib

namespace SystemInfoLib
{

// Module state. Texts are std::strings, so a long name or version is kept
// whole rather than cut at a fixed buffer.
struct State
{
    int deviceCode = -1;
    int multitasking = -1;
    bool haveHardwareID = false;
    std::string hardwareID;
    bool haveHardwareIDDigest = false;
    std::string hardwareIDDigest;
    bool haveAppVersion = false;
    std::string appVersion;
    bool haveAppName = false;
    std::string appName;
    int screenshotRequested = 0;
    std::unique_ptr<std::string> screenshotFolder;
    std::unique_ptr<std::string> screenshotFile;
    std::unique_ptr<std::string> openUrlRequest;
    double lastReachabilityTime = 0.0;
    int reachable = 0;
    int albumCount = 0;
};

} // namespace SystemInfoLib

struct MotionModuleState
{
    MotionLib::State state;
    MotionLib::Filter gravity, shake, shakeSmoothing, userAcceleration;
    bool deviceMotionAvailable = false;
    bool haveAcceleration = false;
    double acceleration[3] = {0.0, 0.0, 0.0};
    bool haveAttitude = false;
    MotionLib::Quaternion attitude = {0.0, 0.0, 0.0, 1.0};
};

struct PushNotificationsState
{
    std::vector<PushNotification> notifications;
    int registeredTypes = 0;
    int badgeNumber = 0;
    int alertResult = -1;
    std::unique_ptr<OSAlertView> alert;
};

struct MovieState
{
    bool playing = false;
    bool hasFinishTime = false;
    double lastFinishTime = 0.0;
    std::unique_ptr<MoviePlayerContext> fullScreen;
};

// The drawn on-screen keyboard: its page of keys and its shift.
struct KeyboardOverlayState
{
    bool shown = false;
    bool symbols = false;
    bool shift = false;
    // The fingers that landed on the keyboard: its own until they lift.
    std::vector<const void*> touches;
};

struct GameCentreViewState
{
    std::unique_ptr<GameCentreBoardView> view;
    bool pressed = false;
};

// What the frames of a network test session still have to do.
struct NetworkTestSessionState
{
    bool joinListedHost = false;
    bool testingConnection = false;
    int lastTesterStatus = -1;
};

struct SocialState
{
    SocialConfig config;
    // A log-in return that came before SL_Init.
    std::string pendingLoginReturn;
    std::unique_ptr<Social::Module> module;
};

struct ShellState
{
    ShellState();
    ~ShellState();
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;

    ShellGLState gl;
    MotionModuleState motion;
    MetricsLib::State metrics;
    SystemInfoLib::State systemInfo;
    PushNotificationsState push;
    MovieState movie;
    KeyboardOverlayState keyboardOverlay;
    std::unique_ptr<WebViewController> openWebView;
    GameCentreViewState gameCentreView;
    NetworkTestSessionState networkTest;
    // The social network's requests under way (each deletes itself).
    std::set<SocialHttpCall*> socialCalls;
    // Last: the module may still hold requests and the web view.
    SocialState social;
};

extern LayerState<ShellState> gShellState;

} // namespace Mirel
