using System;
using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The player's account on the game server: checking a name (with the
    // server's suggestions when it is taken), creating the account, signing
    // in, and linking the device's social-network and game-centre
    // identities to it. The name check and the creation hold busy from
    // start to end, on every path.
    public sealed class OnlineAccount
    {
        public bool busy;
        // The names the server suggested for a taken one (null: none).
        public string[] suggestedNames;

        private readonly AsyncPlayClient m_Client;

        public OnlineAccount(AsyncPlayClient client)
        {
            m_Client = client;
        }

        // The sign-in's and the new account's form: the application's name,
        // the password's digest and the account name; the caller adds the
        // device and the signature.
        private static OnlineRequest AccountForm(string path, string accountName, string password)
        {
            return new OnlineRequest(path)
                .SessionFree()
                .Field(WireFormat.FieldAppName, AsyncPlayClient.settings("app_name") ?? "")
                .Password(password)
                .Field(WireFormat.FieldAccountName, accountName);
        }

        // A sign-in or a new account starts with no error and no player.
        private OnlineRequest Anew(OnlineRequest request)
        {
            m_Client.errorCode = 0;
            m_Client.gameList.playerId = -1;
            return request;
        }

        // Request 4: links the device's social-network and game-centre
        // identities to the account; the reply is not read.
        public IEnumerator LinkIdentities()
        {
            return m_Client.Runner.Run("AsyncRequest04", () => {
                string device = AsyncPlayClient.DeviceHash();
                string password = AsyncPlayClient.AccountPassword();
                string account = AsyncPlayClient.AccountName();
                string own = AsyncPlayClient.Invariant(m_Client.gameList.playerId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathLinkIdentity)
                                            .Password(password)
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldHardwareId, AsyncPlayClient.hardwareId())
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Signature(own, account, device);
                string social = AsyncPlayClient.socialIdentity(), gameCentre = AsyncPlayClient.gameCentreIdentity();
                if (social != null)
                    request.Field(WireFormat.FieldSocialNetworkId, social);
                if (gameCentre != null)
                    request.Field(WireFormat.FieldGcPlayerId, gameCentre);
                return social == null && gameCentre == null ? null : request;
            });
        }

        // Request 3: signs in, or registers the account when the server does
        // not know its name.
        public IEnumerator SignIn(string accountName, string password, string hardwareId)
        {
            return m_Client.Runner.Run("AsyncRequest03", () => {
                m_Client.gameList.signedIn = false;
                if (string.IsNullOrEmpty(accountName))
                {
                    m_Client.errorCode = 4;
                    return null;
                }
                string device = AsyncPlayClient.ComputeHash(hardwareId);
                return Anew(AccountForm(WireFormat.PathSignIn, accountName, password)
                                .Field(WireFormat.FieldDeviceHash, device)
                                .Signature(accountName, device));
            }, TakeSignIn);
        }

        private void TakeSignIn(RequestOutcome outcome)
        {
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    m_Client.Cancel();
                    return;
                case RequestAnswer.Invalid:
                case RequestAnswer.Refused:
                    m_Client.Fail(outcome.code);
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            int? id = outcome.reply.Int(1);
            int? flag = outcome.reply.Int(2);
            if (id == null || flag == null)
            {
                m_Client.Fail(5);
                return;
            }
            m_Client.gameList.playerId = id.Value;
            m_Client.gameList.serverFlag = flag > 0;
            AsyncPlayClient.TakeSession(outcome.reply.Line(3), outcome.reply.Line(4));
            if (id > -1)
            {
                m_Client.gameList.signedIn = true;
                m_Client.errorCode = 0;
            }
        }

        // A new session for a signed-in client whose session the server no
        // longer has (it expired, or a restart lost it): the sign-in again,
        // with the profile's account and password and this device, as at
        // start. The client's player, signed-in flag and error code stay as
        // they are; renewed is told whether the server gave a session to
        // the same player.
        public IEnumerator RenewSession(Action<bool> renewed)
        {
            bool ok = false;
            return m_Client.Runner.Run("RenewSession", () => {
                string accountName = AsyncPlayClient.AccountName();
                if (string.IsNullOrEmpty(accountName) || m_Client.gameList.playerId < 0)
                    return null;
                string device = AsyncPlayClient.DeviceHash();
                return AccountForm(WireFormat.PathSignIn, accountName, AsyncPlayClient.AccountPassword())
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Signature(accountName, device);
            }, outcome => {
                if (outcome.Succeeded && outcome.reply.Int(1) == m_Client.gameList.playerId)
                {
                    AsyncPlayClient.TakeSession(outcome.reply.Line(3), outcome.reply.Line(4));
                    ok = !string.IsNullOrEmpty(AsyncPlayClient.sessionToken);
                }
                else
                    Debug.LogWarning("Online play: signing in again for a new session failed (code " +
                                     AsyncPlayClient.Invariant(outcome.code) + ")");
            }, () => renewed(ok));
        }

        // Request 5: is the name free? Refusal 11 carries suggestions.
        public IEnumerator CheckName(string accountName, string secondText)
        {
            return m_Client.Runner.Run("AsyncRequest05", () => {
                busy = true;
                if (string.IsNullOrEmpty(accountName))
                {
                    m_Client.errorCode = 1;
                    return null;
                }
                string digest = AsyncPlayClient.ComputeHash(secondText);
                OnlineRequest request = new OnlineRequest(WireFormat.PathCheckName)
                                            .SessionFree()
                                            .Field(WireFormat.FieldAccountName, accountName)
                                            .Field(WireFormat.FieldDeviceHash, digest)
                                            .Signature(accountName, digest);
                m_Client.errorCode = 0;
                return request;
            }, TakeNameCheck, NotBusy);
        }

        private void NotBusy()
        {
            busy = false;
        }

        // Both answers carry a code: 0 the name is free, else why not.
        private void TakeNameCheck(RequestOutcome outcome)
        {
            if (outcome.TransportFailed)
            {
                m_Client.errorCode = 5;
                return;
            }
            int? code = outcome.reply.Int(1);
            if (!outcome.HasStatus || code == null)
            {
                m_Client.Fail(5);
                return;
            }
            if (outcome.answer == RequestAnswer.Refused)
            {
                if (code == 11 && !TakeSuggestions(outcome.reply))
                {
                    m_Client.Fail(5);
                    return;
                }
                m_Client.errorCode = code.Value;
            }
            else if (outcome.Succeeded)
                m_Client.errorCode = code.Value;
        }

        // The suggested names of a refusal 11: a count, then one name a
        // line. A count that the reply's lines do not hold is invalid and
        // leaves the suggestions as they were.
        private bool TakeSuggestions(AsyncPlayClient.Reply reply)
        {
            int? n = reply.Int(2);
            if (n == null || n < 0 || n > reply.lines.Length - 3)
                return false;
            suggestedNames = null;
            if (n > 0)
            {
                suggestedNames = new string[n.Value];
                for (int i = 0; i < n; ++i)
                    suggestedNames[i] = reply.lines[3 + i];
            }
            return true;
        }

        // Request 6: creates the account.
        public IEnumerator Register(string accountName, string password, string hardwareId)
        {
            return m_Client.Runner.Run("AsyncRequest06", () => {
                busy = true;
                if (string.IsNullOrEmpty(accountName))
                {
                    m_Client.errorCode = 1;
                    return null;
                }
                string device = AsyncPlayClient.ComputeHash(hardwareId);
                return Anew(AccountForm(WireFormat.PathCreateAccount, accountName, password)
                                .Field(WireFormat.FieldHardwareId, hardwareId ?? "")
                                .Field(WireFormat.FieldDeviceHash, device)
                                .Signature(accountName, device));
            }, TakeNewAccount, NotBusy);
        }

        private void TakeNewAccount(RequestOutcome outcome)
        {
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    m_Client.errorCode = 5;
                    return;
                case RequestAnswer.Invalid:
                case RequestAnswer.Refused:
                    m_Client.Fail(outcome.code);
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            int? id = outcome.reply.Int(1);
            if (id == null)
            {
                m_Client.Fail(5);
                return;
            }
            m_Client.gameList.playerId = id.Value;
            AsyncPlayClient.TakeSession(outcome.reply.Line(2), outcome.reply.Line(3));
            if (id > -1)
                m_Client.errorCode = 0;
        }

        public int SuggestionCount() { return suggestedNames != null ? suggestedNames.Length : 0; }

        public string GetSuggestion(int index)
        {
            return suggestedNames != null && index >= 0 && index < suggestedNames.Length ? suggestedNames[index] : null;
        }
    }
}
