namespace Vexil
{
    // Placeholder of the motion module: no device motion unless a script
    // gives it a rotation (a 4 x 4 column-major matrix).
    public static class MotionLibPlugin
    {
        public static bool available;
        public static float[] rotation = { 1f, 0f, 0f, 0f, 0f, 1f, 0f, 0f, 0f, 0f, 1f, 0f, 0f, 0f, 0f, 1f };

        public static bool MotLib_DataAvailable()
        {
            return available;
        }

        public static float[] MotLib_GetRotation(int which)
        {
            return rotation;
        }
    }
}
