/*
 * Hands a script's movie request to the phone's movie player and reports whether a movie is
 * playing.
 */
#include "Runtime/ExportGenerated/MirelEngineFullScreenMovie.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

void FullScreenMovie_CUSTOM_INTERNAL_CALL_Play(MonoString* path, const ColorRGBAf* backgroundColor, int controlMode,
                                               int scalingMode, MonoBoolean cancelOnTouch)
{
    // Checked together and first, because the colour is dereferenced right below.
    if (path == nullptr || backgroundColor == nullptr)
    {
        RaiseNullException();
        return;
    }
    // The movie call takes the colour as a plain array, in the order r, g, b, a.
    const float colour[4] = {backgroundColor->r, backgroundColor->g, backgroundColor->b, backgroundColor->a};
    PlayFullScreenMovieFromScript(ConvertManagedString(path), colour, controlMode, scalingMode, cancelOnTouch != 0);
}

MonoBoolean FullScreenMovie_Get_Custom_PropIsPlaying()
{
    return IsFullScreenMoviePlaying() ? 1 : 0;
}

} // namespace Mirel
