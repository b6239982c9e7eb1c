using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // How a full-screen movie's controls show; the player draws none, and
    // keeps the mode as it was asked for.
    public enum FullScreenMovieControlMode
    {
        Full = 0,
        Minimal = 1,
        Hidden = 2,
    }

    // How a full-screen movie fills the screen.
    public enum FullScreenMovieScalingMode
    {
        None = 0,
        AspectFit = 1,
        AspectFill = 2,
        Fill = 3,
    }

    // A movie played over the whole screen: the player pauses until it ends
    // (OnApplicationPause, true then false). A relative path is taken from
    // the data folder; with cancelOnTouch a touch half a second or more
    // after it appeared ends it.
    public sealed class FullScreenMovie
    {
        public static void Play(string path, Color backgroundColor, FullScreenMovieControlMode controlMode,
                                FullScreenMovieScalingMode scalingMode, bool cancelOnTouch)
        {
            INTERNAL_CALL_Play(path, ref backgroundColor, (int)controlMode, (int)scalingMode, cancelOnTouch);
        }

        public static void Play(string path, Color backgroundColor)
        {
            Play(path, backgroundColor, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit, false);
        }

        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Play(string path, ref Color backgroundColor, int controlMode,
                                                      int scalingMode, bool cancelOnTouch);
    }
}
