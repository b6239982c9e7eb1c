namespace MirelEngine
{
    // The ID that names a network view on every peer: the engine's three
    // 32-bit words, in its order.
    public struct NetworkViewID
    {
        private uint m_LevelPrefix;
        private uint m_ID;
        private uint m_Type;

        public override string ToString()
        {
            return m_Type == 1 ? "SceneID: " + m_ID + " Level Prefix: " + m_LevelPrefix : "AllocatedID: " + m_ID;
        }
    }
}
