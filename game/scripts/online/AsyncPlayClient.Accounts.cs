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
            accountBusy = true;
            try
            {
                if (string.IsNullOrEmpty(accountName))
                {
                    errorCode = 1;
                    yield break;
                }
                string digest = ComputeHash(secondText);
                RequestForm form = NewForm();
                form.AddField(WireFormat.FieldAccountName, accountName);
                form.AddField(WireFormat.FieldDeviceHash, digest);
                form.AddField(WireFormat.FieldSignature, Sign(accountName, digest));
                errorCode = 0;
                WWW request = Send(WireFormat.PathCheckName, form);
                float waited = 0f;
                do
                    yield return null;
                while (StillWaiting(request, ref waited));
                Reply reply = Finished(request);
                if (reply.networkFailure)
                {
                    errorCode = 5;
                    yield break;
                }
                int? status = reply.Valid ? reply.Int(0) : null;
                int? code = reply.Int(1);
                if (status == null || code == null)
                {
                    Fail(5);
                    yield break;
                }
                if (status == 0)
                {
                    if (code == 11 && !TakeSuggestions(reply))
                    {
                        Fail(5);
                        yield break;
                    }
                    errorCode = code.Value;
                }
                else if (status == 1)
                    errorCode = code.Value;
            }
            finally
            {
                accountBusy = false;
            }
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
            accountBusy = true;
            try
            {
                if (string.IsNullOrEmpty(accountName))
                {
                    errorCode = 1;
                    yield break;
                }
                string device = ComputeHash(hardwareId);
                RequestForm form = NewForm();
                form.AddField(WireFormat.FieldAppName, settings("app_name") ?? "");
                if (!string.IsNullOrEmpty(password))
                    form.AddField(WireFormat.FieldPasswordHash, PasswordHash(password));
                form.AddField(WireFormat.FieldAccountName, accountName);
                form.AddField(WireFormat.FieldHardwareId, hardwareId ?? "");
                form.AddField(WireFormat.FieldDeviceHash, device);
                form.AddField(WireFormat.FieldSignature, Sign(accountName, device));
                errorCode = 0;
                gameList.playerId = -1;
                WWW request = Send(WireFormat.PathCreateAccount, form);
                float waited = 0f;
                do
                    yield return null;
                while (StillWaiting(request, ref waited));
                Reply reply = Finished(request);
                if (reply.networkFailure)
                {
                    errorCode = 5;
                    yield break;
                }
                int? status = ReplyStatus(reply);
                if (status == null || status != 1)
                    yield break;
                int? id = reply.Int(1);
                if (id == null)
                {
                    Fail(5);
                    yield break;
                }
                gameList.playerId = id.Value;
                if (id > -1)
                    errorCode = 0;
            }
            finally
            {
                accountBusy = false;
            }
        }
    }
}
