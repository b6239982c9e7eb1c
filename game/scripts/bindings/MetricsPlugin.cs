using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The analytics wrapper's entry points: the session, the event-logging
    // switch and events with "key|value|..." parameters (timed when 1).
    public class MetricsPlugin : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern void MP_StartSession();

        [DllImport("__Internal")]
        public static extern void MP_RestartSession();

        [DllImport("__Internal")]
        public static extern void MP_EndSession();

        [DllImport("__Internal")]
        public static extern void MP_LogEvent(string eventName, string parameters, int timed);

        [DllImport("__Internal")]
        public static extern void MP_EndTimedLogEvent(string eventName, string parameters);

        [DllImport("__Internal")]
        public static extern void MP_SetEventLogging(int enabled);
    }
}
