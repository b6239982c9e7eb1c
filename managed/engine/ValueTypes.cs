using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Value types cross to native code by address, as plain blocks of their
    // fields in declaration order. Their arithmetic lives with their own
    // classes; here is the layout the engine relies on.

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector2
    {
        public float x;
        public float y;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector3
    {
        public float x;
        public float y;
        public float z;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Rect
    {
        public float x;
        public float y;
        public float width;
        public float height;
    }

    // Column-major: m<row><column>, stored column after column.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Matrix4x4
    {
        public float m00;
        public float m10;
        public float m20;
        public float m30;
        public float m01;
        public float m11;
        public float m21;
        public float m31;
        public float m02;
        public float m12;
        public float m22;
        public float m32;
        public float m03;
        public float m13;
        public float m23;
        public float m33;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Resolution
    {
        public int width;
        public int height;
        public int refreshRate;

        // Always 0 on the phone; keeps the block at the 16 bytes the native
        // side fills.
        private int m_Reserved;
    }

    // Opaque to scripts: only its 60-byte size matters to the engine.
    [StructLayout(LayoutKind.Sequential, Size = 60)]
    public partial struct Particle
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Plane
    {
        internal Vector3 m_Normal;
        internal float m_Distance;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Ray
    {
        internal Vector3 m_Origin;
        internal Vector3 m_Direction;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct LayerMask
    {
        public int m_Mask;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Keyframe
    {
        public float m_Time;
        public float m_Value;
        public float m_InTangent;
        public float m_OutTangent;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct BoneWeight
    {
        public float m_Weight0;
        public float m_Weight1;
        public float m_Weight2;
        public float m_Weight3;
        public int m_BoneIndex0;
        public int m_BoneIndex1;
        public int m_BoneIndex2;
        public int m_BoneIndex3;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct CacheIndex
    {
    }
}
