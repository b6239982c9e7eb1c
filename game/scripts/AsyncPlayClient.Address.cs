using System.Collections;
using MirelEngine;

namespace Vexil
{
    // Finding players by mail address. An address travels only as the
    // digest of its lower-case form: the player's own address (the
    // profile's, typed on the settings' names page) is registered with the
    // server once signed in, and the new-game panel looks up the address
    // typed there. The look-up fills the candidate list like the name
    // search and tells the listener by name.
    public partial class AsyncPlayClient
    {
        public const string kAddressListenerMessage = "OnOpponentLookupResult";
        // Seconds before a refused or failed registration is tried again.
        public const float kAddressRetrySeconds = 300f;

        // The account and address digest last registered ("" for none yet),
        // whether a registration runs, and the wait before the next try.
        public string registeredAddress = "";
        public bool addressBusy;
        public float addressTimer;

        // The digest an address travels as: lower case, without the spaces
        // round it; the empty text for no address.
        public static string AddressDigest(string address)
        {
            string clean = (address ?? "").Trim().ToLowerInvariant();
            return clean.Length == 0 ? "" : ComputeHash(clean);
        }

        // The digest of the address typed on the account screen this run.
        public string typedAddressDigest = "";

        // The profile's address, or the one typed on the account screen
        // when the profile has none.
        public string OwnAddressDigest()
        {
            string digest = AddressDigest(ProfileManager.GetAccountExtra());
            return digest.Length > 0 ? digest : typedAddressDigest;
        }

        // The look-up of the players who registered this address; ends with
        // kAddressListenerMessage (found). Nobody there, or an address with
        // nothing left of it, is error 4; a failed transfer or reply 5; a
        // refusal its code.
        public IEnumerator FindOpponentByAddress(string address)
        {
            searching = true;
            requestFound = false;
            requestFailed = false;
            try
            {
                string digest = AddressDigest(address);
                if (digest.Length == 0)
                {
                    errorCode = 4;
                    requestFailed = true;
                    yield break;
                }
                errorCode = 0;
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                RequestForm form = NewForm();
                string password = AccountPassword();
                if (!string.IsNullOrEmpty(password))
                    form.AddField(WireFormat.FieldPasswordHash, PasswordHash(password));
                form.AddField(WireFormat.FieldAccountName, account);
                form.AddField(WireFormat.FieldSearchHash, digest);
                form.AddField(WireFormat.FieldDeviceHash, device);
                form.AddField(WireFormat.FieldPlayerId, own);
                form.AddField(WireFormat.FieldSignature, Sign(own, account, device));
                WWW request = Send(WireFormat.PathAddressLookup, form);
                float waited = 0f;
                do
                    yield return null;
                while (StillWaiting(request, ref waited));
                Reply reply = Finished(request);
                if (reply.networkFailure)
                {
                    errorCode = 5;
                    requestFailed = true;
                    yield break;
                }
                TakeCandidates(reply);
                if (requestFound && CandidateCount() == 0)
                {
                    errorCode = 4;
                    requestFound = false;
                    requestFailed = true;
                }
            }
            finally
            {
                searching = false;
                Tell(kAddressListenerMessage, requestFound);
            }
        }

        // The driver's step while signed in: the profile's address goes to
        // the server when it is not the one registered for this account
        // (an address removed from the profile in this run is forgotten
        // there too).
        public void RegisterAddressWhenDue()
        {
            if (addressBusy || gameList.playerId < 0)
                return;
            addressTimer -= RealDeltaTime();
            if (addressTimer > 0f)
                return;
            string digest = OwnAddressDigest();
            string wanted = Invariant(gameList.playerId) + "|" + AccountName() + "|" + digest;
            // A profile without an address registers nothing, unless it had
            // one registered in this run.
            if (wanted == registeredAddress || (digest.Length == 0 && registeredAddress.Length == 0))
                return;
            Begin(RegisterAddress());
        }

        public IEnumerator RegisterAddress()
        {
            addressBusy = true;
            try
            {
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                string digest = OwnAddressDigest();
                string wanted = own + "|" + account + "|" + digest;
                RequestForm form = NewForm();
                string password = AccountPassword();
                if (!string.IsNullOrEmpty(password))
                    form.AddField(WireFormat.FieldPasswordHash, PasswordHash(password));
                form.AddField(WireFormat.FieldAccountName, account);
                form.AddField(WireFormat.FieldAddressHash, digest);
                form.AddField(WireFormat.FieldDeviceHash, device);
                form.AddField(WireFormat.FieldPlayerId, own);
                form.AddField(WireFormat.FieldSignature, Sign(own, account, device, digest));
                WWW request = Send(WireFormat.PathAddressRegister, form);
                float waited = 0f;
                do
                    yield return null;
                while (StillWaiting(request, ref waited));
                Reply reply = Finished(request);
                if (!reply.networkFailure && reply.Valid && reply.Int(0) == 1)
                    registeredAddress = wanted;
                else
                {
                    Debug.LogWarning("Online play: the address could not be registered; trying again later");
                    addressTimer = kAddressRetrySeconds;
                }
            }
            finally
            {
                addressBusy = false;
            }
        }
    }
}
