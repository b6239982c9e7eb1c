// vexil: the player, started from the command line like the phone's
// application from its icon.
//
// Phases, each undone in reverse order at the end:
//   1. options   the command line; --help, --version and mistakes end here
//                (a mistake prints the usage and exits 2); an input replay
//                that cannot be read prints its line and exits 1.
//   2. platform  the heap's first stretch on large pages, the compiled
//                managed modules and native entry points, the
//                bundle (the folder that holds the data folder), each
//                layer's installation (the core, loading, the phone
//                platform, graphics, physics, audio) and the shell's bridges
//                (PlayerWiring.cpp lists every seam beside its installer,
//                PlayerLoopPhases.cpp every phase of the frame beside the
//                call that fills it), the GL view (a window where there is a
//                display, off-screen otherwise or with --headless), the
//                audio output (opened on a thread of its own, beside the
//                launch, until the audio manager takes it), the
//                engine's player hooks and, with --fixed-fps, the engine clock
//                that moves 1/N s a frame.
//   3. launch    the application delegate starts the player; a failed
//                start-up prints its own line and exits 1, and so does a
//                seam that start-up left unset or that two layers installed
//                (CheckPlayerSeams).
//   4. frames    the main loop runs the paced frames until the window closes,
//                a script quits, or --quit-after frames have run (the frames
//                that --screenshot-at names are written as drawn); then the
//                last frame is written to --screenshot and, with
//                --quit-after, the frame-time line is printed.
//   5. cleanup   the delegate and GL view go, the clock is restored and the
//                engine's player hooks removed; the exit status is 0.

#include "Classes/AlertOverlay.h"
#include "Classes/AppController.h"
#include "Classes/Contacts/ContactsLib.h"
#include "Classes/DeviceSettings.h"
#include "Classes/EnginePlayerHooks.h"
#include "Classes/FrameTimeStatistics.h"
#include "Classes/GLSurface.h"
#include "Classes/GameCentre/GCLib.h"
#include "Classes/GameCentreView.h"
#include "Classes/KeyboardOverlay.h"
#include "Classes/LocalAdvertisingClient.h"
#include "Classes/MetricsLib.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/NetworkTestSession.h"
#include "Classes/PlatformGLView.h"
#include "Classes/PlayerCommandLine.h"
#include "Classes/PlayerWiring.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/WebViewController.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Platform/audio/WavWriter.h"
#include "Platform/os/OSGLContext.h"
#include "Platform/os/OSHttpTransfer.h"
#include "Platform/os/OSInputReplay.h"
#include "Platform/os/OSPNG.h"
#include "Platform/os/OSProcessSetup.h"
#include "Platform/os/PlatformOSInstallation.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatform.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Animation/AnimationInstallation.h"
#include "Runtime/Audio/AudioInstallation.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/CoreInstallation.h"
#include "Runtime/Camera/RenderingInstallation.h"
#include "Runtime/Dynamics/PhysicsInstallation.h"
#include "Runtime/ExportGenerated/MirelEngineRandom.h"
#include "Runtime/GUI/GUIInstallation.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsDeviceInstallation.h"
#include "Runtime/Graphics/TexturesInstallation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "Runtime/Network/NetworkInstallation.h"
#include "Runtime/Shaders/ShadersInstallation.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/WebStreamInstallation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

#ifndef VEXIL_VERSION
#define VEXIL_VERSION "0.0.0"
#endif

using namespace Mirel;

namespace
{

typedef std::chrono::steady_clock RealClock;

// The processor time the calling thread has used, in seconds (0 when the
// clock cannot be read).
double ThreadSeconds()
{
    timespec now = {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// When the process started, on the steady clock: the kernel's start time of
// the process (in clock ticks since boot), else the first call (main).
RealClock::time_point ProcessStartTime()
{
    static const RealClock::time_point start = []
    {
        const RealClock::time_point now = RealClock::now();
        std::ifstream file("/proc/self/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        timespec boot = {};
        const long ticks = sysconf(_SC_CLK_TCK);
        unsigned long long startTicks = 0;
        if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || !ParseProcessStartTicks(stat, startTicks))
            return now;
        const double sinceBoot = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
        const double age = sinceBoot - double(startTicks) / double(ticks);
        if (age < 0.0 || age > 3600.0)
            return now;
        return now - std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double>(age));
    }();
    return start;
}

// Engine time for repeatable runs: it moves only when a frame begins, by
// exactly one frame's length. Waits for a target frame rate do not move it.
class FrameStepClock : public MonotonicClock
{
public:
    explicit FrameStepClock(int framesPerSecond)
        : m_Step(1.0 / framesPerSecond)
    {
    }
    double GetSecondsSinceStartup() override { return m_Now; }
    void Sleep(double) override {}
    void StepFrame() { m_Now += m_Step; }

private:
    double m_Step;
    double m_Now = 0.0;
};

// With --draw-screenshots-only, a frame in which a script asked to quit is
// drawn after all: it is the last one, which --screenshot writes.
PlayerLoopPhaseFunction* gPhaseBeforeRendering = nullptr;
void DrawTheFrameAScriptQuits()
{
    const PlayerLibraryHooks& library = GetPlayerLibraryHooks();
    GfxDevice* device = GetGfxDevicePtr();
    if (device && library.getQuitRequested && library.getQuitRequested())
        device->SetScreenDrawsSkipped(false);
    if (gPhaseBeforeRendering)
        gPhaseBeforeRendering();
}

// A script's quit ends the main loop; a failed start-up ends the process.
AppController* gRunningApp = nullptr;

void ExitCommandLinePlayer(int status)
{
    if (status != 0 || gRunningApp == nullptr)
        ExitPlayerProcess(status);
    gRunningApp->RequestTerminate();
}

// The engine's player, counting frames for --quit-after, stepping the fixed
// clock and writing the last frame.
class CommandLinePlayer : public PlayerEntryPoints
{
public:
    CommandLinePlayer(PlayerEntryPoints& engine, const PlayerOptions& options, FrameStepClock* clock)
        : m_Engine(engine)
        , m_Options(options)
        , m_Clock(clock)
        , m_CountCompiledMethods(options.quitAfterFrames > 0 && !options.frameTimesPath.empty())
    {
        // The frame list says how many methods the runtime compiled in each
        // frame; a run without one has nothing counted.
        if (m_CountCompiledMethods)
            CountCompiledManagedMethods();
    }

    void PlayerStartup(const std::string& bundlePath) override { m_Engine.PlayerStartup(bundlePath); }
    void PlayerLoopStep() override
    {
        // A full-screen movie runs its own frames over the paused player.
        const bool paused = m_Engine.GetPlayerPauseState() != kPlayerRunning;
        const bool movieFrame = paused && GetFullScreenMovie() != nullptr;
        if (paused && !movieFrame)
            return;
        if (m_Clock)
        {
            m_Clock->StepFrame();
            // The game centre's answers due by this frame's time are in
            // before its scripts look for them.
            AdvanceGameCentre(m_Clock->GetSecondsSinceStartup());
        }
        GfxDevice* drawingDevice = m_Options.drawScreenshotsOnly ? GetGfxDevicePtr() : nullptr;
        if (drawingDevice)
            drawingDevice->SetScreenDrawsSkipped(!IsPicturedFrame(m_Frames + 1));
        const RealClock::time_point begin = RealClock::now();
        const double threadBegin = ThreadSeconds();
        const long long compiledBegin = m_CountCompiledMethods ? GetCompiledManagedMethodCount() : -1;
        if (m_CountCompiledMethods)
            SetCompiledManagedMethodsFrame(m_Frames + 1);
        if (movieFrame)
        {
            // The frame before is shown now, as the player's loop shows it.
            if (GfxDevice* device = GetGfxDevicePtr())
                device->PresentFrame();
            UpdateFullScreenMovie();
            DrawFullScreenMovie();
            DrawVisibleAlert();
        }
        else
        {
            m_Engine.PlayerLoopStep();
            // The game centre's screen lies over the frame just drawn, and
            // the platform alert over everything.
            DrawGameCentreView();
            // The native modules' own screens and the web page view lie
            // over the frame just drawn, and the open keyboard over them.
            UpdateOpenWebView();
            DrawModuleScreens();
            DrawHouseCard();
            DrawKeyboardOverlay();
            DrawVisibleAlert();
            StepNetworkTestSession();
        }
        const RealClock::time_point end = RealClock::now();
        // Frame times are kept for the line a counted run prints at its end;
        // a run without a count would keep one more for every frame it runs.
        if (m_Options.quitAfterFrames > 0)
        {
            m_FrameTimes.AddFrame(std::chrono::duration<double>(end - begin).count());
            // The draws the screen shows: a frame kept off the screen shows
            // none (its draws only readied the driver).
            if (GfxDevice* device = GetGfxDevicePtr())
                m_FrameTimes.AddDrawCalls(device->IsFrameKeptOffScreen() ? 0 : device->GetFrameStats().drawCalls);
            m_FrameTimes.AddThreadTime(ThreadSeconds() - threadBegin);
            if (m_CountCompiledMethods)
            {
                const long long compiledEnd = GetCompiledManagedMethodCount();
                m_FrameTimes.AddCompiledMethods(compiledEnd < 0 ? -1 : compiledEnd - std::max(compiledBegin, 0LL));
            }
            m_FrameTimes.AddFrameDrawnAt(std::chrono::duration<double>(end - ProcessStartTime()).count());
        }
        if (m_Frames == 0)
            m_FrameTimes.SetFirstFrameDrawn(std::chrono::duration<double>(end - ProcessStartTime()).count());
        ++m_Frames;
        m_FrameDrawn = drawingDevice == nullptr || !drawingDevice->AreScreenDrawsSkipped();
        // The frame as it stands in the surface now is what a run that quit
        // after it would write at its end.
        for (const auto& [frame, path] : m_Options.frameScreenshots)
            if (frame == m_Frames)
                WriteScreenshot(path);
        for (const int frame : m_Options.stopFrames)
            if (frame == m_Frames)
            {
                std::fflush(stdout);
                std::fflush(stderr);
                raise(SIGSTOP);
            }
        if (m_Options.quitAfterFrames > 0 && m_Frames == m_Options.quitAfterFrames && m_App)
            m_App->WillTerminate();
    }
    void PlayerPause(bool paused) override { m_Engine.PlayerPause(paused); }
    bool PlayerQuit() override { return m_Engine.PlayerQuit(); }
    int GetPlayerPauseState() const override { return m_Engine.GetPlayerPauseState(); }

    AppController* m_App = nullptr;
    int GetFrames() const { return m_Frames; }
    const FrameTimeStatistics& GetFrameTimes() const { return m_FrameTimes; }

    // The last frame stays in the GL surface until the view is released,
    // whichever way the player quit (window closed, a script, --quit-after).
    void WriteScreenshot(const std::string& path)
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> pixels;
        std::string error = "no frame was drawn";
        if (!m_FrameDrawn)
            error = "frame " + std::to_string(m_Frames) + " was not drawn (--draw-screenshots-only)";
        else if (ReadFrame(pixels, width, height) &&
                 WritePNGFromRGBABottomUp(path, pixels.data(), width, height, error))
            std::printf("Screenshot of frame %d written to %s\n", m_Frames, path.c_str());
        else
            std::fprintf(stderr, "vexil: could not write the screenshot %s: %s\n", path.c_str(), error.c_str());
        std::fflush(stdout);
    }

private:
    // Whether this frame's pixels are written or grabbed: the last one of a
    // counted run with a screenshot, one that --screenshot-at names, or one
    // a script grabs (the system-information module's grab is latched for
    // the frame after its request; a capture asked for in a frame that was
    // not drawn waits for this one).
    bool IsPicturedFrame(int frame) const
    {
        if (!m_Options.screenshotPath.empty() && frame == m_Options.quitAfterFrames)
            return true;
        for (const auto& shot : m_Options.frameScreenshots)
            if (shot.first == frame)
                return true;
        return GetShellGLState().screenshotLatch || IsScreenshotRequested();
    }

    // The drawn frame as RGBA rows, bottom row first: the surface's own
    // framebuffer, which holds the resolved frame when it was multisampled.
    static bool ReadFrame(std::vector<unsigned char>& pixels, int& width, int& height)
    {
        return ReadSurfaceFrame(pixels, width, height);
    }

    PlayerEntryPoints& m_Engine;
    PlayerOptions m_Options;
    FrameStepClock* m_Clock;
    bool m_CountCompiledMethods;
    int m_Frames = 0;
    bool m_FrameDrawn = true;
    FrameTimeStatistics m_FrameTimes;
};

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// Writes the recorded mix as 16-bit stereo at the loopback device's rate.
void WriteAudioMix(const std::string& path, const std::vector<float>& mix)
{
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
    {
        const float value = mix[i] == mix[i] ? std::max(-1.0f, std::min(1.0f, mix[i])) : 0.0f;
        samples[i] = int16_t(std::lrint(value * 32767.0f));
    }
    const std::vector<uint8_t> wav = WriteWav(samples, 2, 44100);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    if (!file)
        std::fprintf(stderr, "vexil: could not write the audio mix %s\n", path.c_str());
}

// A seed no earlier run is likely to have had: the system's entropy, mixed
// with the clock in case the entropy source is missing.
uint32_t FreshRandomSeed()
{
    uint32_t seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    try
    {
        std::random_device entropy;
        seed ^= entropy();
    }
    catch (const std::exception&)
    {
    }
    return seed;
}

} // namespace

int main(int argc, char** argv)
{
    ProcessStartTime();
    // 1. options
    PlayerOptions options;
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (ParsePlayerCommandLine(arguments, options, error))
    {
    case kPlayerCommandLineHelp:
        std::fputs(GetPlayerUsageText().c_str(), stdout);
        return 0;
    case kPlayerCommandLineVersion:
        std::printf("vexil %s\n", VEXIL_VERSION);
        return 0;
    case kPlayerCommandLineError:
        std::fprintf(stderr, "vexil: %s\n\n%s", error.c_str(), GetPlayerUsageText().c_str());
        return kPlayerUsageExitStatus;
    case kPlayerCommandLineRun:
        break;
    }
    OSInputReplay inputReplay;
    if (!options.inputReplayPath.empty() &&
        !inputReplay.Load(options.inputReplayPath, &InputManager::GetKeyCodeByName, error))
    {
        std::fprintf(stderr, "vexil: %s\n", error.c_str());
        return 1;
    }
    if (!LoadPlayerDeviceSettings(options.settingsPath, error))
    {
        std::fprintf(stderr, "vexil: %s\n", error.c_str());
        return 1;
    }
    // HTTPS requests trust the settings' certificate authorities.
    InstallPlatformOS();
    SetHttpCertificateAuthorities(GetDeviceSettings().Get("ca_file"));

    // 2. platform: a full disk or a file-size limit fails a write, never
    // the player. The driver's shader cache is chosen before the GL driver
    // loads, which reads its settings once.
    const std::string shaderCacheLine = SetUpDriverShaderCache();
    if (!shaderCacheLine.empty())
        std::fprintf(stderr, "%s\n", shaderCacheLine.c_str());
    // The environment is written before the first thread of ours starts:
    // the audio library reads it on its own.
    PrepareManagedRuntimeEnvironment();
    // Headless, sound is only ever mixed on the loopback device.
    const bool headless = options.headless || !HasDisplay();
    if (headless)
        PrepareAudioEnvironmentWithoutSound();
    IgnoreFileSizeLimitSignal();
    KeepFreedHeapMemory();
    BackStartHeapWithLargePages();
    RegisterMonoModules();
    const std::string missingEntryPoint = GetStartupRegistry().FirstMissingNativeEntryPoint();
    if (!missingEntryPoint.empty())
    {
        std::fprintf(stderr, "vexil: native entry point '%s' is not registered\n", missingEntryPoint.c_str());
        return 1;
    }
    const std::string dataFolder = options.dataFolder.empty()
                                       ? AppendPathName(ProgramFolder(), "Data")
                                       : std::filesystem::absolute(options.dataFolder).lexically_normal().string();
    const std::string bundlePath = DeleteLastPathNameComponent(dataFolder);
    SetBundlePath(bundlePath);
    // Each layer installs its seams and fills its phases of the frame
    // (PlayerWiring.cpp lists the seams, PlayerLoopPhases.cpp the phases).
    InstallCore();
    InstallGraphicsDevice();
    InstallPlayerRuntime();
    InstallPreloading();
    InstallPhonePlatform();
    ShaderLab::InstallShaderLab();
    InstallShaders();
    InstallTextures();
    InstallGraphics();
    InstallGUI();
    InstallRendering();
    InstallPhysics();
    InstallAudio();
    InstallAnimation();
    InstallWebStreams();
    SetWWWTimeLimits({options.webIdleSeconds, options.webTotalSeconds});
    if (GetDeviceSettings().Has("www_max_download_mb"))
        SetWWWMaxDownloadBytes(std::stoull(GetDeviceSettings().Get("www_max_download_mb")) << 20);
    InstallNetwork();
    InstallGameCentre();
    InstallContacts();
    InstallScriptingState();
    // The scripts' random numbers: the given seed repeats a run; without one
    // every run starts from its own, so two games never build the same tower.
    GetScriptingRandom().SetSeed(options.hasSeed ? options.seed : FreshRandomSeed());
    InstallShellBridges();
    SetPlayerDataFolderOverride(dataFolder);
    // The script assemblies ("Managed/...") are found in the data folder,
    // wherever the player was started from.
    SetPlayerBaseFolder(dataFolder);

    OSGLContextConfig glConfig;
    glConfig.headless = headless;
    glConfig.width = options.width;
    glConfig.height = options.height;
    // A counted run times its frames: each present waits for its drawing.
    glConfig.finishFrames = options.quitAfterFrames > 0;
    RegisterPlatformGLView(glConfig);
    // Headless, the audio kit mixes on its loopback device, in step with the
    // frames.
    SetAudioOutputNoSound(glConfig.headless);
    // A real output opens beside the launch: its mixer clears the memory of
    // every voice, which takes tens of milliseconds. The loopback device of a
    // headless run opens only once a sound needs it.
    OpenAudioOutputAhead();
    // For tests: the headless mix (stereo at 44100 Hz), kept for the file.
    std::vector<float> audioMix;
    if (!options.audioMixPath.empty())
        SetAudioMixRecorder([&audioMix](const float* samples, size_t frames)
                            { audioMix.insert(audioMix.end(), samples, samples + frames * 2); });

    InstallEnginePlayer(&ExitCommandLinePlayer);
    MonotonicClock& realClock = GetMonotonicClock();
    std::unique_ptr<FrameStepClock> frameClock;
    if (options.fixedFps > 0)
    {
        frameClock.reset(new FrameStepClock(options.fixedFps));
        SetMonotonicClock(frameClock.get());
        // The game centre's answers take their delay in frame time too.
        SetGameCentreFrameTime(true);
        GetPreloadManager().SetCompleteLoadsEachFrame(true);
        // And so do the downloads: each reply lands two frames at 60 after
        // its request, the frame waiting for a slower host (for up to 10 s
        // of real time, far beyond a loaded machine's answer from this
        // machine), so a replay meets the same answers on the same frames
        // however loaded the machine.
        OSHttpTransfer::SetEngineClockLatency(1.0 / 30.0, 10.0);
    }
    CommandLinePlayer player(GetEnginePlayerEntryPoints(), options, frameClock.get());
    SetPlayerEntryPoints(&player);

    int status = 0;
    {
        // 3. launch
        AppControllerSettings settings;
        settings.bundlePath = bundlePath;
        settings.documentsPath = GetDocumentsPath();
        settings.pushLaunchPayloadPath = options.pushPayloadPath;
        settings.launchUrl = options.openUrl;
        // Notifications that arrive while the game runs are files dropped
        // here (the README describes them).
        if (!settings.documentsPath.empty())
            settings.pushInboxPath = AppendPathName(settings.documentsPath, "PushInbox");
        settings.inputReplay = options.inputReplayPath.empty() ? nullptr : &inputReplay;
        // A fixed frame rate already decouples game time from real time;
        // off-screen there is no display to keep pace with, so frames run
        // back to back, and so they do in a window when a test asks (it
        // steps the frames itself). Otherwise a window keeps the display's
        // pace.
        settings.paceFrames = !(options.fixedFps > 0 && (glConfig.headless || options.unpaced));
        // The advertising client is the local one, unless the settings turn
        // it off; its app-open ping is written to the analytics log.
        std::unique_ptr<LocalAdvertisingClient> advertising;
        if (GetDeviceSettings().Get("ads") != "off")
        {
            advertising.reset(new LocalAdvertisingClient(GetMetricsLogPath()));
            settings.advertisingEnabled = true;
            settings.advertisingClient = advertising.get();
            settings.advertisingAppId = LocalAdvertisingClient::kLocalAppId;
            settings.appOpenPingEnabled = true;
            settings.appOpenPingHost = LocalAdvertisingClient::kPingHost;
            settings.storeAppId = LocalAdvertisingClient::kLocalAppId;
            LocalAdvertisingClient* client = advertising.get();
            settings.appOpenPingGet = [client](const std::string& url) { return client->AnswerAppOpenPing(url); };
        }
        AppController app(player, settings, realClock);
        player.m_App = &app;
        gRunningApp = &app;
        app.DidFinishLaunching();
        // Every seam is installed once start-up is done, each by one layer.
        // A game that quit while launching has already taken its layers
        // down again: there is nothing left to check.
        const std::string seamFault = app.IsTerminated() ? std::string() : CheckPlayerSeams();
        if (!seamFault.empty())
        {
            FlushPendingConsoleOutput();
            std::fprintf(stderr, "vexil: %s\n", seamFault.c_str());
            status = 1;
        }
        std::string networkFault;
        if (status == 0 && !StartNetworkTestSession(options, networkFault))
        {
            FlushPendingConsoleOutput();
            std::fprintf(stderr, "vexil: %s\n", networkFault.c_str());
            status = 1;
        }

        // 4. frames
        if (options.drawScreenshotsOnly)
            gPhaseBeforeRendering = SetPlayerLoopPhase(kPhaseBeforeRendering, &DrawTheFrameAScriptQuits);
        std::unique_ptr<OSEventPump> pump;
        if (!glConfig.headless && status == 0)
            pump.reset(new OSEventPump(options.width, options.height));
        if (status == 0)
            status = app.RunMainLoop(pump.get());
        if (player.GetPlayerPauseState() == kPlayerRunning)
            app.WillTerminate();
        if (!options.screenshotPath.empty() && player.GetFrames() > 0)
            player.WriteScreenshot(options.screenshotPath);
        if (options.quitAfterFrames > 0)
        {
            std::printf("Ran %d frames\n", player.GetFrames());
            if (player.GetFrames() > 0)
            {
                std::printf("%s\n", player.GetFrameTimes().FormatLine().c_str());
                const std::string drawCalls = player.GetFrameTimes().FormatDrawCallLine();
                if (!drawCalls.empty())
                    std::printf("%s\n", drawCalls.c_str());
                const std::string firstPicture = player.GetFrameTimes().FormatFirstPictureLine();
                if (!firstPicture.empty())
                    std::printf("%s\n", firstPicture.c_str());
            }
            if (!options.frameTimesPath.empty())
            {
                const std::string list = player.GetFrameTimes().FormatFrameList();
                if (!WriteBytesToFile(list.data(), list.size(), options.frameTimesPath))
                    std::fprintf(stderr, "vexil: could not write the frame times to %s\n",
                                 options.frameTimesPath.c_str());
            }
        }

        if (!options.audioMixPath.empty())
            WriteAudioMix(options.audioMixPath, audioMix);

        // 5. cleanup
        if (options.drawScreenshotsOnly)
            SetPlayerLoopPhase(kPhaseBeforeRendering, gPhaseBeforeRendering);
        player.m_App = nullptr;
        gRunningApp = nullptr;
    }
    SetPlayerEntryPoints(nullptr);
    SetAudioMixRecorder(AudioSystem::MixRecorder());
    if (frameClock)
        SetMonotonicClock(nullptr);
    UninstallEnginePlayer();
    CleanupShellBridges();
    CleanupScriptingState();
    CleanupContacts();
    CleanupGameCentre();
    CleanupNetwork();
    CleanupWebStreams();
    CleanupAnimation();
    CleanupAudio();
    CleanupPhysics();
    CleanupRendering();
    CleanupGUI();
    CleanupTextures();
    CleanupShaders();
    ShaderLab::CleanupShaderLab();
    CleanupPhonePlatform();
    CleanupPlayerRuntime();
    CleanupGraphicsDevice();
    CleanupCore();
    CleanupPlatformOS();
    FlushPendingConsoleOutput();
    std::fflush(stdout);
    return status;
}
