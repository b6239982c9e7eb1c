using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The frame's input as the platform reported it: keys by name or code,
    // the mouse (on the phone, emulated from the touches), named axes, the
    // accelerometer and the touches.
    public sealed class Input
    {
        // Held, or pressed this frame. An unknown key name raises
        // MirelException.
        public static bool GetKey(string name)
        {
            return GetKeyString(name);
        }

        // Pressed this frame.
        public static bool GetKeyDown(string name)
        {
            return GetKeyDownString(name);
        }

        // Released this frame.
        public static bool GetKeyUp(string name)
        {
            return GetKeyUpString(name);
        }

        public static bool GetKeyUp(KeyCode key)
        {
            return GetKeyUpInt((int)key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyDownString(string name);

        // Among the axes of this name, the value of largest magnitude; 0 for
        // a name no axis has.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        // Button 0 is held while a finger is down, 1 with two, 2 with three.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        // In pixels from the bottom left: the centre of the touches.
        public static extern Vector3 mousePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The latest accelerometer reading, in g.
        public static extern Vector3 acceleration
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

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
