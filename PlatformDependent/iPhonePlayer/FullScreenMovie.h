#pragma once

// Scripts' full-screen movies: the phone layer hands the request to the
// movie player the application shell installs (SetFullScreenMoviePlayer).

#include <string>

namespace Mirel
{

struct FullScreenMoviePlayer
{
    // Plays the movie (a path, relative ones from the data folder, or a
    // "file://" URL) over the paused player.
    void (*play)(const std::string& url, const float backgroundColor[4], int controlMode, int scalingMode,
                 bool cancelOnTouch) = nullptr;
    // Whether a movie is over the player.
    bool (*isPlaying)() = nullptr;
};

void SetFullScreenMoviePlayer(const FullScreenMoviePlayer& player);

// Without an installed player the request is refused with an error line.
void PlayFullScreenMovieFromScript(const std::string& url, const float backgroundColor[4], int controlMode,
                                   int scalingMode, bool cancelOnTouch);
bool IsFullScreenMoviePlaying();

} // namespace Mirel
