using System;
using MirelEngine;

namespace Vexil
{
    // The client's side of the push inbox's fetch (PendingPushFetch).
    public partial class AsyncPlayClient
    {
        // The fetch of the player's pending pushes into the push inbox.
        private PendingPushFetch m_PushFetch;

        public PendingPushFetch pushFetch
        {
            get { return m_PushFetch ?? (m_PushFetch = new PendingPushFetch(RealDeltaTime, Renewal)); }
        }

        public WWW pushFetchRequest
        {
            get { return pushFetch.request; }
        }

        public static Func<string, string, WWW> getRequest
        {
            get { return PendingPushFetch.getRequest; }
            set { PendingPushFetch.getRequest = value; }
        }

        public static string pushInboxFolder
        {
            get { return PendingPushFetch.inboxFolder; }
            set { PendingPushFetch.inboxFolder = value; }
        }

        public static string PendingPushesUrl(int playerId) { return PendingPushFetch.PendingPushesUrl(playerId); }
        public static string PendingPushesForm(int playerId) { return PendingPushFetch.PendingPushesForm(playerId); }
        public void FetchPendingPushes() { pushFetch.Step(gameList.playerId); }
        public int StorePendingPushes(string reply) { return pushFetch.Store(reply); }
    }
}
