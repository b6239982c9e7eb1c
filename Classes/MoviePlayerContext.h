#pragma once

// Full-screen movie playback while the engine is paused. No video is decoded
// on this platform: a movie keeps the phone's timing and its pause, resume
// and cancel rules, and is "played" for a duration from a setting (0 by
// default: it ends at the next frame) over an empty screen.

#include <string>

namespace Mirel
{

class MoviePlayerContext
{
public:
    // Pauses the player and starts the movie, or schedules its start when
    // the last movie finished less than 0.75 s ago (then it starts 0.1 s
    // after that gap has passed). url: a path or a "file://" URL.
    MoviePlayerContext(const std::string& url, const float backgroundColor[4], int controlMode, int scalingMode,
                       bool cancelOnTouch);
    // Finishes a movie still set up.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    // A movie is paused over the player (from the start request to the finish).
    static bool IsPlaying();

    // Ends playback at once (the player's stop).
    void Stop();
    // Ends playback: resumes the player, records the finish time, clears the
    // playing flag, and asks the view to refresh its layout at the next
    // rotation. Once only.
    void Finish();
    // Once a frame: starts a scheduled movie whose time has come, and ends a
    // movie whose duration has passed in an earlier frame.
    void Update();
    // A touch ended on the movie: with cancel-on-touch, a touch 0.5 s or more
    // after the movie appeared stops it; earlier ones are ignored.
    void TouchesEnded();

    const std::string& GetURL() const { return m_URL; }
    const float* GetBackgroundColor() const { return m_BackgroundColor; }
    int GetControlMode() const { return m_ControlMode; }
    int GetScalingMode() const { return m_ScalingMode; }
    bool HasStarted() const { return m_Started; }
    bool IsFinished() const { return m_Finished; }
    // When the movie starts (or started), in the clock's seconds.
    double GetStartTime() const { return m_StartTime; }

    // How long a movie lasts (seconds; 0: until the next frame).
    static void SetMovieDuration(double seconds);
    // The player's pause; null restores SetPlayerPause (tests record it).
    static void SetPlayerPauseFunction(void (*setPlayerPause)(int));
    // Forgets the last finish time (a new run).
    static void ResetForNewRun();

    static constexpr double kGapSeconds = 0.75;
    static constexpr double kGapMarginSeconds = 0.1;
    static constexpr double kCancelGuardSeconds = 0.5;

private:
    void StartMovie();

    std::string m_URL;
    float m_BackgroundColor[4];
    int m_ControlMode;
    int m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Started = false;
    bool m_StartedThisFrame = false;
    bool m_Finished = false;
    bool m_CancelViewShown = false;
    double m_StartTime = 0.0;
    double m_CancelViewShownTime = 0.0;
};

// The shell's one movie at a time: a new one replaces (finishes) the one
// before. The application delegate updates it every frame and hands it the
// touches while it is shown.
MoviePlayerContext& PlayFullScreenMovie(const std::string& url, const float backgroundColor[4], int controlMode,
                                        int scalingMode, bool cancelOnTouch);
// Null when no movie is set up.
MoviePlayerContext* GetFullScreenMovie();
// Updates the movie, and releases it once it has finished.
void UpdateFullScreenMovie();
// True when a movie is on the screen and took the touch.
bool FullScreenMovieTouchesEnded();
void ReleaseFullScreenMovie();

} // namespace Mirel
