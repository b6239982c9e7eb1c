#include "Classes/MoviePlayerContext.h"

#include "Classes/MirelViewController.h"
#include "Classes/ShellState.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <filesystem>
#include <memory>

namespace Mirel
{

namespace
{

void (*gSetPlayerPause)(int) = SetPlayerPause;

double Now()
{
    return GetSecondsSinceStartup();
}

std::string LocalPath(const std::string& url)
{
    const std::string scheme = "file://";
    return url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
}

} // namespace

MoviePlayerContext::MoviePlayerContext(const std::string& url, const float backgroundColor[4], int controlMode,
                                       int scalingMode, bool cancelOnTouch)
    : m_URL(url)
    , m_ControlMode(controlMode)
    , m_ScalingMode(scalingMode)
    , m_CancelOnTouch(cancelOnTouch)
{
    gShellState->movie.playing = true;
    gSetPlayerPause(kPlayerStatePausedOrQuitting);
    for (int i = 0; i < 4; ++i)
        m_BackgroundColor[i] = backgroundColor[i];
    const double now = Now();
    m_StartTime = now;
    if (gShellState->movie.hasFinishTime && now - gShellState->movie.lastFinishTime < kGapSeconds)
        m_StartTime = now + (kGapSeconds - (now - gShellState->movie.lastFinishTime)) + kGapMarginSeconds;
    else
        StartMovie();
}

MoviePlayerContext::~MoviePlayerContext()
{
    Finish();
}

bool MoviePlayerContext::IsPlaying()
{
    return gShellState->movie.playing;
}

void MoviePlayerContext::StartMovie()
{
    m_Started = true;
    m_StartedThisFrame = true;
    m_StartTime = Now();
    std::error_code error;
    const std::string path = LocalPath(m_URL);
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
    {
        // What the platform's preload reports for a movie it cannot open.
        ReportLogMessageString("The movie file could not be opened: " + m_URL, 0,
                               "PlatformDependent/iPhonePlayer/iPhoneVideo", 219, kLogModeError, 0, 0);
        Finish();
        return;
    }
    if (m_CancelOnTouch)
    {
        m_CancelViewShown = true;
        m_CancelViewShownTime = m_StartTime;
    }
}

void MoviePlayerContext::Stop()
{
    Finish();
}

void MoviePlayerContext::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    m_CancelViewShown = false;
    gSetPlayerPause(kPlayerStateRunning);
    // The shell's clean-up takes the full-screen movie with its record:
    // there is nothing left to note the finish in.
    ShellState* shell = gShellState.TryGet();
    if (shell == nullptr)
        return;
    shell->movie.lastFinishTime = Now();
    shell->movie.hasFinishTime = true;
    shell->movie.playing = false;
    SetRotationRefreshPending();
}

void MoviePlayerContext::Update()
{
    if (m_Finished)
        return;
    if (!m_Started)
    {
        if (Now() >= m_StartTime)
            StartMovie();
    }
    else if (!m_StartedThisFrame && Now() - m_StartTime >= gShellState->movie.duration)
        Finish();
    m_StartedThisFrame = false;
}

void MoviePlayerContext::TouchesEnded()
{
    if (!m_CancelViewShown || m_Finished)
        return;
    if (Now() - m_CancelViewShownTime < kCancelGuardSeconds)
        return;
    m_CancelViewShown = false;
    Stop();
}

void MoviePlayerContext::SetMovieDuration(double seconds)
{
    gShellState->movie.duration = seconds > 0.0 ? seconds : 0.0;
}

void MoviePlayerContext::SetPlayerPauseFunction(void (*setPlayerPause)(int))
{
    gSetPlayerPause = setPlayerPause ? setPlayerPause : SetPlayerPause;
}

void MoviePlayerContext::ResetForNewRun()
{
    gShellState->movie.playing = false;
    gShellState->movie.hasFinishTime = false;
    gShellState->movie.lastFinishTime = 0.0;
}

MoviePlayerContext& PlayFullScreenMovie(const std::string& url, const float backgroundColor[4], int controlMode,
                                        int scalingMode, bool cancelOnTouch)
{
    std::unique_ptr<MoviePlayerContext>& movie = gShellState->movie.fullScreen;
    movie.reset();
    movie.reset(new MoviePlayerContext(url, backgroundColor, controlMode, scalingMode, cancelOnTouch));
    return *movie;
}

MoviePlayerContext* GetFullScreenMovie()
{
    return gShellState->movie.fullScreen.get();
}

void UpdateFullScreenMovie()
{
    std::unique_ptr<MoviePlayerContext>& movie = gShellState->movie.fullScreen;
    if (movie == nullptr)
        return;
    movie->Update();
    if (movie->IsFinished())
        movie.reset();
}

bool FullScreenMovieTouchesEnded()
{
    MoviePlayerContext* movie = gShellState->movie.fullScreen.get();
    if (movie == nullptr || movie->IsFinished())
        return false;
    movie->TouchesEnded();
    return true;
}

void ReleaseFullScreenMovie()
{
    gShellState->movie.fullScreen.reset();
}

} // namespace Mirel
