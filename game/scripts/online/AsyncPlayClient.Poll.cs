namespace Vexil
{
    // The client's side of the status poll (StatusPoll): the poll steps in
    // the driver's idle frames; a screen may ask for one at once.
    public partial class AsyncPlayClient
    {
        // The status poll: the game lists and the own player's details.
        private StatusPoll m_Poll;

        public StatusPoll poll
        {
            get { return m_Poll ?? (m_Poll = new StatusPoll(this)); }
        }

        public const string kPollListenerMessage = StatusPoll.kPollListenerMessage;

        public int pollStage
        {
            get { return poll.stage; }
            set { poll.stage = value; }
        }

        public float pollTimer
        {
            get { return poll.timer; }
            set { poll.timer = value; }
        }

        public float pollInterval
        {
            get { return poll.interval; }
            set { poll.interval = value; }
        }

        public void Poll() { poll.Step(); }

        public void PollNow()
        {
            poll.Stop();
            poll.timer = poll.interval;
            poll.Step();
        }

        public bool IsPolling()
        {
            return poll.stage != 0;
        }
    }
}
