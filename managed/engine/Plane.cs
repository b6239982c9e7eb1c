namespace MirelEngine
{
    public partial struct Plane
    {
        // The normal is stored at unit length, and the distance is taken from
        // that unit normal so the plane really passes through the given point
        // whatever the length of the normal passed in.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public float distance
        {
            get { return m_Distance; }
        }

        // Distance along the ray to the plane in enter. True only for a hit in
        // front of the origin; a hit behind it still reports its (negative)
        // distance, and a ray parallel to the plane reports 0.
        public bool IntersectRay(Ray ray, out float enter)
        {
            float a = Vector3.Dot(ray.direction, m_Normal);
            float b = (float)(-(double)Vector3.Dot(ray.origin, m_Normal) - m_Distance);
            if (Mathf.NearlyEqual(a, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = b / a;
            return enter > 0f;
        }
    }
}
