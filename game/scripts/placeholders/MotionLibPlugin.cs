namespace Vexil
{
    // Placeholder of the motion module: no device motion unless a script
    // gives it a rotation (a 4 x 4 column-major matrix).
    public static class MotionLibPlugin
    {
        public static bool available;
        public static bool fullMotionSupported;
        public static bool running;
        public static float[] rotation = { 1f, 0f, 0f, 0f, 0f, 1f, 0f, 0f, 0f, 0f, 1f, 0f, 0f, 0f, 0f, 1f };

        public static bool MotLib_DataAvailable()
        {
            return available;
        }

        public static float[] MotLib_GetRotation(int which)
        {
            return rotation;
        }

        public static bool MotLib_IsFullMotionSupported()
        {
            return fullMotionSupported;
        }

        public static void MotLib_StartFullMotion(float rate)
        {
            running = true;
        }

        public static void MotLib_Stop()
        {
            running = false;
        }
    }
}
