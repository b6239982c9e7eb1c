using System.Collections.Generic;

namespace Vexil
{
    // What the heads-up display's placeholders were asked to do, in order,
    // until the display draws: "Name" or "Name:argument" per call.
    public static class HudCalls
    {
        public static List<string> calls = new List<string>();

        public static void Record(string call)
        {
            calls.Add(call);
        }
    }
}
