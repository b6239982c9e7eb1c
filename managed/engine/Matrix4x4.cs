using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public partial struct Matrix4x4
    {
        // Element (row, column) is element number row + 4 * column.
        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                case 0: return m00;
                case 1: return m10;
                case 2: return m20;
                case 3: return m30;
                case 4: return m01;
                case 5: return m11;
                case 6: return m21;
                case 7: return m31;
                case 8: return m02;
                case 9: return m12;
                case 10: return m22;
                case 11: return m32;
                case 12: return m03;
                case 13: return m13;
                case 14: return m23;
                case 15: return m33;
                default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
        }

        public Vector4 GetColumn(int i)
        {
            return new Vector4(this[0, i], this[1, i], this[2, i], this[3, i]);
        }

        public Vector4 GetRow(int i)
        {
            return new Vector4(this[i, 0], this[i, 1], this[i, 2], this[i, 3]);
        }

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = 1f;
                m.m11 = 1f;
                m.m22 = 1f;
                m.m33 = 1f;
                return m;
            }
        }

        // Each element summed over k = 0..3 in double precision, rounded once.
        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            float[] e = new float[16];
            for (int r = 0; r < 4; r++)
            {
                for (int c = 0; c < 4; c++)
                {
                    double sum = (double)lhs[r, 0] * rhs[0, c];
                    sum += (double)lhs[r, 1] * rhs[1, c];
                    sum += (double)lhs[r, 2] * rhs[2, c];
                    sum += (double)lhs[r, 3] * rhs[3, c];
                    e[r + 4 * c] = (float)sum;
                }
            }
            Matrix4x4 m;
            m.m00 = e[0];
            m.m10 = e[1];
            m.m20 = e[2];
            m.m30 = e[3];
            m.m01 = e[4];
            m.m11 = e[5];
            m.m21 = e[6];
            m.m31 = e[7];
            m.m02 = e[8];
            m.m12 = e[9];
            m.m22 = e[10];
            m.m32 = e[11];
            m.m03 = e[12];
            m.m13 = e[13];
            m.m23 = e[14];
            m.m33 = e[15];
            return m;
        }

        // With the projective divide: a last row that gives w = 0 yields
        // infinite or NaN components.
        public Vector3 MultiplyPoint(Vector3 v)
        {
            float x = (float)((double)m00 * v.x + (double)m01 * v.y + (double)m02 * v.z + m03);
            float y = (float)((double)m10 * v.x + (double)m11 * v.y + (double)m12 * v.z + m13);
            float z = (float)((double)m20 * v.x + (double)m21 * v.y + (double)m22 * v.z + m23);
            float w = (float)((double)m30 * v.x + (double)m31 * v.y + (double)m32 * v.z + m33);
            w = (float)(1.0 / w);
            return new Vector3((float)((double)x * w), (float)((double)y * w), (float)((double)z * w));
        }

        // The rotation and scale part only: no translation, no divide.
        public Vector3 MultiplyVector(Vector3 v)
        {
            return new Vector3((float)((double)m00 * v.x + (double)m01 * v.y + (double)m02 * v.z),
                               (float)((double)m10 * v.x + (double)m11 * v.y + (double)m12 * v.z),
                               (float)((double)m20 * v.x + (double)m21 * v.y + (double)m22 * v.z));
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                   (GetColumn(3).GetHashCode() >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0)) && GetColumn(1).Equals(m.GetColumn(1)) &&
                   GetColumn(2).Equals(m.GetColumn(2)) && GetColumn(3).Equals(m.GetColumn(3));
        }

        // Row by row, one line each.
        public override string ToString()
        {
            return String.Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n" +
                                     "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                 new object[] { m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31,
                                                m32, m33 });
        }

        // The zero matrix when m cannot be inverted.
        public static Matrix4x4 Inverse(Matrix4x4 m)
        {
            return INTERNAL_CALL_Inverse(ref m);
        }

        public Matrix4x4 inverse
        {
            get { return Inverse(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);

        public static Matrix4x4 Transpose(Matrix4x4 m)
        {
            return INTERNAL_CALL_Transpose(ref m);
        }

        public Matrix4x4 transpose
        {
            get { return Transpose(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);

        // Scales, then rotates, then translates.
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            return INTERNAL_CALL_TRS(ref pos, ref q, ref s);
        }

        public void SetTRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            this = TRS(pos, q, s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);
    }
}
