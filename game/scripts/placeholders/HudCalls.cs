using System;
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
            calls.Add(call);
            if (calls.Count >= 2 * kKept)
                calls.RemoveRange(0, calls.Count - kKept);
        }

        // The calls made after the first `seen` that are still kept, oldest
        // first; `seen` moves on to the number made.
        public static string[] CallsSince(ref int seen)
        {
            int first = Math.Max(seen, recorded - calls.Count);
            string[] since = new string[Math.Max(0, recorded - first)];
            int start = calls.Count - since.Length;
            for (int i = 0; i < since.Length; ++i)
                since[i] = calls[start + i];
            seen = recorded;
            return since;
        }
    }
}
