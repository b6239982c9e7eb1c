using System.Collections;

namespace Vexil
{
    // Finding the player an opponent: the chosen player's details, a
    // matched opponent for the account or for the device alone, the players
    // whose names hold a search text or who registered a mail address (the
    // candidates), and choosing one of them. Each search tells the listener
    // by name how it ended.
    public sealed class OpponentFinder
    {
        public const string kOpponentListenerMessage = "OnRandomMatchResult";
        public const string kDetailsListenerMessage = "OnNewGameResult";
        public const string kDeviceListenerMessage = "OnOnlineDeviceOpponentFound";
        public const string kSearchListenerMessage = "OnOnlineSearchFinished";
        public const string kAddressListenerMessage = "OnOpponentLookupResult";

        // The players of the last search or look-up.
        public string[] candidateNames;
        public int[] candidateIds;
        public int[] candidateGameCounts;

        private readonly AsyncPlayClient m_Client;

        public OpponentFinder(AsyncPlayClient client)
        {
            m_Client = client;
        }

        private OnlineGameList Games
        {
            get { return m_Client.gameList; }
        }

        private static string Own(AsyncPlayClient client)
        {
            return AsyncPlayClient.Invariant(client.gameList.playerId);
        }

        // Request 7: a matched opponent for the account.
        public IEnumerator MatchAccount()
        {
            return m_Client.Runner.Run("AsyncRequest07", () => {
                m_Client.requestFound = false;
                m_Client.requestFailed = false;
                string own = Own(m_Client), account = AsyncPlayClient.AccountName();
                string device = AsyncPlayClient.DeviceHash();
                return new OnlineRequest(WireFormat.PathMatchAccount)
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Signature(own, account, device);
            }, TakeAccountMatch);
        }

        private void TakeAccountMatch(RequestOutcome outcome)
        {
            AsyncPlayClient c = m_Client;
            AsyncPlayClient.Reply reply = outcome.reply;
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    c.errorCode = 5;
                    break;
                case RequestAnswer.Invalid:
                    c.Fail(5);
                    break;
                case RequestAnswer.Succeeded:
                    int? count = reply.Int(2);
                    int? id = reply.Int(1);
                    string name = reply.Line(3);
                    if (count == null || id == null || name == null)
                        c.Fail(5);
                    else
                    {
                        TakeOpponentName(name);
                        if (count < c.maxGamesPerList)
                        {
                            Games.currentOpponentId = id.Value;
                            c.requestFound = true;
                        }
                        else
                        {
                            c.errorCode = 9;
                            c.requestFailed = true;
                        }
                        Games.serverFlag = false;
                    }
                    break;
                default:
                    c.errorCode = outcome.code;
                    Games.serverFlag = true;
                    c.requestFound = false;
                    c.requestFailed = true;
                    break;
            }
            Games.gameFresh = true;
            if (c.requestFound)
            {
                Games.opponentChosen = true;
                c.SetState(ClientState.CreateWanted);
            }
            else
            {
                c.requestFailed = true;
                c.SetState(ClientState.Finishing);
                c.Notify(kOpponentListenerMessage, c.requestFound);
            }
        }

        public void TakeOpponentName(string name)
        {
            Games.previousOpponentName = Games.currentOpponentName;
            Games.previousOpponentDisplayName = Games.currentOpponentDisplayName;
            Games.currentOpponentName = name;
            Games.currentOpponentDisplayName = AsyncPlayClient.StripAccountTag(name);
        }

        // Request 11: the chosen opponent's details.
        public IEnumerator RequestDetails()
        {
            return m_Client.Runner.Run("AsyncRequest11", () => {
                m_Client.requestFound = false;
                m_Client.requestFailed = false;
                m_Client.searching = true;
                // An error left from an earlier operation must not turn this
                // request's success into a failure.
                m_Client.errorCode = 0;
                string own = Own(m_Client), account = AsyncPlayClient.AccountName();
                string device = AsyncPlayClient.DeviceHash();
                return new OnlineRequest(WireFormat.PathOpponentDetails)
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Field(WireFormat.FieldTargetPlayerId, AsyncPlayClient.Invariant(Games.currentOpponentId))
                    .Signature(own, account, device);
            }, TakeDetails);
        }

        private void TakeDetails(RequestOutcome outcome)
        {
            AsyncPlayClient c = m_Client;
            if (!outcome.Succeeded)
            {
                c.Fail(outcome.code);
                c.requestFailed = true;
            }
            else
            {
                string name = outcome.reply.Line(1);
                int? count = outcome.reply.Int(2);
                if (name == null || count == null)
                {
                    c.Fail(5);
                    c.requestFailed = true;
                }
                else
                {
                    TakeOpponentName(name);
                    if (count < c.maxGamesPerList)
                        c.requestFound = true;
                    else
                    {
                        c.requestFailed = true;
                        c.errorCode = 9;
                    }
                }
            }
            c.searching = false;
            if (c.requestFound && c.errorCode == 0)
            {
                Games.opponentChosen = true;
                c.SetState(ClientState.PlayerTurn);
            }
            else
                c.SetState(ClientState.Idle);
            c.Notify(kDetailsListenerMessage, c.requestFound);
        }

        // Request 15: a matched opponent for the device alone.
        public IEnumerator MatchDevice()
        {
            return m_Client.Runner.Run("AsyncRequest15", () => {
                m_Client.requestFound = false;
                m_Client.requestFailed = false;
                // The device proves itself by its identifier; once an account
                // has signed in from it, the account asks, with its session.
                string device = AsyncPlayClient.DeviceHash();
                OnlineRequest request = new OnlineRequest(WireFormat.PathMatchDevice)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldHardwareId, AsyncPlayClient.hardwareId() ?? "");
                if (Games.playerId > -1 && AsyncPlayClient.sessionToken != null)
                    request.Field(WireFormat.FieldAccountName, AsyncPlayClient.AccountName())
                        .Field(WireFormat.FieldPlayerId, AsyncPlayClient.Invariant(Games.playerId));
                return request.Signature(device);
            }, TakeDeviceMatch);
        }

        private void TakeDeviceMatch(RequestOutcome outcome)
        {
            AsyncPlayClient c = m_Client;
            AsyncPlayClient.Reply reply = outcome.reply;
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    c.errorCode = 5;
                    c.requestFailed = true;
                    break;
                case RequestAnswer.Invalid:
                    c.Fail(5);
                    c.requestFailed = true;
                    break;
                case RequestAnswer.Succeeded:
                    if (reply.Int(1) == null || reply.Line(2) == null)
                    {
                        c.Fail(5);
                        c.requestFailed = true;
                        break;
                    }
                    Games.currentOpponentName = reply.Line(2);
                    Games.currentOpponentDisplayName = AsyncPlayClient.StripAccountTag(reply.Line(2));
                    Games.currentOpponentId = reply.Int(1).Value;
                    c.requestFound = true;
                    break;
                default:
                    c.errorCode = outcome.code;
                    c.requestFailed = true;
                    break;
            }
            c.SetState(ClientState.Idle);
            c.Notify(kDeviceListenerMessage, c.requestFound);
        }

        // Request 8: the players whose names hold the search text.
        public IEnumerator Search(string searchText)
        {
            return m_Client.Runner.Run("AsyncRequest08", () => {
                m_Client.searching = true;
                string text = searchText ?? "";
                string own = Own(m_Client), account = AsyncPlayClient.AccountName();
                string device = AsyncPlayClient.DeviceHash();
                m_Client.requestFound = false;
                OnlineRequest request =
                    new OnlineRequest(WireFormat.PathSearch).Field(WireFormat.FieldAccountName, account);
                if (text.Length > 0)
                    request.Field(WireFormat.FieldSearchHash, AsyncPlayClient.ComputeHash(text));
                return request.Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Field(WireFormat.FieldSearchText, text)
                    .Signature(own, account, device);
            }, TakeCandidates, () => SearchEnded(kSearchListenerMessage));
        }

        // The look-up of the players who registered this address; ends with
        // kAddressListenerMessage (found). Nobody there, or an address with
        // nothing left of it, is error 4; a failed transfer or reply 5; a
        // refusal its code.
        public IEnumerator FindByAddress(string address)
        {
            return m_Client.Runner.Run("FindOpponentByAddress", () => {
                m_Client.searching = true;
                m_Client.requestFound = false;
                m_Client.requestFailed = false;
                string digest = OwnAddress.Digest(address);
                if (digest.Length == 0)
                {
                    m_Client.errorCode = 4;
                    m_Client.requestFailed = true;
                    return null;
                }
                m_Client.errorCode = 0;
                string own = Own(m_Client), account = AsyncPlayClient.AccountName();
                string device = AsyncPlayClient.DeviceHash();
                return new OnlineRequest(WireFormat.PathAddressLookup)
                    .Password(AsyncPlayClient.AccountPassword())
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
            if (m_Client.requestFound && CandidateCount() == 0)
            {
                m_Client.errorCode = 4;
                m_Client.requestFound = false;
                m_Client.requestFailed = true;
            }
        }

        // A search has ended: the listener is told whether it found anyone.
        private void SearchEnded(string listenerMessage)
        {
            m_Client.searching = false;
            m_Client.Notify(listenerMessage, m_Client.requestFound);
        }

        private void TakeCandidates(RequestOutcome outcome)
        {
            AsyncPlayClient c = m_Client;
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                case RequestAnswer.Invalid:
                    c.errorCode = 5;
                    c.requestFailed = true;
                    return;
                case RequestAnswer.Refused:
                    c.errorCode = outcome.code;
                    c.requestFound = false;
                    c.requestFailed = true;
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            AsyncPlayClient.Reply reply = outcome.reply;
            // Three lines a candidate after the count; a count that the lines
            // do not hold is an invalid reply and the candidates stay.
            int? n = reply.Int(1);
            if (n == null || n < 0 || n > (reply.lines.Length - 2) / 3)
            {
                c.errorCode = 5;
                c.requestFailed = true;
                return;
            }
            string[] names = new string[n.Value];
            int[] ids = new int[n.Value], counts = new int[n.Value];
            for (int i = 0; i < n; ++i)
            {
                int? id = reply.Int(3 * i + 2), count = reply.Int(3 * i + 3);
                if (id == null || count == null)
                {
                    c.errorCode = 5;
                    c.requestFailed = true;
                    return;
                }
                ids[i] = id.Value;
                counts[i] = count.Value;
                names[i] = reply.lines[3 * i + 4];
            }
            candidateNames = names;
            candidateIds = ids;
            candidateGameCounts = counts;
            c.requestFound = true;
            c.requestFailed = false;
        }

        // ---- the candidates ----

        public int CandidateCount() { return candidateNames != null ? candidateNames.Length : 0; }

        public string GetCandidateName(int index)
        {
            return candidateNames != null && index >= 0 && index < candidateNames.Length ? candidateNames[index] : null;
        }

        public int GetCandidateId(int index)
        {
            return candidateIds != null && index >= 0 && index < candidateIds.Length ? candidateIds[index] : 0;
        }

        public int GetCandidateGameCount(int index)
        {
            return candidateGameCounts != null && index >= 0 && index < candidateGameCounts.Length
                       ? candidateGameCounts[index]
                       : 0;
        }

        // A candidate becomes the opponent; one who has all the games a
        // player may have is error 9.
        public void ChooseCandidate(int index)
        {
            if (candidateNames == null || candidateIds == null || candidateGameCounts == null || index < 0 ||
                index >= candidateNames.Length || index >= candidateIds.Length || index >= candidateGameCounts.Length)
                return;
            Games.gameLoaded = false;
            Games.gameRealC = 1f;
            Games.currentOpponentId = candidateIds[index];
            Games.previousOpponentName = Games.currentOpponentName;
            Games.currentOpponentName = candidateNames[index];
            Games.previousOpponentDisplayName = Games.currentOpponentDisplayName;
            Games.currentOpponentDisplayName = AsyncPlayClient.StripAccountTag(candidateNames[index]);
            if (candidateGameCounts[index] < m_Client.maxGamesPerList)
                m_Client.requestFound = false;
            else
                m_Client.errorCode = 9;
        }

        // A player chosen on a screen: the client then asks for the
        // player's details (state 1).
        public void ChooseOpponent(int playerId)
        {
            Games.currentOpponentId = playerId;
            Games.gameLoaded = false;
            Games.gameRealC = 1f;
            m_Client.requestFound = false;
            m_Client.SetState(ClientState.OpponentChosen);
        }
    }
}
