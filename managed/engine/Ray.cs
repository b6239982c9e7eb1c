using System;

namespace MirelEngine
{
    public partial struct Ray
    {
        // The direction is kept at unit length; a direction too short to have
        // one stays zero.
        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin
        {
            get { return m_Origin; }
        }

        public Vector3 direction
        {
            get { return m_Direction; }
        }

        public Vector3 PointAtDistance(float distance)
        {
            return new Vector3((float)(m_Origin.x + (double)m_Direction.x * distance),
                               (float)(m_Origin.y + (double)m_Direction.y * distance),
                               (float)(m_Origin.z + (double)m_Direction.z * distance));
        }

        public override string ToString()
        {
            return String.Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
        }
    }
}
