#include "Classes/AppController.h"
#include "Classes/AbsentServiceModules.h"
#include "Classes/Contacts/ContactsLib.h"
#include "Classes/DeviceSettings.h"
#include "Classes/GameCentre/GCLib.h"
#include "Classes/GameCentreView.h"
#include "Classes/KeyboardOverlay.h"
#include "Classes/LocalAdvertisingClient.h"
#include "Classes/MirelViewController.h"
#include "Classes/MotionLib.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/PlatformGLView.h"
#include "Classes/PushNotifications.h"
#include "Classes/Social/SocialLib.h"
#include "Classes/SystemInfoLib.h"
#include "Classes/WebViewController.h"
#include "Platform/os/OSAlertView.h"
#include "Platform/os/OSDigest.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatform.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirel
{

namespace
{
// A text entry point of the system-information module (a fresh copy, freed
// here); empty without the module.
std::string SystemInfoText(const char* name)
{
    typedef char* (*TextFunction)();
    std::string value;
    if (const auto function = reinterpret_cast<TextFunction>(GetStartupRegistry().FindNativeEntryPoint(name)))
    {
        char* text = function();
        value = text ? text : "";
        std::free(text);
    }
    return value;
}

constexpr int kAccelerometerWatchdogFrames = 90;
// A tenth of a second at sixty frames a second.
constexpr int kOverlaySettleFrames = 6;
constexpr double kMainLoopWaitSeconds = 0.002;
constexpr int kEscapeKeyCode = 27;
} // namespace

AppController::AppController(PlayerEntryPoints& player, const AppControllerSettings& settings, MonotonicClock& clock)
    : m_Player(player)
    , m_Settings(settings)
    , m_Clock(clock)
    , m_PutLine([](const char* line) { std::puts(line); })
    , m_Accelerometer(clock)
    , m_Pacer(clock, [this] { return m_Dispatcher.PerformAndWait([this] { Repaint(); }); })
{
    m_Pacer.SetPaced(settings.paceFrames);
}

const char* const AppController::kAppOpenMarkerFile = "admob_app_open";

AppController::~AppController()
{
    WaitForAppOpenPing();
    WaitForPushRegistration();
    m_Dispatcher.Stop();
    m_Pacer.Stop();
    m_Advertising.reset();
    ShutdownKeyboard();
    m_KeyboardView.reset();
    ReleaseFullScreenMovie();
    ReleaseWebView();
    ReleasePlatformGLView();
}

bool AppController::DidFinishLaunching()
{
    m_PutLine("-> applicationDidFinishLaunching()");
    // Badge, sound and alert. The platform has no push service: the device's
    // token is a stand-in made from its identifier. Without a push host there
    // is nothing to register with, and the digest (the crypto library's first
    // use, which sets the library up) is not made.
    SetRegisteredPushTypes(7);
    if (!m_Settings.pushHost.empty())
    {
        const std::string identifier =
            m_Settings.deviceIdentifier.empty() ? SystemInfoText("SI_GetHardwareID") : m_Settings.deviceIdentifier;
        DidRegisterForRemoteNotifications(SHA1HexLower("push-token:" + identifier));
    }
    if (!m_Settings.pushLaunchPayloadPath.empty())
    {
        std::string error;
        if (!StorePushPayloadFile(m_Settings.pushLaunchPayloadPath, true, false, error))
            m_PutLine(error.c_str());
    }
    m_Accelerometer.SetConstant(m_Settings.accelerometerConstant[0], m_Settings.accelerometerConstant[1],
                                m_Settings.accelerometerConstant[2]);
    std::string error;
    if (!m_Settings.accelerometerReplayPath.empty() &&
        !m_Accelerometer.LoadReplay(m_Settings.accelerometerReplayPath, error))
        m_PutLine(error.c_str());
    // The build: HD on a large main screen, as the system-information module
    // answers (a missing module answers no).
    typedef int (*AppIsHD)();
    const StartupRegistry& registry = GetStartupRegistry();
    const auto appIsHD = reinterpret_cast<AppIsHD>(registry.FindNativeEntryPoint("SI_AppIsHD"));
    const bool isHD = appIsHD != nullptr && appIsHD() == 1;
    if (!isHD && m_Settings.appOpenPingEnabled)
        m_AppOpenPingThread = std::thread([this] { ReportAppOpenToAdMob(); });
    // The analytics session, when the analytics module is there.
    typedef void (*StartSession)();
    typedef void (*SetEventLogging)(int);
    const auto startSession = reinterpret_cast<StartSession>(registry.FindNativeEntryPoint("MP_StartSession"));
    const auto setEventLogging = reinterpret_cast<SetEventLogging>(registry.FindNativeEntryPoint("MP_SetEventLogging"));
    if (startSession && setEventLogging)
    {
        startSession();
        setEventLogging(0);
    }
    else
    {
        m_PutLine("WARNING: no analytics module (MP_StartSession, MP_SetEventLogging): no analytics session");
    }
    for (const char* const* line = kAbsentServiceLines; *line != nullptr; ++line)
        m_PutLine(*line);
    // The game centre is the local one when the settings name its file.
    SetGameCentreFile(GetDeviceSettings().Get("game_centre_file"));
    // Its screen (a board shown by the scripts) is drawn over the game.
    SetGameCentreViewPresenter(ShowGameCentreView);
    m_PutLine(GameCentreLaunchLine().c_str());
    // The social network and the news, from the settings' hosts.
    SocialConfig social;
    social.graphRoot = GetDeviceSettings().Get("social_graph_root");
    social.newsRoot = GetDeviceSettings().Get("social_news_root");
    social.appId = GetDeviceSettings().Get("social_app_id");
    social.resourcesFolder = AppendPathName(GetPlayerDataFolder(m_Settings.bundlePath), "Resources");
    SetSocialConfig(social);
    m_PutLine(SocialLaunchLine().c_str());
    // Contacts and mail: the settings' address book and outbox; attachments
    // come from the application's own folders alone.
    SetContactsFile(GetDeviceSettings().Get("contacts_file"));
    SetMailOutbox(GetDeviceSettings().Get("mail_outbox"));
    SetMailAttachmentFolders({std::filesystem::path(GetDocumentsPath()).parent_path().string(), GetCachesPath()});
    m_PutLine(ContactsLaunchLine().c_str());
    // Device motion is there when the replayed device gives its attitude.
    SetMotionDeviceMotionAvailable(m_Settings.inputReplay != nullptr && m_Settings.inputReplay->HasAttitude());
    StartMirel();
    // A link the game was launched with comes after the launch, as the
    // platform hands it.
    if (!m_Settings.launchUrl.empty())
        HandleOpenURL(m_Settings.launchUrl);
    if (m_Settings.advertisingEnabled && m_Settings.advertisingClient && !m_Settings.advertisingAppId.empty())
        m_Advertising.reset(new ChartBoostController(*m_Settings.advertisingClient, m_Settings.advertisingAppId,
                                                     m_Settings.advertisingAppSignature, m_PutLine));
    return true;
}

void AppController::StartMirel()
{
    // Every desktop system this runs on is past the phone's 3.0 release.
    m_OS30 = true;
    m_Player.PlayerStartup(m_Settings.bundlePath);
    ProbeGLESExtensions();
    RegisterAccelerometer();
    // The platform's keyboard: the window's text input, or the replay's
    // scripted keyboard headless.
    m_KeyboardView = CreateOSKeyboardView();
    InitKeyboard(*m_KeyboardView);
    if (m_Settings.startPacingThread)
        m_Pacer.Start();
    Repaint();
    Repaint();
}

void AppController::Repaint()
{
    // Results of the contacts and mail module found at a trigger arrive on
    // the frame after it.
    ContactsFrameStep();
    ReceivePushInbox();
    if (m_OverlaySettleFrames > 0)
        --m_OverlaySettleFrames;
    FeedInputReplay();
    // Motion samples arrive between frames, on the frames' own clock.
    PollMotion(GetMonotonicClock().GetSecondsSinceStartup());
    PlayerInputStep();
    m_Player.PlayerLoopStep();
    UpdateOrientation();
    // A movie runs while the player is paused, on the shell's frames.
    UpdateFullScreenMovie();

    if (m_AccelerometerSampled && m_Accelerometer.HasDelegate())
        return;
    if (m_AccelerometerWatchdog <= 0)
    {
        m_PutLine("-> force accelerometer registration");
        RegisterAccelerometer();
        m_AccelerometerWatchdog = kAccelerometerWatchdogFrames;
    }
    --m_AccelerometerWatchdog;
}

void AppController::FeedInputReplay()
{
    if (m_Settings.inputReplay == nullptr)
        return;
    // A paused player takes no input; but when the replay itself sent the
    // application away, its frames go on with the shell's until its line
    // brings the application back.
    // A movie over the paused player takes the replay's touches as the
    // window's.
    if (m_Player.GetPlayerPauseState() != kPlayerRunning && !m_AwayByReplay && GetFullScreenMovie() == nullptr)
        return;
    const bool wasAway = m_PausedByResign;
    m_Settings.inputReplay->Feed(*this);
    m_AwayByReplay = m_PausedByResign && (m_AwayByReplay || !wasAway);
}

void AppController::RegisterAccelerometer()
{
    m_Accelerometer.SetDelegate(nullptr);
    m_Accelerometer.SetUpdateInterval(0.1);
    m_Accelerometer.SetDelegate([this](const OSAccelerometerSample& s) { DidAccelerate(s.x, s.y, s.z, s.timestamp); });
}

void AppController::DidAccelerate(float x, float y, float z, double timestamp)
{
    PlayerAccelerometerSample(x, y, z, timestamp);
    SetMotionAcceleration(x, y, z);
    m_AccelerometerSampled = true;
}

namespace
{
// An alert on screen lies over everything and takes every touch; a touch
// that ends on one of its buttons presses it.
bool AlertTakesTouches(const OSTouchEvent* ended)
{
    OSAlertView* alert = OSAlertView::GetVisibleAlert();
    if (alert == nullptr)
        return false;
    if (ended != nullptr)
    {
        const ShellGLState& shell = GetShellGLState();
        for (const OSTouch* touch : ended->touches)
        {
            const int button =
                alert->ButtonAt(float(shell.config.width), float(shell.config.height), touch->x, touch->y);
            if (button >= 0)
            {
                alert->PressButton(button);
                break;
            }
        }
    }
    return true;
}

// A moving or cancelled touch goes to whatever lies over the game's view: the
// alert, a movie's view, a web page, the game centre's screen or the contacts
// and mail module's screen. Only a lifted finger is a tap on one of them.
bool OverlayHoldsMovingTouches()
{
    return AlertTakesTouches(nullptr) || IsHouseCardShown() || GetFullScreenMovie() || GetOpenWebView() ||
           GetShownGameCentreView() || IsContactsScreenShown();
}

// The web page view takes the touches over the game's view: its page
// scrolls and follows links, its button closes it.
bool WebViewTakesTouches(const OSTouchEvent& event, int phase)
{
    WebViewController* view = GetOpenWebView();
    if (view == nullptr)
        return false;
    const float scale = GetContentScale();
    const int width = GetSurfaceWidth(), height = GetSurfaceHeight();
    for (const OSTouch* touch : event.touches)
    {
        const float x = touch->x * scale, y = touch->y * scale;
        if (phase == 0)
            view->TouchBegan(x, y, width, height);
        else if (phase == 1)
            view->TouchMoved(x, y, width, height);
        else
            view->TouchEnded(x, y, width, height);
    }
    return true;
}
} // namespace

void AppController::TouchesBegan(const OSTouchEvent& event)
{
    if (AlertTakesTouches(nullptr))
        return;
    if (m_OverlaySettleFrames > 0 && GetOpenWebView() == nullptr)
    {
        m_TouchHeldBack = true;
        return;
    }
    // The advertising client's card lies over the game until a tap.
    if (HouseCardTakesTouch(false))
        return;
    if (WebViewTakesTouches(event, 0))
        return;
    // A movie's view, a web page, the game centre's screen or the contacts and
    // mail module's screen lies over the game's and takes the touches.
    if (GetFullScreenMovie() || GetOpenWebView() || GameCentreViewTakesTouch(false) || IsContactsScreenShown())
        return;
    // A finger that lands on the open keyboard is the keyboard's.
    if (KeyboardOverlayTouchesBegan(event))
        return;
    GetShellGLState().view.TouchesBegan(event);
}

void AppController::TouchesMoved(const OSTouchEvent& event)
{
    if (m_TouchHeldBack)
        return;
    if (WebViewTakesTouches(event, 1))
        return;
    if (!OverlayHoldsMovingTouches() && !KeyboardOverlayTouchesMoved(event))
        GetShellGLState().view.TouchesMoved(event);
}

void AppController::TouchesEnded(const OSTouchEvent& event)
{
    if (AlertTakesTouches(&event))
        return;
    if (HouseCardTakesTouch(true))
        return;
    if (m_TouchHeldBack)
    {
        m_TouchHeldBack = false;
        return;
    }
    if (WebViewTakesTouches(event, 2))
    {
        if (GetOpenWebView() == nullptr)
            m_OverlaySettleFrames = kOverlaySettleFrames;
        return;
    }
    if (FullScreenMovieTouchesEnded() || GameCentreViewTakesTouch(true))
        return;
    // The contacts and mail module's screen: a finger lifted over one of its
    // buttons is a tap on it.
    if (IsContactsScreenShown())
    {
        const float scale = GetContentScale();
        for (const OSTouch* touch : event.touches)
            TapContactsScreen(touch->x * scale, touch->y * scale, GetSurfaceWidth(), GetSurfaceHeight());
        return;
    }
    // A finger of the keyboard's presses the key under it as it lifts.
    if (KeyboardOverlayTouchesEnded(event, false))
        return;
    GetShellGLState().view.TouchesEnded(event);
}

void AppController::TouchesCancelled(const OSTouchEvent& event)
{
    if (std::exchange(m_TouchHeldBack, false))
        return;
    if (!OverlayHoldsMovingTouches() && !KeyboardOverlayTouchesEnded(event, true))
        GetShellGLState().view.TouchesCancelled(event);
}

void AppController::KeyChanged(int keyCode, bool down)
{
    // Escape is the open web page's "Close" button.
    if (keyCode == kEscapeKeyCode && down && CloseOpenWebView())
        return;
    if (GameCentreViewTakesKey(keyCode, down))
        return;
    PlayerKeyChanged(keyCode, down);
}

void AppController::TextInput(const std::string& text)
{
    PlayerKeyboardTextInput(text);
}

void AppController::KeyboardAction(OSKeyboardAction action)
{
    PlayerKeyboardAction(action);
}

void AppController::Accelerated(float x, float y, float z)
{
    // The reading holds: the accelerometer's later samples repeat it.
    m_Accelerometer.SetConstant(x, y, z);
    DidAccelerate(x, y, z, m_Clock.GetSecondsSinceStartup());
}

void AppController::AttitudeChanged(float x, float y, float z, float w)
{
    SetMotionAttitude(x, y, z, w);
}

void AppController::WillResignActive()
{
    m_PutLine("-> applicationDidResignActive()");
    m_Player.PlayerPause(true);
    m_PausedByResign = true;
}

void AppController::DidBecomeActive()
{
    m_PutLine("-> applicationDidBecomeActive()");
    if (m_PausedByResign)
    {
        m_Player.PlayerPause(false);
        m_PausedByResign = false;
    }
    ApplyInterstitialRule();
}

void AppController::ApplyInterstitialRule()
{
    if (m_Advertising == nullptr)
        return;
    const double now = m_Clock.GetSecondsSinceStartup();
    if (m_HasInterstitialTime && now - m_LastInterstitialTime < kInterstitialIntervalSeconds)
        return;
    m_Advertising->LogInstall();
    m_Advertising->ShowInterstitial();
    m_HasInterstitialTime = true;
    m_LastInterstitialTime = now;
}

std::string AppController::HashedISU() const
{
    const std::string identifier =
        m_Settings.deviceIdentifier.empty() ? OSGetDeviceUniqueIdentifier() : m_Settings.deviceIdentifier;
    return identifier.empty() ? std::string() : MD5HexUpper(identifier);
}

void AppController::ReportAppOpenToAdMob()
{
    if (m_Settings.appOpenPingHost.empty() || m_Settings.storeAppId.empty() || m_Settings.documentsPath.empty())
        return;
    const std::filesystem::path marker = std::filesystem::path(m_Settings.documentsPath) / kAppOpenMarkerFile;
    std::error_code error;
    if (std::filesystem::exists(marker, error))
        return;
    const std::string url = "http://" + m_Settings.appOpenPingHost + "/f0?isu=" + OSUrlEscape(HashedISU()) +
                            "&md5=1&app_id=" + OSUrlEscape(m_Settings.storeAppId);
    const OSHttpResponse response = m_Settings.appOpenPingGet ? m_Settings.appOpenPingGet(url)
                                    : m_Settings.httpGet      ? m_Settings.httpGet(url)
                                                              : OSHttpGet(url);
    if (!response.ok || response.status != 200 || response.body.empty())
        return;
    // At launch the documents folder may not have been made yet.
    std::filesystem::create_directories(marker.parent_path(), error);
    std::ofstream(marker, std::ios::binary | std::ios::trunc);
}

bool AppController::HandleOpenURL(const std::string& url)
{
    // The link is not printed: a log-in return carries the session's token.
    m_PutLine("-> applicationHandleOpenURL()");
    if (SocialLibHandleOpenURL(url.c_str()))
        return true;
    SetSystemInfoOpenURLRequest(url);
    return false;
}

void AppController::DidRegisterForRemoteNotifications(const std::string& deviceToken)
{
    if (m_Settings.pushHost.empty())
        return;
    PushRegistration registration;
    registration.appName = m_Settings.appName;
    registration.appVersion = m_Settings.appVersion;
    // The installation's hardware identifier and its digest, from the
    // system-information module.
    registration.deviceUid =
        m_Settings.deviceIdentifier.empty() ? SystemInfoText("SI_GetHardwareID") : m_Settings.deviceIdentifier;
    registration.deviceUidSha1 = m_Settings.deviceIdentifier.empty() ? SystemInfoText("SI_GetHardwareIDSHA1HashDigest")
                                                                     : SHA1HexLower(registration.deviceUid);
    registration.deviceToken = deviceToken;
    char hostName[256] = {};
    if (gethostname(hostName, sizeof(hostName) - 1) == 0)
        registration.deviceName = hostName;
    utsname system = {};
    if (uname(&system) == 0)
    {
        registration.deviceModel = system.machine;
        registration.deviceVersion = system.release;
    }
    const std::string url = BuildPushRegistrationUrl(m_Settings.pushHost, registration);
    if (url.empty())
    {
        m_PutLine("push host setting is not a host name: no registration");
        return;
    }
    // The response is not read.
    m_PushRegistrationThread = std::thread(
        [this, url]
        {
            if (m_Settings.httpGet)
                m_Settings.httpGet(url);
            else
                OSHttpGet(url, 10);
        });
}

void AppController::WaitForPushRegistration()
{
    if (m_PushRegistrationThread.joinable())
        m_PushRegistrationThread.join();
}

bool AppController::IsPushInboxFileInProgress(const std::string& name)
{
    const auto endsWith = [&name](const std::string& end)
    { return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0; };
    return name.empty() || name[0] == '.' || endsWith(".tmp") || endsWith(".part");
}

void AppController::ReceivePushInbox()
{
    if (m_Settings.pushInboxPath.empty())
        return;
    std::error_code code;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(m_Settings.pushInboxPath, code), end; !code && it != end;
         it.increment(code))
    {
        if (!IsPushInboxFileInProgress(it->path().filename().string()))
            files.push_back(it->path());
    }
    // Arrival order: by name.
    std::sort(files.begin(), files.end());
    const bool active = m_Player.GetPlayerPauseState() == kPlayerRunning;
    // A payload may still be being written (in more than one write): a
    // file is read only once it looks the same as it did a frame ago.
    std::map<std::string, PushInboxFileState> waiting;
    for (const std::filesystem::path& file : files)
    {
        PushInboxFileState state;
        struct stat status;
        if (lstat(file.c_str(), &status) == 0)
        {
            state.size = status.st_size;
            state.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
        }
        const auto seen = m_PushInboxWaiting.find(file.string());
        if (state.size < 0 || seen == m_PushInboxWaiting.end() || !(seen->second == state))
        {
            waiting[file.string()] = state;
            continue;
        }
        std::string error;
        if (!StorePushPayloadFile(file.string(), false, active, error))
            m_PutLine(error.c_str());
        std::filesystem::remove(file, code);
    }
    // Files that went away are forgotten.
    m_PushInboxWaiting.swap(waiting);
}

void AppController::WaitForAppOpenPing()
{
    if (m_AppOpenPingThread.joinable())
        m_AppOpenPingThread.join();
}

void AppController::WillTerminate()
{
    m_PutLine("-> applicationWillTerminate()");
    m_Advertising.reset();
    m_Player.PlayerQuit();
    RequestTerminate();
}

void AppController::DidReceiveMemoryWarning()
{
    m_PutLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void AppController::WillEnterForeground()
{
    m_PutLine("-> applicationWillEnterForeground()");
}

void AppController::DidEnterBackground()
{
    m_PutLine("-> applicationDidEnterBackground()");
}

void AppController::RequestTerminate()
{
    m_Terminated = true;
    // Releases the pacing thread if it waits for a frame.
    m_Dispatcher.Stop();
}

int AppController::RunMainLoop(OSEventPump* pump)
{
    while (!m_Terminated)
    {
        if (pump)
            pump->Pump(*this);
        m_Accelerometer.Poll();
        if (!m_Terminated)
            m_Dispatcher.RunPending(kMainLoopWaitSeconds);
    }
    m_Pacer.Stop();
    return 0;
}

} // namespace Mirel
