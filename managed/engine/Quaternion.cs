using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A rotation: (x, y, z) the vector part, w the scalar part. Angles are
    // degrees here; the Internal_ calls named "Rad" work in radians.
    public partial struct Quaternion
    {
        private const float kRadiansToDegrees = 57.29578F;
        private const float kDegreesToRadians = 0.01745329F;

        // Stored as given: nothing is normalised.
        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public static Quaternion identityRotation
        {
            get { return new Quaternion(0F, 0F, 0F, 1F); }
        }

        // angle degrees about axis; a zero axis gives the identity.
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        // A rotation by nothing reports 0 degrees about (1, 0, 0).
        public void GetAngleAndAxis(out float angle, out Vector3 axis)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
            angle = angle * kRadiansToDegrees;
        }

        // The identity when either direction is (nearly) zero.
        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);

        // The rotation whose z axis looks along forward, with y up as far as
        // it can be. A zero forward logs a line and gives the identity.
        public static Quaternion LookRotation(Vector3 forward)
        {
            Vector3 upwards = new Vector3(0F, 1F, 0F);
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        // t is clamped to [0, 1].
        public static Quaternion Slerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        // The conjugate, which undoes a unit rotation.
        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        public Vector3 eulerDegrees
        {
            get { return Internal_ToEulerRad(this) * kRadiansToDegrees; }
        }

        public static Quaternion FromEulerDegrees(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * kDegreesToRadians);
        }

        public static Quaternion FromEulerDegrees(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * kDegreesToRadians);
        }

        private static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_ToEulerRad(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        private static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            return INTERNAL_CALL_Internal_FromEulerRad(ref euler);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        private static void Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref q, out axis, out angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis,
                                                                         out float angle);

        // The rotation by rhs followed by the rotation by lhs. Each component
        // is summed in double precision and rounded once.
        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            double x1 = lhs.x, y1 = lhs.y, z1 = lhs.z, w1 = lhs.w;
            double x2 = rhs.x, y2 = rhs.y, z2 = rhs.z, w2 = rhs.w;
            return new Quaternion((float)(w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2),
                                  (float)(w1 * y2 + y1 * w2 + z1 * x2 - x1 * z2),
                                  (float)(w1 * z2 + z1 * w2 + x1 * y2 - y1 * x2),
                                  (float)(w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2));
        }

        // The point turned by this rotation. A rotation that is not of unit
        // length scales the point as well.
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float a = (float)(rotation.x * 2.0);
            float b = (float)(rotation.y * 2.0);
            float c = (float)(rotation.z * 2.0);
            float xx = (float)((double)rotation.x * a);
            float yy = (float)((double)rotation.y * b);
            float zz = (float)((double)rotation.z * c);
            float xy = (float)((double)rotation.x * b);
            float xz = (float)((double)rotation.x * c);
            float yz = (float)((double)rotation.y * c);
            float wx = (float)((double)rotation.w * a);
            float wy = (float)((double)rotation.w * b);
            float wz = (float)((double)rotation.w * c);
            double px = point.x, py = point.y, pz = point.z;
            return new Vector3((float)((1.0 - ((double)yy + zz)) * px + ((double)xy - wz) * py + ((double)xz + wy) * pz),
                               (float)(((double)xy + wz) * px + (1.0 - ((double)xx + zz)) * py + ((double)yz - wx) * pz),
                               (float)(((double)xz - wy) * px + ((double)yz + wx) * py + (1.0 - ((double)xx + yy)) * pz));
        }

        public override string ToString()
        {
            return String.Format("({0}, {1}, {2}, {3})", x, y, z, w);
        }

        // Raw bit patterns, so 0 and -0 hash differently even though Equals
        // holds between them.
        public override int GetHashCode()
        {
            return BitConverter.SingleToInt32Bits(x) ^ (BitConverter.SingleToInt32Bits(y) << 2) ^
                   (BitConverter.SingleToInt32Bits(z) >> 2) ^ (BitConverter.SingleToInt32Bits(w) >> 1);
        }

        // Exact component equality as float.Equals sees it: -0 equals +0 and
        // NaN equals NaN. q and -q turn points alike but are not equal.
        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
        }
    }
}
