using System.Collections.Generic;

namespace Vexil
{
    // Placeholder of the analytics wrapper's binding: sends nothing; it keeps
    // the lines it would send, "event|parameters|timed" for a plain or timed
    // event and "end:event|parameters" for the end of a timed one.
    public static class MetricsPlugin
    {
        public static List<string> lines = new List<string>();

        public static void MP_LogEvent(string eventName, string parameters, bool timed)
        {
            lines.Add(eventName + "|" + parameters + "|" + (timed ? "timed" : "plain"));
        }

        // Whether events are logged: the profile's analytics setting.
        public static int eventLogging = 1;

        public static void MP_SetEventLogging(int enabled)
        {
            eventLogging = enabled;
        }

        public static void MP_EndTimedLogEvent(string eventName, string parameters)
        {
            lines.Add("end:" + eventName + "|" + parameters);
        }
    }
}
