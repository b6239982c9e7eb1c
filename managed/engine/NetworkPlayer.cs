namespace MirelEngine
{
    // A player of a network session, by its player ID (the engine's 32-bit
    // value).
    public struct NetworkPlayer
    {
        private int m_Index;

        public NetworkPlayer(int index)
        {
            m_Index = index;
        }

        internal int index
        {
            get { return m_Index; }
        }

        public override string ToString()
        {
            return m_Index.ToString();
        }
    }
}
