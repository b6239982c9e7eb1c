using System;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The managed face of a native record that is not an engine object. A
    // reference whose record has gone (pointer zero) equals null.
    [StructLayout(LayoutKind.Sequential)]
    public class NativeReference
    {
        internal IntPtr m_Ptr;

        public NativeReference()
        {
        }

        public static bool operator ==(NativeReference a, NativeReference b)
        {
            bool aNull = (object)a == null;
            bool bNull = (object)b == null;
            if (aNull && bNull)
                return true;
            if (bNull)
                return a.m_Ptr == IntPtr.Zero;
            if (aNull)
                return b.m_Ptr == IntPtr.Zero;
            return a.m_Ptr == b.m_Ptr;
        }

        public static bool operator !=(NativeReference a, NativeReference b)
        {
            return !(a == b);
        }

        public override bool Equals(object other)
        {
            return this == (other as NativeReference);
        }

        public override int GetHashCode()
        {
            return m_Ptr.ToInt32();
        }
    }
}
