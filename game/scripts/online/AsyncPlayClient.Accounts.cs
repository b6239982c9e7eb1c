using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The account screens' requests: checking an account name and creating
    // an account. Both hold accountBusy from start to end, on every path.
    public partial class AsyncPlayClient
    {
        // The account: its name check, creation, sign-in and identities.
        private OnlineAccount m_Account;

        public OnlineAccount account
        {
            get { return m_Account ?? (m_Account = new OnlineAccount(this)); }
        }

        public bool accountBusy
        {
            get { return account.busy; }
            set { account.busy = value; }
        }

        public string[] suggestedNames
        {
            get { return account.suggestedNames; }
            set { account.suggestedNames = value; }
        }

        public IEnumerator AsyncRequest03(string accountName, string password, string hardwareId)
        {
            return account.SignIn(accountName, password, hardwareId);
        }

        public IEnumerator AsyncRequest04() { return account.LinkIdentities(); }

        public IEnumerator AsyncRequest05(string accountName, string secondText)
        {
            return account.CheckName(accountName, secondText);
        }

        public IEnumerator AsyncRequest06(string accountName, string password, string hardwareId)
        {
            return account.Register(accountName, password, hardwareId);
        }

        public int SuggestionCount() { return account.SuggestionCount(); }
        public string GetSuggestion(int index) { return account.GetSuggestion(index); }
    }
}
