using System;

namespace MirelEngine
{
    public partial struct Vector2
    {
        // Below this length a vector has no usable direction and normalises
        // to zero (the single nearest to 1e-5).
        internal const float NormalizeEpsilon = 1e-5f;

        // The == operator treats vectors closer than this squared distance as
        // the same point: one unit in the last place below the single nearest
        // to 1e-10.
        private const float SquaredEqualityTolerance = 9.99999944e-11f;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public static Vector2 zero
        {
            get { return new Vector2(0f, 0f); }
        }

        public float squaredLength
        {
            get { return SquaredLength(this); }
        }

        public float length
        {
            get { return Mathf.Sqrt(SquaredLength(this)); }
        }

        public static float SquaredLength(Vector2 v)
        {
            return (float)((double)v.x * v.x + (double)v.y * v.y);
        }

        // Too short (or NaN) vectors become zero rather than blowing up.
        public void Normalize()
        {
            float len = length;
            if (len > NormalizeEpsilon)
            {
                x /= len;
                y /= len;
            }
            else
            {
                x = 0f;
                y = 0f;
            }
        }

        public override string ToString()
        {
            return String.Format("({0}, {1})", x, y);
        }

        // Raw bit patterns, so 0 and -0 hash differently even though Equals
        // holds between them.
        public override int GetHashCode()
        {
            return BitConverter.SingleToInt32Bits(x) ^ (BitConverter.SingleToInt32Bits(y) << 2);
        }

        // Exact component equality as float.Equals sees it: -0 equals +0 and
        // NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        public static Vector2 operator +(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x + b.x, a.y + b.y);
        }

        public static Vector2 operator -(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x - b.x, a.y - b.y);
        }

        public static Vector2 operator -(Vector2 a)
        {
            return new Vector2(-a.x, -a.y);
        }

        public static Vector2 operator *(Vector2 a, float d)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 operator /(Vector2 a, float d)
        {
            return new Vector2(a.x / d, a.y / d);
        }

        // Approximate: points closer than the tolerance are equal.
        public static bool operator ==(Vector2 a, Vector2 b)
        {
            return SquaredLength(a - b) < SquaredEqualityTolerance;
        }

        // The language requires a partner for ==; it is its exact negation.
        public static bool operator !=(Vector2 a, Vector2 b)
        {
            return !(a == b);
        }

        public static implicit operator Vector2(Vector3 v)
        {
            return new Vector2(v.x, v.y);
        }

        public static implicit operator Vector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0f);
        }
    }
}
