using System.Text;
using MirelEngine;

namespace Vexil
{
    // The status poll: while idle in the online mode, one step a frame of a
    // chain of up to three signed posts (the status, the games' details, the
    // players' details). The lists are built in the staging copy and
    // published in one step, so the screens never see a half-built list; a
    // failing stage publishes nothing.
    public partial class AsyncPlayClient
    {
        public const string kPollListenerMessage = "OnGameListChanged";

        // Lines of one game-details entry: present (status 1), or refused
        // (status and code).
        private const int kEntryLines = 14;
        private const int kRefusedEntryLines = 2;

        public void Poll()
        {
            if (gameList.playerId < 0)
                return;
            switch (pollStage)
            {
                case 0:
                    pollTimer += RealDeltaTime();
                    if (pollInterval > 0f && pollTimer >= pollInterval)
                    {
                        pollTimer = 0f;
                        SendPollRequest(WireFormat.PathStatus, null, null);
                        pollStage = 1;
                    }
                    return;
                case 1:
                    PollStatus();
                    return;
                case 2:
                    if (!m_PollSent)
                    {
                        SendGameDetails();
                        return;
                    }
                    PollGameDetails();
                    return;
                case 3:
                    if (!m_PollSent)
                    {
                        SendPollRequest(WireFormat.PathPlayerDetails, WireFormat.FieldPollPlayerIdList, pollPlayerIds);
                        return;
                    }
                    PollPlayerDetails();
                    return;
                default:
                    pollStage = 0;
                    pollRequest = null;
                    return;
            }
        }

        // Whether the current stage's request has gone out (its web request
        // is pollRequest), and the request on its way.
        private bool m_PollSent;
        private RequestInFlight m_PollFlight;

        // The finished reply of the poll's request in flight; null while it
        // runs (waiting) and after a failure (back to stage 0). A request
        // without a reply within the request time-out is given up as a
        // failure, so that the next interval polls again.
        private Reply TakePollReply(out bool waiting)
        {
            if (m_PollFlight == null || m_PollFlight.web != pollRequest)
                m_PollFlight = new RequestInFlight(pollRequest, false);
            waiting = m_PollFlight.StillWaiting(RealDeltaTime());
            if (waiting)
                return null;
            Reply reply = m_PollFlight.Outcome().reply;
            pollRequest = null;
            m_PollFlight = null;
            m_PollSent = false;
            if (!reply.Valid)
            {
                StopPoll();
                return null;
            }
            return reply;
        }

        // A failed stage: back to waiting for the interval, nothing published.
        private void StopPoll()
        {
            pollStage = 0;
            pollRequest = null;
            m_PollSent = false;
        }

        private void PollStatus()
        {
            bool waiting;
            Reply reply = TakePollReply(out waiting);
            if (reply == null)
                return;
            if (reply.Int(0) != 1)
            {
                StopPoll();
                return;
            }
            float? interval = ParseFloat(reply.Line(1));
            if (interval != null && interval > 0f)
                pollInterval = PushAlertsEnabled() ? Mathf.Max(interval.Value * 4f, 300f) : interval.Value;
            string ids = reply.Line(2) ?? "";
            pollPlayerIds = Invariant(gameList.playerId);
            // At most three full lists of games: more could not be shown.
            int limit = 3 * maxGamesPerList;
            int count = 0;
            int[] parsed = new int[limit];
            if (ids.Length > 0)
            {
                foreach (string part in ids.Split(WireFormat.GameIdSeparator[0]))
                {
                    int? id = ParseInt(part);
                    if (id == null)
                    {
                        StopPoll();
                        return;
                    }
                    if (count < limit)
                        parsed[count++] = id.Value;
                }
            }
            pollStaging.idCount = count;
            if (pollGameIds == null || count > pollGameIds.Length)
                pollGameIds = new int[count];
            for (int i = 0; i < count; ++i)
                pollGameIds[i] = parsed[i];
            pollStaging.gameCounts[0] = pollStaging.gameCounts[1] = pollStaging.gameCounts[2] = 0;
            if (count > 0)
            {
                pollStage = 2;
                SendGameDetails();
            }
            else
                pollStage = 3;
        }

        private void SendGameDetails()
        {
            StringBuilder ids = new StringBuilder();
            for (int i = 0; i < pollStaging.idCount; ++i)
            {
                if (i > 0)
                    ids.Append(WireFormat.GameIdSeparator);
                ids.Append(Invariant(pollGameIds[i]));
            }
            SendPollRequest(WireFormat.PathGameDetails, WireFormat.FieldPollGameIdList, ids.ToString());
        }

        private void PollGameDetails()
        {
            bool waiting;
            Reply reply = TakePollReply(out waiting);
            if (reply == null)
                return;
            string[] lines = reply.lines;
            int k = 0;
            for (int i = 0; i < pollStaging.idCount; ++i)
            {
                // A reply shorter than its entries is refused whole.
                if (k >= lines.Length)
                {
                    StopPoll();
                    return;
                }
                if (ParseInt(lines[k]) != 1)
                {
                    k += kRefusedEntryLines;
                    continue;
                }
                if (k + kEntryLines > lines.Length || !StoreEntry(lines, k, pollGameIds[i]))
                {
                    StopPoll();
                    return;
                }
                k += kEntryLines;
            }
            pollStage = 3;
        }

        // Files one game-details entry into its staging list; false when a
        // number of it is no number.
        private bool StoreEntry(string[] lines, int k, int gameId)
        {
            int? p1 = ParseInt(lines[k + 3]), p2 = ParseInt(lines[k + 4]), turn = ParseInt(lines[k + 5]);
            int? news = ParseInt(lines[k + 6]), end = ParseInt(lines[k + 7]), recordInteger = ParseInt(lines[k + 8]);
            int? third = ParseInt(lines[k + 10]), fourth = ParseInt(lines[k + 11]), idle = ParseInt(lines[k + 12]);
            int? first = ParseInt(lines[k + 13]);
            if (p1 == null || p2 == null || turn == null || news == null || end == null || recordInteger == null ||
                third == null || fourth == null || idle == null || first == null)
                return false;
            int own = gameList.playerId;
            int opponent = p1 == own ? p2.Value : p1.Value;
            AddPollPlayer(opponent);
            string name = lines[k + 9];
            string display = HasAccountTag(name) ? StripAccountTag(name) : name;

            int list;
            if (turn == own)
                list = 0;
            else if (turn != -1 && end == 0)
                list = 1;
            else if (turn == -1)
                list = 2;
            else if (end == own)
                return true; // ended by us, awaiting the opponent's confirmation: in no list
            else
                list = 2;

            OnlineGameRecord record = new OnlineGameRecord();
            record.gameId = gameId;
            record.firstText = lines[k + 1];
            record.secondText = lines[k + 2];
            record.player1Id = p1.Value;
            record.player2Id = p2.Value;
            record.endPlayerId = end.Value;
            record.recordInteger = recordInteger.Value;
            record.opponentName = name;
            record.opponentDisplayName = display;
            record.newActivity = list == 0 && news == 1;
            record.thirdFlag = (list == 0 && third >= 1 && own == p1) || (list == 1 && third >= 1 && own == p2);
            record.fourthFlag = fourth == 1 && own == p2;
            if (record.fourthFlag)
                gameList.serverFlag = false;
            record.idleSeconds = idle.Value;
            record.firstFlag = first == 1;

            // A list holds at most its capacity; further games wait for a
            // later poll.
            int count = pollStaging.gameCounts[list];
            OnlineGameRecord[] slots = pollStaging.gameLists[list].games;
            if (count >= slots.Length || count >= maxGamesPerList)
                return true;
            slots[count] = record;
            pollStaging.gameCounts[list] = count + 1;

            if (list == 0)
            {
                if (end == own && !IsAnnounced(gameId))
                {
                    PushMessage(4, kEndedTextStart + display + kEndedTextEnd, gameId);
                    AddAnnounced(gameId);
                }
                RemoveNudged(gameId);
            }
            return true;
        }

        private void AddPollPlayer(int id)
        {
            string text = Invariant(id);
            foreach (string known in pollPlayerIds.Split(WireFormat.TokenSeparator[0]))
                if (known == text)
                    return;
            pollPlayerIds += WireFormat.TokenSeparator + text;
        }

        private void PollPlayerDetails()
        {
            bool waiting;
            Reply reply = TakePollReply(out waiting);
            if (reply == null)
                return;
            foreach (string line in reply.lines)
                if (line.Length > 0)
                    TakePlayerLine(line);
            CommitPoll();
        }

        private static readonly string[] s_PlayerMarkers = {
            WireFormat.MarkerPlayerId,     WireFormat.MarkerPlayerValue1, WireFormat.MarkerPlayerValue2,
            WireFormat.MarkerPlayerLabel,  WireFormat.MarkerPlayerValue3, WireFormat.MarkerPlayerReal1,
            WireFormat.MarkerPlayerReal2,  WireFormat.MarkerPlayerReal3,  WireFormat.MarkerNotice,
        };

        private void TakePlayerLine(string line)
        {
            string[] tokens = line.Split(WireFormat.TokenSeparator[0]);
            if (ParseInt(tokens[0]) == 0)
                return;
            int id = -1, value1 = 0, value2 = 0, value3 = 0, notice = 0;
            string label = "";
            float real1 = 0f, real2 = 0f, real3 = 0f;
            foreach (string token in tokens)
            {
                int marker = -1;
                for (int m = 0; m < s_PlayerMarkers.Length && marker < 0; ++m)
                    if (token.Contains(s_PlayerMarkers[m]))
                        marker = m;
                if (marker < 0)
                    continue;
                string value = token.Replace(s_PlayerMarkers[marker], "");
                // A value that is no number keeps the default.
                switch (marker)
                {
                    case 0: id = ParseInt(value) ?? -1; break;
                    case 1: value1 = ParseInt(value) ?? 0; break;
                    case 2: value2 = ParseInt(value) ?? 0; break;
                    case 3: label = value; break;
                    case 4: value3 = ParseInt(value) ?? 0; break;
                    case 5: real1 = ParseFloat(value) ?? 0f; break;
                    case 6: real2 = ParseFloat(value) ?? 0f; break;
                    case 7: real3 = ParseFloat(value) ?? 0f; break;
                    case 8: notice = ParseInt(value) ?? 0; break;
                }
            }
            if (id == -1)
                return;
            int own = gameList.playerId;
            if (id == own)
            {
                gameList.ownValue1 = value1;
                gameList.ownValue2 = value2;
                gameList.ownLabel = label;
                gameList.ownValue3 = value3;
                gameList.ownReal1 = real1;
                gameList.ownReal2 = real2;
                gameList.ownReal3 = real3;
                gameList.noticeCounter = notice;
                ShowOnlineNoticeOnce();
            }
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] slots = pollStaging.gameLists[n].games;
                for (int i = 0; i < pollStaging.gameCounts[n] && i < slots.Length; ++i)
                {
                    OnlineGameRecord r = slots[i];
                    int opponent = r.player1Id == own ? r.player2Id : r.player1Id;
                    if (opponent != id)
                        continue;
                    r.opponentLabel = label;
                    r.opponentValue1 = value1;
                    r.opponentValue2 = value2;
                    r.opponentValue3 = value3;
                }
            }
        }

        // Publishes the staging lists in one step and tells the listener.
        private void CommitPoll()
        {
            gameList.lastPollGameCount = pollStaging.idCount;
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] target = gameList.gameLists[n].games;
                OnlineGameRecord[] source = pollStaging.gameLists[n].games;
                int count = System.Math.Min(pollStaging.gameCounts[n], target.Length);
                for (int i = 0; i < count; ++i)
                    target[i] = source[i];
                gameList.gameCounts[n] = count;
            }
            pollStage = 0;
            pollTimer = 0f;
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] source = pollStaging.gameLists[n].games;
                for (int i = 0; i < maxGamesPerList && i < source.Length; ++i)
                    source[i] = null;
                pollStaging.gameCounts[n] = 0;
            }
            pollStaging.idCount = 0;
            pollPlayerIds = null;
            listUpdated = true;
            TellListener(kPollListenerMessage, null);
        }

        private void SendPollRequest(string path, string listField, string list)
        {
            string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
            OnlineRequest request = new OnlineRequest(path).Field(WireFormat.FieldPlayerId, own);
            if (listField != null)
                request.Field(listField, list);
            request.Field(WireFormat.FieldAccountName, account)
                .Field(WireFormat.FieldDeviceHash, device)
                .Signature(own, account, device);
            m_PollFlight = Runner.Send(request);
            pollRequest = m_PollFlight.web;
            m_PollSent = true;
        }
    }
}
