using System;
using System.Collections;
using System.Globalization;
using System.IO;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The push service of this platform: while the player is signed in to
    // online play the client asks the push host (setting "pns_host_root") for
    // the player's pending pushes now and then, and drops each payload into
    // the Documents folder's push inbox, where the application delivers it
    // as a notification that arrived. A payload file is written whole
    // (written beside, then renamed), named so that names sort in arrival
    // order.
    public sealed class PendingPushFetch
    {
        public const string kPushInboxFolder = "PushInbox";
        public float interval = 10f;
        // The first fetch goes out as soon as online play begins.
        public float timer = 10f;
        public WWW request;
        private RequestInFlight m_InFlight;
        private int m_FileCounter;

        // A post of a form body to a URL (the tests' stand-in replaces it).
        public static Func<string, string, WWW> getRequest;
        // The inbox folder; null: the Documents folder's.
        public static string inboxFolder;

        static PendingPushFetch()
        {
            ResetClassState();
        }

        // Fetches through the engine's web requests into the Documents
        // folder's inbox.
        public static void ResetClassState()
        {
            getRequest = (url, body) => new WWW(url, Encoding.UTF8.GetBytes(body),
                                                new Hashtable { { "Content-Type", "application/x-www-form-urlencoded" } });
            inboxFolder = null;
        }

        private readonly Func<float> m_FrameSeconds;
        // The client's sign-in again for a new session (null: none): no
        // fetch goes out while it runs.
        private readonly SessionRenewal m_Renewal;
        // The fetch was refused for want of a session and goes again with
        // the new one: once only until a fetch goes through, so that a fetch
        // refused again right after a new session waits for the next
        // interval.
        private bool m_Resent;

        public PendingPushFetch(Func<float> frameSeconds, SessionRenewal renewal = null)
        {
            m_FrameSeconds = frameSeconds;
            m_Renewal = renewal;
        }

        // The URL of the pending pushes at the push host; null without one.
        public static string PendingPushesUrl(int playerId)
        {
            string host = AsyncPlayClient.settings("pns_host_root");
            if (string.IsNullOrEmpty(host) || playerId < 0)
                return null;
            if (!host.EndsWith("/", StringComparison.Ordinal))
                host += "/";
            return host + WireFormat.PathPendingPushes;
        }

        // The signed form of the fetch, URL-encoded: the account, the device
        // it signed in from and the session of the sign-in prove that the
        // pushes are fetched by their player. It is posted, so that the
        // session token never stands in a URL (which proxies and servers
        // log). The body is written here rather than by a RequestForm, whose
        // boundary would draw on the game's random numbers.
        public static string PendingPushesForm(int playerId)
        {
            string id = AsyncPlayClient.Invariant(playerId);
            return WireFormat.FieldPlayerId + "=" + id + "&" + WireFormat.FieldAccountName + "=" +
                   Uri.EscapeDataString(AsyncPlayClient.AccountName() ?? "") + "&" + WireFormat.FieldDeviceHash + "=" +
                   AsyncPlayClient.DeviceHash() + "&" + AsyncPlayClient.ProveQuery(id, WireFormat.PathPendingPushes);
        }

        // One frame of the fetch, in the online mode while signed in. A
        // fetch without a reply within the request time-out is given up as
        // a failure, so that the next interval fetches again.
        public void Step(int playerId)
        {
            if (request != null)
            {
                if (m_InFlight == null || m_InFlight.web != request)
                    m_InFlight = new RequestInFlight(request, false);
                if (m_InFlight.StillWaiting(m_FrameSeconds(), "Pending pushes request"))
                    return;
                RequestInFlight finished = m_InFlight;
                request = null;
                m_InFlight = null;
                Finish(finished);
                return;
            }
            if (m_Renewal != null && m_Renewal.Running)
                return;
            timer += m_FrameSeconds();
            if (timer < interval)
                return;
            timer = 0f;
            string url = PendingPushesUrl(playerId);
            if (url == null)
                return;
            request = getRequest(url, PendingPushesForm(playerId));
            m_InFlight = new RequestInFlight(request, false);
        }

        // A finished fetch: its payloads go to the inbox; a refusal for
        // want of a session signs in again, then fetches at once.
        private void Finish(RequestInFlight flight)
        {
            WWW finished = flight.web;
            if (finished.error != null)
            {
                Debug.LogWarning("Pending pushes could not be fetched: " + finished.error);
                return;
            }
            int status = finished.responseStatus;
            if (status < 400)
            {
                m_Resent = false;
                Store(finished.text);
                return;
            }
            // A refusal's body is the refusal of every other request, or
            // empty; it is never a payload.
            RequestOutcome outcome = RequestOutcome.Of(AsyncPlayClient.ReadReplyText(finished.text), false, flight.session);
            if (outcome.SessionLost && !m_Resent && m_Renewal != null)
            {
                m_Resent = true;
                m_Renewal.Ask(flight.session, ok => {
                    if (ok)
                        timer = interval;
                });
                return;
            }
            Debug.LogWarning("Pending pushes were refused (status " + AsyncPlayClient.Invariant(status) + ")");
        }

        private static string InboxFolder()
        {
            return inboxFolder ?? Path.Combine(Application.persistentDataPath, kPushInboxFolder);
        }

        // Each line of the reply is one payload: each goes to the inbox as
        // a file of its own. The number of payloads stored.
        public int Store(string reply)
        {
            if (string.IsNullOrEmpty(reply))
                return 0;
            string folder = InboxFolder();
            int stored = 0;
            try
            {
                Directory.CreateDirectory(folder);
                string stamp = DateTime.UtcNow.Ticks.ToString("D20", CultureInfo.InvariantCulture);
                foreach (string line in reply.Split('\n'))
                {
                    string payload = line.Trim();
                    if (payload.Length == 0)
                        continue;
                    ++m_FileCounter;
                    string name = "pending-" + stamp + "-" +
                                  m_FileCounter.ToString("D6", CultureInfo.InvariantCulture) + ".json";
                    string part = Path.Combine(folder, name + ".part");
                    File.WriteAllText(part, payload, new UTF8Encoding(false));
                    File.Move(part, Path.Combine(folder, name));
                    ++stored;
                }
            }
            catch (Exception e)
            {
                Debug.LogWarning("Pending pushes could not be put in the push inbox " + folder + ": " + e.Message);
            }
            return stored;
        }
    }
}
