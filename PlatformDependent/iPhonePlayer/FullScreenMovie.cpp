/*
 * Passes scripts' movie requests through the function pointers kept in gPhonePlatformSeams, which
 * start out null, so playing and the playing query each test their own pointer before calling it.
 */
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"

#include "PlatformDependent/iPhonePlayer/PhonePlatformSeams.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

void SetFullScreenMoviePlayer(const FullScreenMoviePlayer& player)
{
    gPhonePlatformSeams.moviePlayer = player;
    SeamRegistry::Note("SetFullScreenMoviePlayer", player);
}

void PlayFullScreenMovieFromScript(const std::string& url, const float backgroundColor[4], int controlMode,
                                   int scalingMode, bool cancelOnTouch)
{
    const FullScreenMoviePlayer& player = gPhonePlatformSeams.moviePlayer;
    // A default-constructed record given to the setter also ends up here, so passing one takes the
    // player out again.
    if (player.play == nullptr)
    {
        ErrorString("No movie player: the movie is not played: " + url);
        return;
    }
    player.play(url, backgroundColor, controlMode, scalingMode, cancelOnTouch);
}

bool IsFullScreenMoviePlaying()
{
    const FullScreenMoviePlayer& player = gPhonePlatformSeams.moviePlayer;
    return player.isPlaying != nullptr && player.isPlaying();
}

} // namespace Mirel
