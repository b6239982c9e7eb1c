using System.Collections.Generic;

namespace Vexil
{
    // What the heads-up display's placeholders were asked to do, in order,
    // until the display draws: "Name" or "Name:argument" per call.
    public static class HudCalls
    {
        // How many calls were made, and the latest in order (the observer's
        // play log reads them as they come). A session makes calls without
        // end: only the last kKept to twice that are kept, the oldest kept
        // being number recorded - calls.Count.
        public const int kKept = 256;
        public static int recorded;
        public static List<string> calls = new List<string>();

        public static void Record(string call)
        {
            ++recorded;
            KeptRecords.Add(calls, call, kKept);
        }

        // The calls made after the first `seen` that are still kept, oldest
        // first; `seen` moves on to the number made.
        public static string[] CallsSince(ref int seen)
        {
            return KeptRecords.Since(calls, recorded, ref seen);
        }
    }
}
