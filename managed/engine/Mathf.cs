using System;

namespace MirelEngine
{
    // Single-precision scalar functions for scripts. Transcendental functions
    // go to the double-precision ones of System.Math; everything else is
    // computed here so that NaN and boundary behaviour is the same on every
    // platform.
    public struct Mathf
    {
        // The single nearest to 1e-6: relative tolerance of NearlyEqual.
        private const float NearlyEqualRelative = 1e-6f;

        // Eight times the smallest positive subnormal: the absolute tolerance
        // of NearlyEqual, so that values at or around zero compare equal.
        private const float NearlyEqualTiny = 8f * float.Epsilon;

        // Sine: used by scripts for pulsing and periodic motion.
        public static float PeriodicWave(float x)
        {
            return (float)Math.Sin(x);
        }

        public static float Asin(float x)
        {
            return (float)Math.Asin(x);
        }

        public static float Acos(float x)
        {
            return (float)Math.Acos(x);
        }

        public static float Atan2(float y, float x)
        {
            return (float)Math.Atan2(y, x);
        }

        public static float Sqrt(float x)
        {
            return (float)Math.Sqrt(x);
        }

        // Ordered comparisons throughout: a NaN is returned unchanged by Abs,
        // and Min/Max give their second argument when either is NaN.
        public static float Abs(float x)
        {
            return x < 0f ? -x : x;
        }

        public static float Min(float a, float b)
        {
            return a < b ? a : b;
        }

        public static int Min(int a, int b)
        {
            return a < b ? a : b;
        }

        public static float Max(float a, float b)
        {
            return a > b ? a : b;
        }

        public static int Max(int a, int b)
        {
            return a > b ? a : b;
        }

        // Derived from the floor so that Ceil(-0.5) is +0, not -0.
        public static float Ceil(float x)
        {
            double f = Math.Floor(x);
            if (f != x)
                f += 1.0;
            return (float)f;
        }

        public static float Floor(float x)
        {
            return (float)Math.Floor(x);
        }

        // Halves go to the even neighbour: Round(2.5) is 2, Round(3.5) is 4.
        public static float Round(float x)
        {
            return (float)Math.Round((double)x, MidpointRounding.ToEven);
        }

        // The conversion saturates at the 32-bit limits and maps NaN to 0,
        // whatever the processor's own truncating conversion would give.
        public static int FloorToInt(float x)
        {
            double f = Math.Floor(x);
            if (double.IsNaN(f))
                return 0;
            if (f >= int.MaxValue)
                return int.MaxValue;
            if (f <= int.MinValue)
                return int.MinValue;
            return (int)f;
        }

        // The lower bound is tested first, so with min > max a value below
        // min gives min and any other value above max gives max. NaN passes.
        public static float Clamp(float value, float min, float max)
        {
            return value < min ? min : (value > max ? max : value);
        }

        public static float ClampToUnit(float value)
        {
            return value < 0f ? 0f : (value > 1f ? 1f : value);
        }

        // Formed in double precision and rounded once.
        public static float Lerp(float a, float b, float t)
        {
            double unit = ClampToUnit(t);
            return (float)((double)a + ((double)b - (double)a) * unit);
        }

        // Relative comparison with an absolute floor near zero. The difference
        // is rounded to single precision before its magnitude is taken; the
        // relative bound is formed in double precision and rounded when passed.
        public static bool NearlyEqual(float a, float b)
        {
            float difference = b - a;
            float scale = Max(Abs(a), Abs(b));
            float bound = Max((float)((double)NearlyEqualRelative * scale), NearlyEqualTiny);
            return Abs(difference) < bound;
        }
    }
}
