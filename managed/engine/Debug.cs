using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Script log lines, carried into the engine's log entry.
    public sealed class Debug
    {
        // Level 0 is an ordinary message, 1 a warning, 2 an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string message, Object context);

        private static string TextOf(object message)
        {
            return message != null ? message.ToString() : "Null";
        }

        public static void Log(object message)
        {
            Internal_Log(0, TextOf(message), null);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, TextOf(message), null);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message.ToString(), null);
        }
    }
}
