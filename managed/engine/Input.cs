using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The touches of the current frame, as the platform reported them.
    public sealed class Input
    {
        // Touches that began, moved, rested, ended or were cancelled this
        // frame.
        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Index 0 to touchCount - 1; any other raises MirelException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);
    }
}
