using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Script log lines, carried into the engine's log entry.
    public sealed class Debug
    {
        // Level 0 is an ordinary message, 1 a warning, 2 an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string message, Object context);

        // The exception's message and stack trace as one exception entry.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_LogException(Exception exception, Object context);

        // A null message logs "Null".
        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : "Null", null);
        }

        // A null message raises NullReferenceException.
        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        // A null message raises NullReferenceException.
        public static void LogError(object message)
        {
            Internal_Log(2, message.ToString(), null);
        }

        // A null exception raises NullReferenceException.
        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        // Lines are drawn in the editor's scene view only; the player draws
        // nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                          float duration);

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            DrawLine(start, end, color, 0f);
        }

        public static void DrawRayLine(Vector3 start, Vector3 dir, Color color, float duration)
        {
            DrawLine(start, start + dir, color, duration);
        }

        public static void DrawRayLine(Vector3 start, Vector3 dir, Color color)
        {
            DrawLine(start, start + dir, color, 0f);
        }
    }
}
