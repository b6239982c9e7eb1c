using System;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // An axis-aligned box: its centre and half its size on each axis.
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        private Vector3 m_Center;
        private Vector3 m_Extents;

        // size is the whole edge length on each axis.
        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5f;
        }

        public Vector3 center
        {
            get { return m_Center; }
        }

        public Vector3 extents
        {
            get { return m_Extents; }
        }

        public override int GetHashCode()
        {
            return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override string ToString()
        {
            return String.Format("Center: {0}, Extents: {1}", new object[] { m_Center, m_Extents });
        }
    }
}
