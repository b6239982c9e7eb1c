#pragma once

// The application's delegate: turns the platform's life-cycle events into
// player calls (launch: start-up; resign and become active: pause and
// resume; termination: quit) and owns the frame pacing, so that every frame
// runs on the main thread.

#include "Classes/ChartBoostController.h"
#include "Classes/FramePacer.h"
#include "Platform/os/MainThreadDispatcher.h"
#include "Platform/os/OSAccelerometer.h"
#include "Platform/os/OSEventPump.h"
#include "Platform/os/OSHttp.h"
#include "Platform/os/OSInputReplay.h"
#include "Platform/os/OSKeyboardView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace Mirel
{

class MonotonicClock;
class PlayerEntryPoints;

struct AppControllerSettings
{
    // The application's folder, handed to player start-up.
    std::string bundlePath;
    // Whether frames keep the display's pace (1/60 s); off when nothing is
    // shown and game time does not follow real time.
    bool paceFrames = true;
    // Interstitial advertising: off unless enabled with an identity from the
    // build's configuration; nothing is built in.
    bool advertisingEnabled = false;
    std::string advertisingAppId;
    std::string advertisingAppSignature;
    AdvertisingClient* advertisingClient = nullptr;
    // The one-time app-open ping of the advertising service (never in the HD
    // build, which the system-information module tells at launch):
    // off unless enabled with a host and a store identifier from settings.
    bool appOpenPingEnabled = false;
    std::string appOpenPingHost;
    std::string storeAppId;
    // Where the ping's marker file lives (the user's documents folder).
    std::string documentsPath;
    // The device identifier the ping hashes; empty: the machine's own.
    std::string deviceIdentifier;
    // The HTTP GET the ping uses; empty: the platform's.
    std::function<OSHttpResponse(const std::string& url)> httpGet;
    // Where the ping goes when the advertising client takes it itself (the
    // local client records it); empty: httpGet.
    std::function<OSHttpResponse(const std::string& url)> appOpenPingGet;
    // The stand-in accelerometer: a replay file when given, else a constant
    // reading in g (the device held upright in portrait).
    std::string accelerometerReplayPath;
    float accelerometerConstant[3] = {0.0f, -1.0f, 0.0f};
    // Start the frame-pacing thread at start-up (tests drive frames by hand).
    bool startPacingThread = true;
    // Input replayed frame by frame (--input-replay); null: none. Not owned.
    OSInputReplay* inputReplay = nullptr;
    // Push notifications: the game's push server (empty: no registration is
    // sent), the payload the application is launched with (--push-payload)
    // and the folder whose files are notifications received while running
    // (each read the next frame, then removed). Empty: none.
    std::string pushHost;
    std::string pushLaunchPayloadPath;
    std::string pushInboxPath;
    // The link the application is launched with (--open-url); empty: none.
    std::string launchUrl;
    // Sent with the registration.
    std::string appName = "Vexil";
    std::string appVersion;
};

class AppController : public OSApplicationEvents
{
public:
    AppController(PlayerEntryPoints& player, const AppControllerSettings& settings, MonotonicClock& clock);
    ~AppController() override;

    // application:didFinishLaunchingWithOptions:
    bool DidFinishLaunching();
    // startMirel: start-up and the frame pacing.
    void StartMirel();
    // One frame on the main thread.
    void Repaint();
    void RegisterAccelerometer();
    void DidAccelerate(float x, float y, float z, double timestamp);

    void TouchesBegan(const OSTouchEvent& event) override;
    void TouchesMoved(const OSTouchEvent& event) override;
    void TouchesEnded(const OSTouchEvent& event) override;
    void TouchesCancelled(const OSTouchEvent& event) override;
    void WillResignActive() override;
    void DidBecomeActive() override;
    void WillTerminate() override;
    void KeyChanged(int keyCode, bool down) override;
    void TextInput(const std::string& text) override;
    void KeyboardAction(OSKeyboardAction action) override;
    void Accelerated(float x, float y, float z) override;
    void AttitudeChanged(float x, float y, float z, float w) override;
    void DidReceiveMemoryWarning();
    void WillEnterForeground();
    void DidEnterBackground();

    // The main thread's loop: delivers the window system's events (pump may
    // be null headless) and runs the frames the pacing thread asks for, until
    // the application terminates. Returns the process exit status.
    int RunMainLoop(OSEventPump* pump);
    // Asks the main loop to end (after WillTerminate, or to stop a headless run).
    void RequestTerminate();
    bool IsTerminated() const { return m_Terminated; }

    // Where the console lines go (standard output by default).
    void SetPutLine(std::function<void(const char*)> putLine) { m_PutLine = std::move(putLine); }
    MainThreadDispatcher& GetDispatcher() { return m_Dispatcher; }
    FramePacer& GetFramePacer() { return m_Pacer; }
    OSAccelerometer& GetAccelerometer() { return m_Accelerometer; }
    bool IsPausedByResign() const { return m_PausedByResign; }
    int GetAccelerometerWatchdog() const { return m_AccelerometerWatchdog; }
    bool HasAdvertisingController() const { return m_Advertising != nullptr; }

    static constexpr double kInterstitialIntervalSeconds = 3600.0;

    // The MD5 digest of the device identifier as 32 upper-case hexadecimal
    // digits; "" when the device gives no identifier.
    std::string HashedISU() const;
    // The one-time app-open ping (runs on a background thread at launch).
    void ReportAppOpenToAdMob();
    // Waits for the ping's thread, if one was started.
    void WaitForAppOpenPing();
    static const char* const kAppOpenMarkerFile; // "admob_app_open"

    // application:handleOpenURL: the social module takes the social
    // network's log-in return (the answer is its flag); any other link waits
    // for the scripts as the system-information module's open-URL request.
    bool HandleOpenURL(const std::string& url);

    // application:didRegisterForRemoteNotificationsWithDeviceToken: the
    // registration GET to the push host (on a background thread).
    void DidRegisterForRemoteNotifications(const std::string& deviceToken);
    void WaitForPushRegistration();
    // Reads the notifications that arrived in the push inbox folder: each
    // file once it is complete (its size and time held since the last
    // frame), never one whose name marks it as still being written (a
    // leading ".", or ".tmp" or ".part" at the end).
    void ReceivePushInbox();
    static bool IsPushInboxFileInProgress(const std::string& name);

private:
    void ApplyInterstitialRule();
    // The replayed input of the frame about to run, delivered at the start
    // of its input step.
    void FeedInputReplay();

    PlayerEntryPoints& m_Player;
    AppControllerSettings m_Settings;
    MonotonicClock& m_Clock;
    std::function<void(const char*)> m_PutLine;
    MainThreadDispatcher m_Dispatcher;
    OSAccelerometer m_Accelerometer;
    FramePacer m_Pacer;
    std::unique_ptr<OSKeyboardView> m_KeyboardView;
    std::unique_ptr<ChartBoostController> m_Advertising;
    bool m_HasInterstitialTime = false;
    double m_LastInterstitialTime = 0.0;
    bool m_PausedByResign = false;
    // The replay sent the application away (its frames go on while away).
    bool m_AwayByReplay = false;
    bool m_AccelerometerSampled = false;
    int m_AccelerometerWatchdog = 0;
    // Frames left in which a new touch is held back from the game, after a
    // tap closed the web page over it: the second tap of a doubled tap on
    // the page's close button must not press what lies under it.
    int m_OverlaySettleFrames = 0;
    // The touch that began in those frames: its moves and end are held back too.
    bool m_TouchHeldBack = false;
    bool m_OS30 = false;
    bool m_Terminated = false;
    std::thread m_AppOpenPingThread;
    std::thread m_PushRegistrationThread;
    // What each waiting inbox file looked like last frame.
    struct PushInboxFileState
    {
        long long size = -1;
        long long modified = 0;
        bool operator==(const PushInboxFileState& other) const
        {
            return size == other.size && modified == other.modified;
        }
    };
    std::map<std::string, PushInboxFileState> m_PushInboxWaiting;
};

} // namespace Mirel
