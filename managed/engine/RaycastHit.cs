using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Where a ray hit a collider; the engine fills it in place.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal int m_FaceID;
        internal float m_Distance;
        internal Vector2 m_UV;
        internal Collider m_Collider;

        public Vector3 point { get { return m_Point; } }
        public float distance { get { return m_Distance; } }
        // Null when nothing was hit.
        public Collider collider { get { return m_Collider; } }

        // The hit collider's body; null for none, a static collider, or a
        // collider destroyed since.
        public Rigidbody rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }
    }
}
