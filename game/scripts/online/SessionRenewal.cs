using System;
using System.Collections;
using System.Collections.Generic;

namespace Vexil
{
    // Signing in again for a new session when the server refuses a request
    // for want of one (the session expired, or a restart lost it). There is
    // one sign-in for the whole client however many of its requests meet
    // the refusal together (the poll, the push fetch, the picker, requests
    // in flight): the first refusal starts the sign-in on the client's
    // scheduler, later ones wait for it, and each asker is then told
    // whether the client has a session, so that it sends its request once
    // more. Reading a refusal dropped the session it refused
    // (RequestOutcome); a refusal of a session older than the client's
    // current one (a request that went out before another's sign-in ended)
    // signs in no more: its asker is told at once.
    public sealed class SessionRenewal
    {
        // The sign-in, told at its end whether it gave a session; how the
        // client starts a routine.
        private readonly Func<Action<bool>, IEnumerator> m_SignIn;
        private readonly Action<IEnumerator> m_Start;
        private List<Action<bool>> m_Waiting = new List<Action<bool>>();
        private bool m_Running;

        public SessionRenewal(Func<Action<bool>, IEnumerator> signIn, Action<IEnumerator> start)
        {
            m_SignIn = signIn;
            m_Start = start;
        }

        // A sign-in is under way: requests that need the session wait.
        public bool Running
        {
            get { return m_Running; }
        }

        // Asks for a session in place of refusedSession (the one the refused
        // request carried); told learns whether the client has one.
        public void Ask(string refusedSession, Action<bool> told)
        {
            if (m_Running)
            {
                m_Waiting.Add(told);
                return;
            }
            string current = AsyncPlayClient.sessionToken;
            if (!string.IsNullOrEmpty(current) && current != refusedSession)
            {
                told(true);
                return;
            }
            m_Running = true;
            m_Waiting.Add(told);
            m_Start(m_SignIn(Ended));
        }

        // Ask as a routine's steps: they end when told has been told.
        public IEnumerator Wait(string refusedSession, Action<bool> told)
        {
            bool? renewed = null;
            Ask(refusedSession, ok => renewed = ok);
            while (renewed == null)
                yield return null;
            told(renewed.Value);
        }

        private void Ended(bool renewed)
        {
            m_Running = false;
            List<Action<bool>> waiting = m_Waiting;
            m_Waiting = new List<Action<bool>>();
            foreach (Action<bool> told in waiting)
                told(renewed);
        }
    }
}
