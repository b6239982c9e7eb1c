#include "Classes/MoviePlayerContext.h"
#include "Classes/MirelViewController.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <filesystem>
#include <memory>

namespace Mirel
{

namespace
{

bool gMoviePlaying = false;
bool gHasFinishTime = false;
double gLastFinishTime = 0.0;
double gMovieDuration = 0.0;
void (*gSetPlayerPause)(int) = SetPlayerPause;
std::unique_ptr<MoviePlayerContext> gFullScreenMovie;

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
    gMoviePlaying = true;
    gSetPlayerPause(kPlayerStatePausedOrQuitting);
    for (int i = 0; i < 4; ++i)
        m_BackgroundColor[i] = backgroundColor[i];
    const double now = Now();
    m_StartTime = now;
    if (gHasFinishTime && now - gLastFinishTime < kGapSeconds)
        m_StartTime = now + (kGapSeconds - (now - gLastFinishTime)) + kGapMarginSeconds;
    else
        StartMovie();
}

MoviePlayerContext::~MoviePlayerContext()
{
    Finish();
}

bool MoviePlayerContext::IsPlaying()
{
    return gMoviePlaying;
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
    gLastFinishTime = Now();
    gHasFinishTime = true;
    gMoviePlaying = false;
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
    else if (!m_StartedThisFrame && Now() - m_StartTime >= gMovieDuration)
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
    gMovieDuration = seconds > 0.0 ? seconds : 0.0;
}

void MoviePlayerContext::SetPlayerPauseFunction(void (*setPlayerPause)(int))
{
    gSetPlayerPause = setPlayerPause ? setPlayerPause : SetPlayerPause;
}

void MoviePlayerContext::ResetForNewRun()
{
    gMoviePlaying = false;
    gHasFinishTime = false;
    gLastFinishTime = 0.0;
}

MoviePlayerContext& PlayFullScreenMovie(const std::string& url, const float backgroundColor[4], int controlMode,
                                        int scalingMode, bool cancelOnTouch)
{
    gFullScreenMovie.reset();
    gFullScreenMovie.reset(new MoviePlayerContext(url, backgroundColor, controlMode, scalingMode, cancelOnTouch));
    return *gFullScreenMovie;
}

MoviePlayerContext* GetFullScreenMovie()
{
    return gFullScreenMovie.get();
}

void UpdateFullScreenMovie()
{
    if (gFullScreenMovie == nullptr)
        return;
    gFullScreenMovie->Update();
    if (gFullScreenMovie->IsFinished())
        gFullScreenMovie.reset();
}

bool FullScreenMovieTouchesEnded()
{
    if (gFullScreenMovie == nullptr || gFullScreenMovie->IsFinished())
        return false;
    gFullScreenMovie->TouchesEnded();
    return true;
}

void ReleaseFullScreenMovie()
{
    gFullScreenMovie.reset();
}

} // namespace Mirel
