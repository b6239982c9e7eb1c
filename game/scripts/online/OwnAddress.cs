using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The player's own mail address on the server. An address travels only
    // as the digest of its lower-case form; the profile's address (typed on
    // the settings' names page) is registered once signed in, again whenever
    // it changes, and a removed one is forgotten there too.
    public sealed class OwnAddress
    {
        // Seconds before a refused or failed registration is tried again.
        public const float kRetrySeconds = 300f;

        // The player, account and address digest last registered ("" for
        // none yet), whether a registration runs, and the wait before the
        // next try.
        public string registered = "";
        public bool busy;
        public float timer;
        // The digest of the address typed on the account screen this run.
        public string typedDigest = "";

        private readonly AsyncPlayClient m_Client;

        public OwnAddress(AsyncPlayClient client)
        {
            m_Client = client;
        }

        // The digest an address travels as: lower case, without the spaces
        // round it; the empty text for no address.
        public static string Digest(string address)
        {
            string clean = (address ?? "").Trim().ToLowerInvariant();
            return clean.Length == 0 ? "" : AsyncPlayClient.ComputeHash(clean);
        }

        // The profile's address, or the one typed on the account screen when
        // the profile has none.
        public string OwnDigest()
        {
            string digest = Digest(ProfileManager.GetAccountExtra());
            return digest.Length > 0 ? digest : typedDigest;
        }

        private string Wanted(string digest)
        {
            return AsyncPlayClient.Invariant(m_Client.gameList.playerId) + "|" + AsyncPlayClient.AccountName() + "|" +
                   digest;
        }

        // The driver's step while signed in: a registration starts when the
        // profile's address is not the one registered for this account.
        public void RegisterWhenDue()
        {
            if (busy || m_Client.gameList.playerId < 0)
                return;
            timer -= m_Client.FrameSeconds();
            if (timer > 0f)
                return;
            string digest = OwnDigest();
            // A profile without an address registers nothing, unless it had
            // one registered in this run.
            if (Wanted(digest) == registered || (digest.Length == 0 && registered.Length == 0))
                return;
            m_Client.StartRoutine(Register());
        }

        public IEnumerator Register()
        {
            string wanted = null;
            return m_Client.Runner.Run("RegisterAddress", () => {
                busy = true;
                string own = AsyncPlayClient.Invariant(m_Client.gameList.playerId);
                string account = AsyncPlayClient.AccountName(), device = AsyncPlayClient.DeviceHash();
                string digest = OwnDigest();
                wanted = Wanted(digest);
                return new OnlineRequest(WireFormat.PathAddressRegister)
                    .Password(AsyncPlayClient.AccountPassword())
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldAddressHash, digest)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Signature(own, account, device, digest);
            }, outcome => {
                if (outcome.Succeeded)
                    registered = wanted;
                else
                {
                    Debug.LogWarning("Online play: the address could not be registered; trying again later");
                    timer = kRetrySeconds;
                }
            }, () => busy = false);
        }
    }
}
