using System;

namespace MirelEngine
{
    public partial struct Vector3
    {
        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public static Vector3 zero
        {
            get { return new Vector3(0f, 0f, 0f); }
        }

        public static Vector3 one
        {
            get { return new Vector3(1f, 1f, 1f); }
        }

        public static Vector3 forward
        {
            get { return new Vector3(0f, 0f, 1f); }
        }

        public static Vector3 up
        {
            get { return new Vector3(0f, 1f, 0f); }
        }

        public static Vector3 down
        {
            get { return new Vector3(0f, -1f, 0f); }
        }

        public static Vector3 right
        {
            get { return new Vector3(1f, 0f, 0f); }
        }

        public float squaredLength
        {
            get { return SquaredLength(this); }
        }

        public float length
        {
            get { return Length(this); }
        }

        // A copy scaled to unit length; this vector is left as it is.
        public Vector3 normalized
        {
            get { return Normalize(this); }
        }

        public static float SquaredLength(Vector3 v)
        {
            return (float)((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z);
        }

        public static float Length(Vector3 v)
        {
            return Mathf.Sqrt(SquaredLength(v));
        }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z);
        }

        // Too short (or NaN) vectors become zero rather than blowing up.
        public static Vector3 Normalize(Vector3 v)
        {
            float len = Length(v);
            if (len > Vector2.NormalizeEpsilon)
                return new Vector3(v.x / len, v.y / len, v.z / len);
            return zero;
        }

        public void Normalize()
        {
            this = Normalize(this);
        }

        // t is clamped to [0, 1]; a NaN t passes through.
        public static Vector3 Lerp(Vector3 from, Vector3 to, float t)
        {
            double u = Mathf.Clamp(t, 0f, 1f);
            return new Vector3((float)(from.x + ((double)to.x - from.x) * u),
                               (float)(from.y + ((double)to.y - from.y) * u),
                               (float)(from.z + ((double)to.z - from.z) * u));
        }

        public override string ToString()
        {
            return String.Format("({0}, {1}, {2})", x, y, z);
        }

        // Raw bit patterns, so 0 and -0 hash differently even though Equals
        // holds between them.
        public override int GetHashCode()
        {
            return BitConverter.SingleToInt32Bits(x) ^ (BitConverter.SingleToInt32Bits(y) << 2) ^
                   (BitConverter.SingleToInt32Bits(z) >> 2);
        }

        // Exact component equality as float.Equals sees it: -0 equals +0 and
        // NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        public static Vector3 operator +(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        public static Vector3 operator -(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        public static Vector3 operator *(Vector3 a, float d)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 operator /(Vector3 a, float d)
        {
            return new Vector3(a.x / d, a.y / d, a.z / d);
        }
    }
}
