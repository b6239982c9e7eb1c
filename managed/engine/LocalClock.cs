using System;

namespace MirelEngine
{
    // The local date and time that the GUI's held buttons and pages repeat
    // by. It is the local time when first read, moved on by the engine's
    // real-time clock, so that the repeats follow whichever clock the engine
    // runs on (a test's fake clock among them). Before the engine's time
    // exists it stands still.
    internal static class LocalClock
    {
        private static readonly DateTime s_Origin = DateTime.Now;
        private static readonly double s_OriginSeconds = Time.realtimeSinceStartup;

        public static DateTime now
        {
            get { return s_Origin.AddSeconds(Time.realtimeSinceStartup - s_OriginSeconds); }
        }
    }
}
