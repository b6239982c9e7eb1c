using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public sealed class GUISettings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();

        public float cursorFlashSpeed
        {
            get { return Internal_GetCursorFlashSpeed(); }
        }
    }
}
