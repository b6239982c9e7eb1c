#pragma once

// Full-screen movie playback while the engine is paused: the movie's
// pictures, decoded by FFmpeg's libraries, drawn over the whole view on its
// background colour as its scaling mode places them, and its sound played
// through the engine's audio output. The player is paused from the request
// to the end, and resumed whichever way the movie ends (its last picture,
// a touch, a new movie, a file that cannot be played).

#include "Runtime/Math/Rectf.h"

#include <memory>
#include <string>

namespace Mirel
{

class MovieDecoder;
class Texture2D;
struct MovieSoundQueue;

// Scaling modes: the movie at its own size, fitted into the view with its
// proportions, filling the view with its proportions (cut at two edges), or
// stretched to the view.
enum MovieScalingMode
{
    kMovieScalingNone = 0,
    kMovieScalingAspectFit = 1,
    kMovieScalingAspectFill = 2,
    kMovieScalingFill = 3
};

// Where a movie of the size lies in a view of the size (pixels, origin top
// left); an unknown mode fits it.
Rectf MovieRectInView(int scalingMode, float movieWidth, float movieHeight, float viewWidth, float viewHeight);

class MoviePlayerContext
{
public:
    // Pauses the player and starts the movie, or schedules its start when
    // the last movie finished less than 0.75 s ago (then it starts 0.1 s
    // after that gap has passed). url: a path or a "file://" URL; a relative
    // path is taken from the data folder.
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
    // Ends playback: stops the sound, resumes the player, records the finish
    // time, clears the playing flag, and asks the view to refresh its layout
    // at the next rotation. Once only.
    void Finish();
    // Once a frame: starts a scheduled movie whose time has come, decodes
    // the picture of the time since the movie started, and ends the movie
    // after its last picture (or when it cannot be decoded, with an error
    // line).
    void Update();
    // A touch ended on the movie: with cancel-on-touch, a touch 0.5 s or more
    // after the movie appeared stops it; earlier ones are ignored.
    void TouchesEnded();
    // Draws the background and the latest picture over the whole view.
    void Draw(int viewWidth, int viewHeight);

    const std::string& GetURL() const { return m_URL; }
    const float* GetBackgroundColor() const { return m_BackgroundColor; }
    int GetControlMode() const { return m_ControlMode; }
    int GetScalingMode() const { return m_ScalingMode; }
    bool HasStarted() const { return m_Started; }
    bool IsFinished() const { return m_Finished; }
    // When the movie starts (or started), in the clock's seconds.
    double GetStartTime() const { return m_StartTime; }
    // Pictures decoded so far, and whether one is there to draw.
    int GetPictureCount() const { return m_Pictures; }
    bool HasSound() const { return m_Sound != nullptr; }

    // The player's pause; null restores SetPlayerPause (tests record it).
    static void SetPlayerPauseFunction(void (*setPlayerPause)(int));
    // Forgets the last finish time (a new run).
    static void ResetForNewRun();

    static constexpr double kGapSeconds = 0.75;
    static constexpr double kGapMarginSeconds = 0.1;
    static constexpr double kCancelGuardSeconds = 0.5;
    // The texture's largest side: larger movies are drawn from a smaller
    // picture.
    static constexpr int kMaxTextureSide = 1024;

private:
    void StartMovie();
    void StartSound();
    void StopSound();
    void Fail(const std::string& reason);

    std::string m_URL;
    float m_BackgroundColor[4];
    int m_ControlMode;
    int m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Started = false;
    bool m_Finished = false;
    bool m_CancelViewShown = false;
    double m_StartTime = 0.0;
    double m_CancelViewShownTime = 0.0;
    std::unique_ptr<MovieDecoder> m_Decoder;
    std::shared_ptr<MovieSoundQueue> m_Sound;
    int m_Pictures = 0;
    bool m_PictureChanged = false;
    int m_TextureID = 0;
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
// Draws the movie over the view when one is set up.
void DrawFullScreenMovie();
// True when a movie is on the screen and took the touch.
bool FullScreenMovieTouchesEnded();
void ReleaseFullScreenMovie();

} // namespace Mirel
