using System;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The status poll: while idle in the online mode, one step a frame of a
    // chain of up to three signed posts (the status, the games' details, the
    // players' details). The lists are built in the staging copy and
    // published in one step, so the screens never see a half-built list; a
    // failing stage publishes nothing.
    public sealed class StatusPoll
    {
        public const string kPollListenerMessage = "OnGameListChanged";

        // The request of the current stage, the stage (0: waiting for the
        // interval), the time since the last poll and the interval.
        public WWW request;
        public int stage;
        public float timer;
        public float interval = 10f;
        // The lists being built, the games asked about and the players
        // whose details are wanted.
        public OnlineGameStaging staging = new OnlineGameStaging();
        public int[] gameIds;
        public string playerIds;

        private readonly AsyncPlayClient m_Client;

        public StatusPoll(AsyncPlayClient client)
        {
            m_Client = client;
        }

        // Makes the staging lists and the id list for lists of m games.
        public void InitLists(int m)
        {
            staging.gameCounts = new int[3];
            for (int n = 0; n < 3; ++n)
                staging.gameLists[n] = new OnlineGameArray(m);
            gameIds = new int[2 * m];
        }

        // Lines of one game-details entry: present (status 1), or refused
        // (status and code).
        private const int kEntryLines = 14;
        private const int kRefusedEntryLines = 2;

        public void Step()
        {
            if (m_Client.gameList.playerId < 0)
                return;
            switch (stage)
            {
                case 0:
                    if (m_Client.Renewal.Running)
                        return;
                    timer += m_Client.FrameSeconds();
                    if (interval > 0f && timer >= interval)
                    {
                        timer = 0f;
                        SendPollRequest(WireFormat.PathStatus, null, null);
                        stage = 1;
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
                        SendPollRequest(WireFormat.PathPlayerDetails, WireFormat.FieldPollPlayerIdList, playerIds);
                        return;
                    }
                    PollPlayerDetails();
                    return;
                default:
                    stage = 0;
                    request = null;
                    return;
            }
        }

        // Whether the current stage's request has gone out (its web request
        // is request), and the request on its way.
        private bool m_PollSent;
        private RequestInFlight m_PollFlight;

        // The finished reply of the poll's request in flight; null while it
        // runs (waiting) and after a failure (back to stage 0). A request
        // without a reply within the request time-out is given up as a
        // failure, so that the next interval polls again.
        private AsyncPlayClient.Reply TakePollReply(out bool waiting)
        {
            if (m_PollFlight == null || m_PollFlight.web != request)
                m_PollFlight = new RequestInFlight(request, false);
            waiting = m_PollFlight.StillWaiting(m_Client.FrameSeconds());
            if (waiting)
                return null;
            RequestInFlight flight = m_PollFlight;
            RequestOutcome outcome = flight.Outcome();
            AsyncPlayClient.Reply reply = outcome.reply;
            request = null;
            m_PollFlight = null;
            m_PollSent = false;
            if (!reply.Valid)
            {
                Stop();
                return null;
            }
            if (outcome.SessionLost && !m_Resent)
            {
                // The client signs in again; the poll then goes at once.
                Stop();
                m_Resent = true;
                m_Client.Renewal.Ask(flight.session, ok => {
                    if (ok)
                        timer = interval;
                });
                return null;
            }
            return reply;
        }

        // The poll was refused for want of a session and goes again with the
        // new one: once only until a poll goes through, so that a poll
        // refused again right after a new session stays a failed poll.
        private bool m_Resent;

        // A failed stage: back to waiting for the interval, nothing published.
        public void Stop()
        {
            stage = 0;
            request = null;
            m_PollSent = false;
        }

        private void PollStatus()
        {
            bool waiting;
            AsyncPlayClient.Reply reply = TakePollReply(out waiting);
            if (reply == null)
                return;
            if (reply.Int(0) != 1)
            {
                Stop();
                return;
            }
            m_Resent = false;
            float? offered = AsyncPlayClient.ParseFloat(reply.Line(1));
            if (offered != null && offered > 0f)
                interval = m_Client.PushAlertsEnabled() ? Mathf.Max(offered.Value * 4f, 300f) : offered.Value;
            string ids = reply.Line(2) ?? "";
            playerIds = AsyncPlayClient.Invariant(m_Client.gameList.playerId);
            // At most three full lists of games: more could not be shown.
            int limit = 3 * m_Client.maxGamesPerList;
            int count = 0;
            int[] parsed = new int[limit];
            if (ids.Length > 0)
            {
                foreach (string part in ids.Split(WireFormat.GameIdSeparator[0]))
                {
                    int? id = AsyncPlayClient.ParseInt(part);
                    if (id == null)
                    {
                        Stop();
                        return;
                    }
                    if (count < limit)
                        parsed[count++] = id.Value;
                }
            }
            staging.idCount = count;
            if (gameIds == null || count > gameIds.Length)
                gameIds = new int[count];
            for (int i = 0; i < count; ++i)
                gameIds[i] = parsed[i];
            staging.gameCounts[0] = staging.gameCounts[1] = staging.gameCounts[2] = 0;
            if (count > 0)
            {
                stage = 2;
                SendGameDetails();
            }
            else
                stage = 3;
        }

        private void SendGameDetails()
        {
            StringBuilder ids = new StringBuilder();
            for (int i = 0; i < staging.idCount; ++i)
            {
                if (i > 0)
                    ids.Append(WireFormat.GameIdSeparator);
                ids.Append(AsyncPlayClient.Invariant(gameIds[i]));
            }
            SendPollRequest(WireFormat.PathGameDetails, WireFormat.FieldPollGameIdList, ids.ToString());
        }

        private void PollGameDetails()
        {
            bool waiting;
            AsyncPlayClient.Reply reply = TakePollReply(out waiting);
            if (reply == null)
                return;
            string[] lines = reply.lines;
            int k = 0;
            for (int i = 0; i < staging.idCount; ++i)
            {
                // A reply shorter than its entries is refused whole.
                if (k >= lines.Length)
                {
                    Stop();
                    return;
                }
                if (AsyncPlayClient.ParseInt(lines[k]) != 1)
                {
                    k += kRefusedEntryLines;
                    continue;
                }
                if (k + kEntryLines > lines.Length || !StoreEntry(lines, k, gameIds[i]))
                {
                    Stop();
                    return;
                }
                k += kEntryLines;
            }
            stage = 3;
        }

        // Files one game-details entry into its staging list; false when a
        // number of it is no number.
        private bool StoreEntry(string[] lines, int k, int gameId)
        {
            Func<int, int?> number = line => AsyncPlayClient.ParseInt(lines[k + line]);
            int? p1 = number(3), p2 = number(4), turn = number(5);
            int? news = number(6), end = number(7), recordInteger = number(8);
            int? third = number(10), fourth = number(11), idle = number(12);
            int? first = number(13);
            if (p1 == null || p2 == null || turn == null || news == null || end == null || recordInteger == null ||
                third == null || fourth == null || idle == null || first == null)
                return false;
            int own = m_Client.gameList.playerId;
            int opponent = p1 == own ? p2.Value : p1.Value;
            AddPollPlayer(opponent);
            string name = lines[k + 9];
            string display = AsyncPlayClient.HasAccountTag(name) ? AsyncPlayClient.StripAccountTag(name) : name;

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
                m_Client.gameList.serverFlag = false;
            record.idleSeconds = idle.Value;
            record.firstFlag = first == 1;

            // A list holds at most its capacity; further games wait for a
            // later poll.
            int count = staging.gameCounts[list];
            OnlineGameRecord[] slots = staging.gameLists[list].games;
            if (count >= slots.Length || count >= m_Client.maxGamesPerList)
                return true;
            slots[count] = record;
            staging.gameCounts[list] = count + 1;

            if (list == 0)
            {
                if (end == own && !m_Client.IsAnnounced(gameId))
                {
                    m_Client.PushMessage(4, GameMoves.kEndedTextStart + display + GameMoves.kEndedTextEnd, gameId);
                    m_Client.AddAnnounced(gameId);
                }
                m_Client.RemoveNudged(gameId);
            }
            return true;
        }

        private void AddPollPlayer(int id)
        {
            string text = AsyncPlayClient.Invariant(id);
            foreach (string known in playerIds.Split(WireFormat.TokenSeparator[0]))
                if (known == text)
                    return;
            playerIds += WireFormat.TokenSeparator + text;
        }

        private void PollPlayerDetails()
        {
            bool waiting;
            AsyncPlayClient.Reply reply = TakePollReply(out waiting);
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
            if (AsyncPlayClient.ParseInt(tokens[0]) == 0)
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
                    case 0: id = AsyncPlayClient.ParseInt(value) ?? -1; break;
                    case 1: value1 = AsyncPlayClient.ParseInt(value) ?? 0; break;
                    case 2: value2 = AsyncPlayClient.ParseInt(value) ?? 0; break;
                    case 3: label = value; break;
                    case 4: value3 = AsyncPlayClient.ParseInt(value) ?? 0; break;
                    case 5: real1 = AsyncPlayClient.ParseFloat(value) ?? 0f; break;
                    case 6: real2 = AsyncPlayClient.ParseFloat(value) ?? 0f; break;
                    case 7: real3 = AsyncPlayClient.ParseFloat(value) ?? 0f; break;
                    case 8: notice = AsyncPlayClient.ParseInt(value) ?? 0; break;
                }
            }
            if (id == -1)
                return;
            int own = m_Client.gameList.playerId;
            if (id == own)
            {
                m_Client.gameList.ownValue1 = value1;
                m_Client.gameList.ownValue2 = value2;
                m_Client.gameList.ownLabel = label;
                m_Client.gameList.ownValue3 = value3;
                m_Client.gameList.ownReal1 = real1;
                m_Client.gameList.ownReal2 = real2;
                m_Client.gameList.ownReal3 = real3;
                m_Client.gameList.noticeCounter = notice;
                m_Client.ShowOnlineNoticeOnce();
            }
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] slots = staging.gameLists[n].games;
                for (int i = 0; i < staging.gameCounts[n] && i < slots.Length; ++i)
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
            m_Client.gameList.lastPollGameCount = staging.idCount;
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] target = m_Client.gameList.gameLists[n].games;
                OnlineGameRecord[] source = staging.gameLists[n].games;
                int count = System.Math.Min(staging.gameCounts[n], target.Length);
                for (int i = 0; i < count; ++i)
                    target[i] = source[i];
                m_Client.gameList.gameCounts[n] = count;
            }
            stage = 0;
            timer = 0f;
            for (int n = 0; n < 3; ++n)
            {
                OnlineGameRecord[] source = staging.gameLists[n].games;
                for (int i = 0; i < m_Client.maxGamesPerList && i < source.Length; ++i)
                    source[i] = null;
                staging.gameCounts[n] = 0;
            }
            staging.idCount = 0;
            playerIds = null;
            m_Client.listUpdated = true;
            m_Client.Notify(kPollListenerMessage, null);
        }

        private void SendPollRequest(string path, string listField, string list)
        {
            string own = AsyncPlayClient.Invariant(m_Client.gameList.playerId);
            string account = AsyncPlayClient.AccountName(), device = AsyncPlayClient.DeviceHash();
            OnlineRequest post = new OnlineRequest(path).Field(WireFormat.FieldPlayerId, own);
            if (listField != null)
                post.Field(listField, list);
            post.Field(WireFormat.FieldAccountName, account)
                .Field(WireFormat.FieldDeviceHash, device)
                .Signature(own, account, device);
            m_PollFlight = m_Client.Runner.Send(post);
            request = m_PollFlight.web;
            m_PollSent = true;
        }
    }
}
