using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The motion module's entry points: device motion or the accelerometer
    // alone, and the latest sample of a result slot (0 the device's, 1
    // always zeros; any other slot reads slot 0). Flags read as yes only when
    // exactly 1.
    public class MotLibPlugin : MonoBehaviour
    {
        [StructLayout(LayoutKind.Sequential)]
        public struct MotionVector
        {
            public float x, y, z;
        }

        // Sixteen floats in the module's order.
        [StructLayout(LayoutKind.Sequential)]
        public struct MotionMatrix
        {
            public float m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15;
        }

        [DllImport("__Internal")]
        public static extern void MotLib_Init();

        [DllImport("__Internal")]
        public static extern void MotLib_Shutdown();

        [DllImport("__Internal", EntryPoint = "MotLib_IsAccelSupported")]
        private static extern int MotLib_IsAccelSupportedFlag();

        public static bool MotLib_IsAccelSupported()
        {
            return MotLib_IsAccelSupportedFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "MotLib_IsFullMotionSupported")]
        private static extern int MotLib_IsFullMotionSupportedFlag();

        public static bool MotLib_IsFullMotionSupported()
        {
            return MotLib_IsFullMotionSupportedFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void MotLib_StartAccel(float interval);

        [DllImport("__Internal")]
        public static extern void MotLib_StartFullMotion(float interval);

        [DllImport("__Internal")]
        public static extern void MotLib_Stop();

        [DllImport("__Internal", EntryPoint = "MotLib_Running")]
        private static extern int MotLib_RunningFlag();

        public static bool MotLib_Running()
        {
            return MotLib_RunningFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void MotLib_ResetGravity();

        [DllImport("__Internal", EntryPoint = "MotLib_DataAvailable")]
        private static extern int MotLib_DataAvailableFlag();

        public static bool MotLib_DataAvailable()
        {
            return MotLib_DataAvailableFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "MotLib_GetAccel")]
        private static extern MotionVector MotLib_GetAccelVector(int slot);

        public static Vector3 MotLib_GetAccel(int slot)
        {
            MotionVector v = MotLib_GetAccelVector(slot);
            return new Vector3(v.x, v.y, v.z);
        }

        [DllImport("__Internal", EntryPoint = "MotLib_GetRotation")]
        private static extern MotionMatrix MotLib_GetRotationMatrix(int slot);

        // The slot's 4 x 4 matrix as sixteen floats.
        public static float[] MotLib_GetRotation(int slot)
        {
            MotionMatrix r = MotLib_GetRotationMatrix(slot);
            return new float[] { r.m0, r.m1, r.m2,  r.m3,  r.m4,  r.m5,  r.m6,  r.m7,
                                 r.m8, r.m9, r.m10, r.m11, r.m12, r.m13, r.m14, r.m15 };
        }
    }
}
