using System;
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
    public partial class AsyncPlayClient
    {
        public const string kPushInboxFolder = "PushInbox";
        public float pushFetchInterval = 10f;
        // The first fetch goes out as soon as online play begins.
        public float pushFetchTimer = 10f;
        public WWW pushFetchRequest;
        private RequestInFlight m_PushFetch;
        private int m_PushFileCounter;

        // A GET of a URL (the tests' stand-in replaces it).
        public static Func<string, WWW> getRequest = url => new WWW(url);
        // The inbox folder; null: the Documents folder's.
        public static string pushInboxFolder;

        // The signed query of a player's pending pushes; null without a
        // push host.
        public static string PendingPushesUrl(int playerId)
        {
            string host = settings("pns_host_root");
            if (string.IsNullOrEmpty(host) || playerId < 0)
                return null;
            if (!host.EndsWith("/", StringComparison.Ordinal))
                host += "/";
            string id = Invariant(playerId);
            // The account and the device it signed in from prove that the
            // pushes are fetched by their player.
            return host + WireFormat.PathPendingPushes + "?" + WireFormat.FieldPlayerId + "=" + id + "&" +
                   WireFormat.FieldAccountName + "=" + Uri.EscapeDataString(AccountName() ?? "") + "&" +
                   WireFormat.FieldDeviceHash + "=" + DeviceHash() + "&" + WireFormat.FieldSignature + "=" +
                   Sign(id, WireFormat.PathPendingPushes);
        }

        // One frame of the fetch, in the online mode while signed in. A
        // fetch without a reply within the request time-out is given up as
        // a failure, so that the next interval fetches again.
        public void FetchPendingPushes()
        {
            if (pushFetchRequest != null)
            {
                if (m_PushFetch == null || m_PushFetch.web != pushFetchRequest)
                    m_PushFetch = new RequestInFlight(pushFetchRequest, false);
                if (m_PushFetch.StillWaiting(RealDeltaTime(), "Pending pushes request"))
                    return;
                if (pushFetchRequest.error == null)
                    StorePendingPushes(pushFetchRequest.text);
                else
                    Debug.LogWarning("Pending pushes could not be fetched: " + pushFetchRequest.error);
                pushFetchRequest = null;
                m_PushFetch = null;
                return;
            }
            pushFetchTimer += RealDeltaTime();
            if (pushFetchTimer < pushFetchInterval)
                return;
            pushFetchTimer = 0f;
            string url = PendingPushesUrl(gameList.playerId);
            if (url == null)
                return;
            pushFetchRequest = getRequest(url);
            m_PushFetch = new RequestInFlight(pushFetchRequest, false);
        }

        private static string InboxFolder()
        {
            return pushInboxFolder ?? Path.Combine(Application.persistentDataPath, kPushInboxFolder);
        }

        // Each line of the reply is one payload: each goes to the inbox as
        // a file of its own. The number of payloads stored.
        public int StorePendingPushes(string reply)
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
                    ++m_PushFileCounter;
                    string name = "pending-" + stamp + "-" +
                                  m_PushFileCounter.ToString("D6", CultureInfo.InvariantCulture) + ".json";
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
