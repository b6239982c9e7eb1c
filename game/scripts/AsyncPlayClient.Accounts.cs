using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The account screens' requests: checking an account name and creating
    // an account. Both hold accountBusy from start to end, on every path.
    public partial class AsyncPlayClient
    {
        // Request 5: is the name free? Refusal 11 carries suggestions.
        public IEnumerator AsyncRequest05(string accountName, string secondText)
        {
            return Runner.Run("AsyncRequest05", () => {
                accountBusy = true;
                if (string.IsNullOrEmpty(accountName))
                {
                    errorCode = 1;
                    return null;
                }
                string digest = ComputeHash(secondText);
                OnlineRequest request = new OnlineRequest(WireFormat.PathCheckName)
                                            .Field(WireFormat.FieldAccountName, accountName)
                                            .Field(WireFormat.FieldDeviceHash, digest)
                                            .Signature(accountName, digest);
                errorCode = 0;
                return request;
            }, TakeNameCheck, NotBusy);
        }

        private void NotBusy()
        {
            accountBusy = false;
        }

        // Both answers carry a code: 0 the name is free, else why not.
        private void TakeNameCheck(RequestOutcome outcome)
        {
            if (outcome.TransportFailed)
            {
                errorCode = 5;
                return;
            }
            int? code = outcome.reply.Int(1);
            if (!outcome.HasStatus || code == null)
            {
                Fail(5);
                return;
            }
            if (outcome.answer == RequestAnswer.Refused)
            {
                if (code == 11 && !TakeSuggestions(outcome.reply))
                {
                    Fail(5);
                    return;
                }
                errorCode = code.Value;
            }
            else if (outcome.Succeeded)
                errorCode = code.Value;
        }

        // The suggested names of a refusal 11: a count, then one name a
        // line. A count that the reply's lines do not hold is invalid and
        // leaves the suggestions as they were.
        private bool TakeSuggestions(Reply reply)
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
        public IEnumerator AsyncRequest06(string accountName, string password, string hardwareId)
        {
            return Runner.Run("AsyncRequest06", () => {
                accountBusy = true;
                if (string.IsNullOrEmpty(accountName))
                {
                    errorCode = 1;
                    return null;
                }
                string device = ComputeHash(hardwareId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathCreateAccount)
                                            .Field(WireFormat.FieldAppName, settings("app_name") ?? "")
                                            .Password(password)
                                            .Field(WireFormat.FieldAccountName, accountName)
                                            .Field(WireFormat.FieldHardwareId, hardwareId ?? "")
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Signature(accountName, device);
                errorCode = 0;
                gameList.playerId = -1;
                return request;
            }, TakeNewAccount, NotBusy);
        }

        private void TakeNewAccount(RequestOutcome outcome)
        {
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    errorCode = 5;
                    return;
                case RequestAnswer.Invalid:
                case RequestAnswer.Refused:
                    Fail(outcome.code);
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            int? id = outcome.reply.Int(1);
            if (id == null)
            {
                Fail(5);
                return;
            }
            gameList.playerId = id.Value;
            if (id > -1)
                errorCode = 0;
        }
    }
}
