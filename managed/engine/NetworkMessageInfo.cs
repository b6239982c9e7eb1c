namespace MirelEngine
{
    // What a remote call or a state tells its receiver: when it was sent
    // (seconds, -1 without a time), by which player, for which view.
    public struct NetworkMessageInfo
    {
        private double m_TimeStamp;
        private int m_Sender;
        private NetworkViewID m_ViewID;

        public double timestamp
        {
            get { return m_TimeStamp; }
        }

        public NetworkPlayer sender
        {
            get { return new NetworkPlayer(m_Sender); }
        }

        public NetworkViewID networkView
        {
            get { return m_ViewID; }
        }
    }
}
