using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The scripts' random numbers: one generator for the whole game, seeded
    // from the clock when the game starts.
    public sealed class Random
    {
        // Starts the generator over from a seed: the same seed draws the
        // same numbers.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A float between min and max, both included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // An int in [min, max); in (max, min] when min is the larger; min
        // when the two are equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RandomRangeInt(int min, int max);
    }
}
