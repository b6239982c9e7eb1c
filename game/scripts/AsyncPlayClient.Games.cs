using System;
using System.Collections;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // The online games screen's requests: searching for opponents, loading
    // a game, and acknowledging, removing or ending one early.
    public partial class AsyncPlayClient
    {
        public const string kSearchListenerMessage = "OnOnlineSearchFinished";
        public const string kLoadListenerMessage = "OnGameOpened";
        public const string kRemovedText = " has removed your game";
        public const string kEndedEarlyText = " has ended your game early";

        // Request 8: the players whose names hold the search text.
        public IEnumerator AsyncRequest08(string searchText)
        {
            return Runner.Run("AsyncRequest08", () => {
                searching = true;
                string text = searchText ?? "";
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                requestFound = false;
                OnlineRequest request = new OnlineRequest(WireFormat.PathSearch).Field(WireFormat.FieldAccountName, account);
                if (text.Length > 0)
                    request.Field(WireFormat.FieldSearchHash, ComputeHash(text));
                return request.Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Field(WireFormat.FieldSearchText, text)
                    .Signature(own, account, device);
            }, TakeCandidates, () => SearchEnded(kSearchListenerMessage));
        }

        // A search has ended: the listener is told whether it found anyone.
        private void SearchEnded(string listenerMessage)
        {
            searching = false;
            Tell(listenerMessage, requestFound);
        }

        private void TakeCandidates(RequestOutcome outcome)
        {
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                case RequestAnswer.Invalid:
                    errorCode = 5;
                    requestFailed = true;
                    return;
                case RequestAnswer.Refused:
                    errorCode = outcome.code;
                    requestFound = false;
                    requestFailed = true;
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            Reply reply = outcome.reply;
            // Three lines a candidate after the count; a count that the lines
            // do not hold is an invalid reply and the candidates stay.
            int? n = reply.Int(1);
            if (n == null || n < 0 || n > (reply.lines.Length - 2) / 3)
            {
                errorCode = 5;
                requestFailed = true;
                return;
            }
            string[] names = new string[n.Value];
            int[] ids = new int[n.Value], counts = new int[n.Value];
            for (int i = 0; i < n; ++i)
            {
                int? id = reply.Int(3 * i + 2), count = reply.Int(3 * i + 3);
                if (id == null || count == null)
                {
                    errorCode = 5;
                    requestFailed = true;
                    return;
                }
                ids[i] = id.Value;
                counts[i] = count.Value;
                names[i] = reply.lines[3 * i + 4];
            }
            candidateNames = names;
            candidateIds = ids;
            candidateGameCounts = counts;
            requestFound = true;
            requestFailed = false;
        }

        private static readonly string[] s_LoadMarkers = {
            WireFormat.MarkerOpponentId, WireFormat.MarkerEnded, WireFormat.MarkerSecondFlag,
            WireFormat.MarkerCounter,    WireFormat.MarkerFloatD, WireFormat.MarkerGameInt,
            WireFormat.MarkerState,      WireFormat.MarkerFloatA, WireFormat.MarkerFloatB,
            WireFormat.MarkerFloatC,     WireFormat.MarkerGameText,
        };

        // Request 9: loads a game and its state file.
        public IEnumerator AsyncRequest09(int gameId, bool fresh)
        {
            return Runner.Run("AsyncRequest09", () => {
                string own = Invariant(gameList.playerId), game = Invariant(gameId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathLoadGame)
                                            .StatusIsFirstToken()
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Field(WireFormat.FieldGameId, game)
                                            // The account and device prove that the game is loaded by
                                            // one of its players.
                                            .Field(WireFormat.FieldAccountName, AccountName())
                                            .Field(WireFormat.FieldDeviceHash, DeviceHash())
                                            .Signature(own, game);
                gameList.Reset();
                return request;
            }, outcome => {
                TakeLoadAnswer(outcome, gameId, fresh);
                TellListener(kLoadListenerMessage, null);
            });
        }

        private void TakeLoadAnswer(RequestOutcome outcome, int gameId, bool fresh)
        {
            if (outcome.TransportFailed)
            {
                Debug.LogError("Online game: game " + Invariant(gameId) + " cannot be loaded: " +
                               (outcome.reply.text ?? "no reply"));
                errorCode = 5;
            }
            else if (!outcome.Succeeded)
                Fail(outcome.code);
            else
                TakeLoadedGame(outcome.reply, gameId, fresh);
        }

        private void TakeLoadedGame(Reply reply, int gameId, bool fresh)
        {
            int opponent = -1, counter = 0, gameInt = 0;
            bool ended = false, second = false, valid = true;
            float floatA = 0f, floatB = 0f, floatC = 0f, floatD = 0f;
            string text = "", state = null;
            foreach (string token in reply.tokens)
            {
                int marker = -1;
                for (int m = 0; m < s_LoadMarkers.Length && marker < 0; ++m)
                    if (token.Contains(s_LoadMarkers[m]))
                        marker = m;
                if (marker < 0)
                    continue;
                string value = token.Replace(s_LoadMarkers[marker], "");
                int? number = marker == 6 || marker == 10 ? 0 : ParseInt(value);
                float? real = ParseFloat(value);
                switch (marker)
                {
                    case 0: opponent = number ?? -1; valid &= number != null; break;
                    case 1: ended = number > 0; valid &= number != null; break;
                    case 2: second = number > 0; valid &= number != null; break;
                    case 3: counter = number ?? 0; valid &= number != null; break;
                    case 4: floatD = real ?? 0f; valid &= real != null; break;
                    case 5: gameInt = number ?? 0; valid &= number != null; break;
                    case 6: state = value; break;
                    case 7: floatA = real ?? 0f; valid &= real != null; break;
                    case 8: floatB = real ?? 0f; valid &= real != null; break;
                    case 9: floatC = real ?? 0f; valid &= real != null; break;
                    case 10: text = value; break;
                }
            }
            if (!valid)
            {
                Debug.LogError("Online game: the game's details are not numbers where numbers belong");
                Fail(5);
                return;
            }
            if (opponent <= -1)
            {
                Fail(4);
                return;
            }
            // The received state replaces the state file only once it has
            // passed the snapshot reader; an empty state (a game without a
            // move yet) leaves the file as it is.
            if (!string.IsNullOrEmpty(state) && !ReplaceSnapshotFile(state))
            {
                Fail(5);
                return;
            }
            OnlineGameList g = gameList;
            g.gameLoaded = true;
            g.currentGameId = gameId;
            g.gameFresh = fresh;
            g.currentOpponentId = opponent;
            g.previousOpponentName = g.currentOpponentName;
            g.currentOpponentName = FindOpponentName(gameId);
            g.previousOpponentDisplayName = g.currentOpponentDisplayName;
            g.currentOpponentDisplayName = FindOpponentDisplayName(gameId);
            g.secondFlag = second;
            g.gameEnded = ended;
            g.gameCounter = counter;
            g.gameRealD = floatD;
            g.gameInteger = gameInt;
            g.gameRealA = floatA;
            g.gameRealB = floatB;
            g.gameRealC = floatC;
            // The opponent's message is shown by the in-game interface; the
            // player's own is chosen after the move.
            receivedMessage = text;
            g.gameText = null;
        }

        // Decodes a received state, checks it with the snapshot reader in a
        // file beside the state file and then puts it in the state file's
        // place; false (the state file untouched) when it is no Base64 or
        // the reader refuses it.
        public static bool ReplaceSnapshotFile(string base64)
        {
            byte[] bytes;
            try
            {
                bytes = Convert.FromBase64String(base64);
            }
            catch (FormatException)
            {
                Debug.LogError("Online game: the received game state is not Base64");
                return false;
            }
            string path = GameSnapshot.PathOf(GameSnapshot.kFileName);
            string received = path + ".received";
            try
            {
                File.WriteAllBytes(received, bytes);
                TowerSnapshot[] towers = { new TowerSnapshot(), new TowerSnapshot() };
                string error = GameSnapshot.ReadFile(received, new SnapshotRecord(), towers);
                if (error != null)
                {
                    Debug.LogError("Online game: " + error);
                    File.Delete(received);
                    return false;
                }
                if (File.Exists(path))
                    File.Replace(received, path, null);
                else
                    File.Move(received, path);
                return true;
            }
            catch (Exception e)
            {
                Debug.LogError("Online game: the received game state cannot be stored: " + e.Message);
                try
                {
                    File.Delete(received);
                }
                catch (Exception)
                {
                }
                return false;
            }
        }

        // Requests 12, 13 and 14: a game chosen on the screen.
        // The signature covers the action's path and the game, so that no
        // action stands in for another or for another game.
        private OnlineRequest GameActionForm(string path, int gameId)
        {
            string account = AccountName(), device = DeviceHash(), game = Invariant(gameId);
            return new OnlineRequest(path)
                .Password(AccountPassword())
                .Field(WireFormat.FieldAccountName, account)
                .Field(WireFormat.FieldHardwareId, hardwareId())
                .Field(WireFormat.FieldDeviceHash, device)
                .Field(WireFormat.FieldPlayerId, Invariant(gameList.playerId))
                .Field(WireFormat.FieldGameId, game)
                .Signature(account, device, path, game);
        }

        // A game action's coroutine: on success the action's own step;
        // else the error code is set (5 for a transport failure).
        // gameActionDone is clear while it runs and set once it ends.
        private IEnumerator RunGameAction(string name, string path, int gameId, Action succeeded, bool marksDone)
        {
            return Runner.Run(name, () => {
                if (marksDone)
                    gameActionDone = false;
                return GameActionForm(path, gameId);
            }, outcome => {
                if (outcome.TransportFailed)
                    errorCode = 5;
                else if (!outcome.Succeeded)
                    Fail(outcome.code);
                else
                    succeeded();
            }, () => {
                if (marksDone)
                    gameActionDone = true;
            });
        }

        // Request 12: acknowledges a game's news.
        public IEnumerator AsyncRequest12(int gameId)
        {
            return RunGameAction("AsyncRequest12", WireFormat.PathAcknowledgeGame, gameId, () => {
                OnlineGameRecord record = FindInList(0, gameId);
                if (record != null)
                    record.newActivity = false;
            }, true);
        }

        // Request 13: removes a game from the player's list and tells the
        // opponent which game went.
        public IEnumerator AsyncRequest13(int gameId)
        {
            return RunGameAction("AsyncRequest13", WireFormat.PathRemoveGame, gameId, () => {
                OnlineGameRecord record = FindInList(0, gameId);
                if (record != null)
                {
                    int opponent = record.player1Id == gameList.playerId ? record.player2Id : record.player1Id;
                    SendPushToPlayer(opponent, OwnDisplayName() + kRemovedText, WireFormat.PushClassNotice,
                                     WireFormat.CustomRemoved + Invariant(gameId));
                }
                gameList.RemoveGame(0, gameId);
            }, true);
        }

        // Request 14: ends a game early; the game goes to the finished list
        // once the server agreed.
        public IEnumerator AsyncRequest14(int gameId)
        {
            return RunGameAction("AsyncRequest14", WireFormat.PathEndGame, gameId, () => {
                int opponent = FindOpponentId(gameId);
                gameList.MoveGame(2, IsGameInList(0, gameId) ? 0 : 1, gameId, 0);
                ResetToIdle();
                if (opponent != -1)
                    SendPushToPlayer(opponent, OwnDisplayName() + kEndedEarlyText, WireFormat.PushClassNotice,
                                     WireFormat.CustomEndedEarly + Invariant(gameId));
            }, false);
        }

        private OnlineGameRecord FindInList(int list, int gameId)
        {
            OnlineGameRecord[] games = Games(list);
            for (int i = 0; i < gameList.gameCounts[list] && i < games.Length; ++i)
                if (games[i] != null && games[i].gameId == gameId)
                    return games[i];
            return null;
        }
    }
}
