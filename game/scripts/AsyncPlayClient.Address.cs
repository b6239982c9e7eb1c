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

        // The look-up of the players who registered this address; ends with
        // kAddressListenerMessage (found). Nobody there, or an address with
        // nothing left of it, is error 4; a failed transfer or reply 5; a
        // refusal its code.
        public IEnumerator FindOpponentByAddress(string address)
        {
            return Runner.Run("FindOpponentByAddress", () => {
                searching = true;
                requestFound = false;
                requestFailed = false;
                string digest = AddressDigest(address);
                if (digest.Length == 0)
                {
                    errorCode = 4;
                    requestFailed = true;
                    return null;
                }
                errorCode = 0;
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                return new OnlineRequest(WireFormat.PathAddressLookup)
                    .Password(AccountPassword())
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldSearchHash, digest)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Signature(own, account, device);
            }, TakeAddressMatches, () => SearchEnded(kAddressListenerMessage));
        }

        // Nobody at the address is error 4.
        private void TakeAddressMatches(RequestOutcome outcome)
        {
            TakeCandidates(outcome);
            if (requestFound && CandidateCount() == 0)
            {
                errorCode = 4;
                requestFound = false;
                requestFailed = true;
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
            string digest = AddressDigest(ProfileManager.GetAccountExtra());
            string wanted = Invariant(gameList.playerId) + "|" + AccountName() + "|" + digest;
            // A profile without an address registers nothing, unless it had
            // one registered in this run.
            if (wanted == registeredAddress || (digest.Length == 0 && registeredAddress.Length == 0))
                return;
            Begin(RegisterAddress());
        }

        public IEnumerator RegisterAddress()
        {
            string wanted = null;
            return Runner.Run("RegisterAddress", () => {
                addressBusy = true;
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                string digest = AddressDigest(ProfileManager.GetAccountExtra());
                wanted = own + "|" + account + "|" + digest;
                return new OnlineRequest(WireFormat.PathAddressRegister)
                    .Password(AccountPassword())
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldAddressHash, digest)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Signature(own, account, device, digest);
            }, outcome => {
                if (outcome.Succeeded)
                    registeredAddress = wanted;
                else
                {
                    Debug.LogWarning("Online play: the address could not be registered; trying again later");
                    addressTimer = kAddressRetrySeconds;
                }
            }, () => addressBusy = false);
        }
    }
}
