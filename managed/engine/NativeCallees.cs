using System;

namespace MirelEngine
{
    // Members the native engine looks up by name when the assemblies load.
    // Their behaviour belongs to their own features; these are the entry
    // points under the names the engine calls.

    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }

    public partial class GUIUtility
    {
        internal static int s_KeyboardControl;

        internal static int Internal_GetKeyboardControl()
        {
            return s_KeyboardControl;
        }

        internal static void Internal_SetKeyboardControl(int value)
        {
            s_KeyboardControl = value;
        }
    }
}
