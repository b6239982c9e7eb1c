namespace MirelEngine
{
    // One key of an AnimationCurve: the same 16-byte record as the native
    // key, copied as it is across the boundary.
    public partial struct Keyframe
    {
        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = inTangent;
            m_OutTangent = outTangent;
        }
    }
}
