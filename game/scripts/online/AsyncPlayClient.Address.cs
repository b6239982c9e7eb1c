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
        public const string kAddressListenerMessage = OpponentFinder.kAddressListenerMessage;
        public static string AddressDigest(string address) { return OwnAddress.Digest(address); }

        public IEnumerator FindOpponentByAddress(string address) { return opponents.FindByAddress(address); }

        // The player's own address, registered with the server.
        private OwnAddress m_OwnAddress;

        public OwnAddress ownAddress
        {
            get { return m_OwnAddress ?? (m_OwnAddress = new OwnAddress(this)); }
        }

        public float addressTimer
        {
            get { return ownAddress.timer; }
            set { ownAddress.timer = value; }
        }

        // The digest of the address typed on the account screen this run.
        public string typedAddressDigest
        {
            get { return ownAddress.typedDigest; }
            set { ownAddress.typedDigest = value; }
        }

        public void RegisterAddressWhenDue() { ownAddress.RegisterWhenDue(); }
        public IEnumerator RegisterAddress() { return ownAddress.Register(); }
    }
}
