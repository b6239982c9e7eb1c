using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The game clock. Inside FixedUpdate the values are the fixed step's.
    public sealed class Time
    {
        // Seconds since the start of the game; a float, so it loses
        // precision after long runs.
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Values of 100 or more are refused with an error line.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Frames begun since the game started: the same value for every
        // script during one frame.
        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Real seconds since the game started, whatever the scale.
        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
