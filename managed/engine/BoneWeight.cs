using System;

namespace MirelEngine
{
    // Up to four bones that move one vertex, with their weights.
    public partial struct BoneWeight
    {
        public float weight0
        {
            get { return m_Weight0; }
        }

        public float weight1
        {
            get { return m_Weight1; }
        }

        public float weight2
        {
            get { return m_Weight2; }
        }

        public float weight3
        {
            get { return m_Weight3; }
        }

        public int boneIndex0
        {
            get { return m_BoneIndex0; }
        }

        public int boneIndex1
        {
            get { return m_BoneIndex1; }
        }

        public int boneIndex2
        {
            get { return m_BoneIndex2; }
        }

        public int boneIndex3
        {
            get { return m_BoneIndex3; }
        }

        // Right shifts are arithmetic.
        public override int GetHashCode()
        {
            return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
                   (BitConverter.SingleToInt32Bits(m_Weight0) << 5) ^ (BitConverter.SingleToInt32Bits(m_Weight1) << 4) ^
                   (BitConverter.SingleToInt32Bits(m_Weight2) >> 4) ^ (BitConverter.SingleToInt32Bits(m_Weight3) >> 3);
        }

        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight w = (BoneWeight)other;
            return m_BoneIndex0 == w.m_BoneIndex0 && m_BoneIndex1 == w.m_BoneIndex1 &&
                   m_BoneIndex2 == w.m_BoneIndex2 && m_BoneIndex3 == w.m_BoneIndex3 &&
                   new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3)
                       .Equals(new Vector4(w.m_Weight0, w.m_Weight1, w.m_Weight2, w.m_Weight3));
        }
    }
}
