using System;
using System.Collections.Generic;

namespace Vexil
{
    // A record that a session adds to without end and that readers follow as
    // it grows: only the latest `keep` to twice that entries are kept, the
    // oldest kept being number recorded - kept.Count, where recorded counts
    // every entry ever added.
    public static class KeptRecords
    {
        public static void Add<T>(List<T> kept, T entry, int keep)
        {
            kept.Add(entry);
            if (kept.Count >= 2 * keep)
                kept.RemoveRange(0, kept.Count - keep);
        }

        // The entries added after the first `seen` that are still kept,
        // oldest first; `seen` moves on to recorded.
        public static T[] Since<T>(List<T> kept, int recorded, ref int seen)
        {
            int first = Math.Max(seen, recorded - kept.Count);
            T[] since = new T[Math.Max(0, recorded - first)];
            int start = kept.Count - since.Length;
            for (int i = 0; i < since.Length; ++i)
                since[i] = kept[start + i];
            seen = recorded;
            return since;
        }
    }
}
