using System;
using System.Collections;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // The moves of the current online game and the actions on a listed
    // one: creating the game, submitting a turn with the game snapshot
    // file, confirming an ended game, loading a game and its state into the
    // snapshot file, and acknowledging, removing or ending a game early.
    // The opponent is told of each by a push.
    public sealed class GameMoves
    {
        public const string kNewGameText = " has started a game with you";
        public const string kEndedTextStart = "Your game has ended against ";
        public const string kEndedTextEnd = ".";
        public const string kTurnTextStart = "Your turn vs ";
        public const string kTurnTextEnd = "!";
        public const string kLoadListenerMessage = "OnGameOpened";
        public const string kRemovedText = " has removed your game";
        public const string kEndedEarlyText = " has ended your game early";

        private readonly AsyncPlayClient m_Client;

        public GameMoves(AsyncPlayClient client)
        {
            m_Client = client;
        }

        private OnlineGameList Games
        {
            get { return m_Client.gameList; }
        }

        // Request 1: creates the current game on the server.
        public IEnumerator CreateGame()
        {
            return m_Client.Runner.Run("AsyncRequest01", PrepareNewGame, TakeCreatedGame);
        }

        private OnlineRequest PrepareNewGame()
        {
            OnlineGameList g = Games;
            string own = AsyncPlayClient.Invariant(g.playerId);
            string opponent = AsyncPlayClient.Invariant(g.currentOpponentId);
            OnlineRequest request = new OnlineRequest(WireFormat.PathCreateGame)
                                        .StatusIsFirstToken()
                                        .Field(WireFormat.FieldOpponentId, opponent)
                                        .Field(WireFormat.FieldPlayerId, own)
                                        // The account and device prove that the creator is the player.
                                        .Field(WireFormat.FieldAccountName, AsyncPlayClient.AccountName())
                                        .Field(WireFormat.FieldDeviceHash, AsyncPlayClient.DeviceHash())
                                        .Field(WireFormat.FieldGameCounter, AsyncPlayClient.Invariant(g.gameCounter))
                                        .Field(WireFormat.FieldResultCount, AsyncPlayClient.Invariant(18))
                                        .Field(WireFormat.FieldResultValue, AsyncPlayClient.Invariant(ResultValueA()))
                                        .Field(WireFormat.FieldGameText, g.gameText ?? "");
            if (g.gameEnded)
                request.Field(WireFormat.FieldEndOpponentId, opponent)
                    .Field(WireFormat.FieldEndFlag, AsyncPlayClient.Invariant(1));
            request.Field(WireFormat.FieldFreshFlag, AsyncPlayClient.Invariant(g.gameFresh ? 1 : 0));
            if (!g.gameFresh)
            {
                byte[] state = ReadSnapshotFile();
                if (state == null)
                {
                    m_Client.errorCode = 4;
                    m_Client.SetState(ClientState.CreateFailed);
                    return null;
                }
                request.Field(WireFormat.FieldStateData, Convert.ToBase64String(state));
            }
            return request.Signature(own, opponent);
        }

        private void TakeCreatedGame(RequestOutcome outcome)
        {
            OnlineGameList g = Games;
            if (!outcome.Succeeded)
            {
                m_Client.errorCode = outcome.code;
                m_Client.SetState(ClientState.CreateFailed);
                return;
            }
            g.currentGameId = -1;
            foreach (string token in outcome.reply.tokens)
            {
                if (token.Contains(WireFormat.MarkerIgnored))
                    continue;
                if (token.Contains(WireFormat.MarkerNewGameId))
                    g.currentGameId = AsyncPlayClient.ParseInt(token.Replace(WireFormat.MarkerNewGameId, "")) ?? -1;
            }
            // A created game without its identifier cannot be played or
            // listed: the reply is invalid.
            if (g.currentGameId < 0)
            {
                m_Client.errorCode = 5;
                m_Client.SetState(ClientState.CreateFailed);
                return;
            }
            int endPlayer = g.gameEnded ? g.currentOpponentId : 0;
            g.AddGame(g.gameFresh ? 0 : 1, g.currentGameId, g.currentOpponentId, g.currentOpponentName,
                      g.currentOpponentDisplayName, g.furtherText, g.gameEnded, 18, endPlayer, false);
            if (!g.gameFresh && !g.gameEnded)
                m_Client.SendPushToPlayer(g.currentOpponentId, AsyncPlayClient.OwnDisplayName() + kNewGameText,
                                          WireFormat.PushClassNotice,
                                          WireFormat.CustomNewGame + AsyncPlayClient.Invariant(g.currentGameId));
            else if (g.gameEnded)
                SendEndedPush();
            if (g.gameFresh)
                m_Client.Notify(OpponentFinder.kOpponentListenerMessage, m_Client.requestFound);
        }

        private void SendEndedPush()
        {
            m_Client.SendPushToPlayer(Games.currentOpponentId,
                                      kEndedTextStart + AsyncPlayClient.OwnDisplayName() + kEndedTextEnd,
                                      WireFormat.PushClassMove,
                                      WireFormat.CustomEnded + AsyncPlayClient.Invariant(Games.currentGameId));
        }

        // Request 2: submits the turn of the current game.
        public IEnumerator SubmitTurn()
        {
            int resultCount = 0;
            return m_Client.Runner.Run("AsyncRequest02", () => {
                OnlineGameList g = Games;
                byte[] state = ReadSnapshotFile();
                g.turnSent = false;
                if (state == null)
                {
                    m_Client.errorCode = 4;
                    m_Client.SetState(ClientState.SubmitFailed);
                    return null;
                }
                string account = AsyncPlayClient.AccountName(), device = AsyncPlayClient.DeviceHash();
                string game = AsyncPlayClient.Invariant(g.currentGameId);
                string counter = AsyncPlayClient.Invariant(g.gameCounter);
                resultCount = m_Client.HasController() ? m_Client.appController.resultCountA : 0;
                OnlineRequest request = new OnlineRequest(WireFormat.PathSubmitTurn)
                                            .StatusIsFirstToken()
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldGameId, game)
                                            .Field(WireFormat.FieldPlayerId, AsyncPlayClient.Invariant(g.playerId))
                                            .Field(WireFormat.FieldGameCounter, counter)
                                            .Field(WireFormat.FieldResultCount, AsyncPlayClient.Invariant(resultCount))
                                            .Field(WireFormat.FieldResultValue,
                                                   AsyncPlayClient.Invariant(ResultValueA()))
                                            .Field(WireFormat.FieldStateData, Convert.ToBase64String(state))
                                            .Signature(account, device, game, counter)
                                            .Field(WireFormat.FieldGameText, g.gameText ?? "");
                if (g.gameEnded)
                    request.Field(WireFormat.FieldEndOpponentId, AsyncPlayClient.Invariant(g.currentOpponentId))
                        .Field(WireFormat.FieldEndFlag, AsyncPlayClient.Invariant(1));
                return request;
            }, outcome => TakeSubmittedTurn(outcome, resultCount));
        }

        // Refusal 10: the server has this turn already.
        private void TakeSubmittedTurn(RequestOutcome outcome, int resultCount)
        {
            OnlineGameList g = Games;
            if (outcome.Succeeded)
            {
                MoveSubmittedGame(resultCount);
                if (g.gameEnded)
                    SendEndedPush();
                else
                    m_Client.SendPushToPlayer(g.currentOpponentId,
                                              kTurnTextStart + AsyncPlayClient.OwnDisplayName() + kTurnTextEnd,
                                              WireFormat.PushClassMove,
                                              WireFormat.CustomTurn + AsyncPlayClient.Invariant(g.currentGameId));
                g.turnSent = true;
            }
            else if (outcome.HasStatus && outcome.code == 10)
            {
                MoveSubmittedGame(resultCount);
                g.turnSent = true;
            }
            else
            {
                m_Client.errorCode = outcome.code;
                m_Client.SetState(ClientState.SubmitFailed);
            }
        }

        // The submitted game leaves list 0 once the server has its turn: to
        // list 1, or to list 2 when the turn ended it.
        private void MoveSubmittedGame(int resultCount)
        {
            OnlineGameList g = Games;
            g.MoveGame(g.gameEnded ? 2 : 1, 0, g.currentGameId, resultCount);
        }

        // Request 10: confirms the current game's end.
        public IEnumerator ConfirmEnd()
        {
            int game = -1;
            return m_Client.Runner.Run("AsyncRequest10", () => {
                OnlineGameList g = Games;
                string own = AsyncPlayClient.Invariant(g.playerId), account = AsyncPlayClient.AccountName();
                string device = AsyncPlayClient.DeviceHash();
                OnlineRequest request = new OnlineRequest(WireFormat.PathConfirmGame)
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Field(WireFormat.FieldGameId, AsyncPlayClient.Invariant(g.currentGameId))
                                            .Signature(own, account, device);
                game = g.currentGameId;
                g.turnSent = false;
                return request;
            }, outcome => TakeConfirmedGame(outcome, game));
        }

        private void TakeConfirmedGame(RequestOutcome outcome, int game)
        {
            if (outcome.TransportFailed)
            {
                m_Client.errorCode = 5;
                return;
            }
            if (!outcome.Succeeded)
            {
                m_Client.Fail(outcome.code);
                return;
            }
            Games.MoveGame(2, 0, game, 0);
            m_Client.RemoveAnnounced(game);
            Games.turnSent = true;
        }

        private float ResultValueA()
        {
            return m_Client.HasController() ? m_Client.appController.resultValueA : 0f;
        }

        // The saved game-state file, or null when it cannot be read.
        public byte[] ReadSnapshotFile()
        {
            try
            {
                return File.ReadAllBytes(GameSnapshot.PathOf(GameSnapshot.kFileName));
            }
            catch (Exception)
            {
                return null;
            }
        }

        // Request 9: loads a game and its state file.
        public IEnumerator LoadGame(int gameId, bool fresh)
        {
            return m_Client.Runner.Run("AsyncRequest09", () => {
                string own = AsyncPlayClient.Invariant(Games.playerId), game = AsyncPlayClient.Invariant(gameId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathLoadGame)
                                            .StatusIsFirstToken()
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Field(WireFormat.FieldGameId, game)
                                            // The account and device prove that the game is loaded by
                                            // one of its players.
                                            .Field(WireFormat.FieldAccountName, AsyncPlayClient.AccountName())
                                            .Field(WireFormat.FieldDeviceHash, AsyncPlayClient.DeviceHash())
                                            .Signature(own, game);
                Games.Reset();
                return request;
            }, outcome => {
                TakeLoadAnswer(outcome, gameId, fresh);
                m_Client.Notify(kLoadListenerMessage, null);
            });
        }

        private void TakeLoadAnswer(RequestOutcome outcome, int gameId, bool fresh)
        {
            if (outcome.TransportFailed)
            {
                Debug.LogError("Online game: game " + AsyncPlayClient.Invariant(gameId) + " cannot be loaded: " +
                               (outcome.reply.text ?? "no reply"));
                m_Client.errorCode = 5;
            }
            else if (!outcome.Succeeded)
                m_Client.Fail(outcome.code);
            else
                TakeLoadedGame(outcome.reply, gameId, fresh);
        }

        private static readonly string[] s_LoadMarkers = {
            WireFormat.MarkerOpponentId, WireFormat.MarkerEnded, WireFormat.MarkerSecondFlag,
            WireFormat.MarkerCounter,    WireFormat.MarkerFloatD, WireFormat.MarkerGameInt,
            WireFormat.MarkerState,      WireFormat.MarkerFloatA, WireFormat.MarkerFloatB,
            WireFormat.MarkerFloatC,     WireFormat.MarkerGameText,
        };

        private void TakeLoadedGame(AsyncPlayClient.Reply reply, int gameId, bool fresh)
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
                int? number = marker == 6 || marker == 10 ? 0 : AsyncPlayClient.ParseInt(value);
                float? real = AsyncPlayClient.ParseFloat(value);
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
                m_Client.Fail(5);
                return;
            }
            if (opponent <= -1)
            {
                m_Client.Fail(4);
                return;
            }
            // The received state replaces the state file only once it has
            // passed the snapshot reader; an empty state (a game without a
            // move yet) leaves the file as it is.
            if (!string.IsNullOrEmpty(state) && !ReplaceSnapshotFile(state))
            {
                m_Client.Fail(5);
                return;
            }
            OnlineGameList g = Games;
            g.gameLoaded = true;
            g.currentGameId = gameId;
            g.gameFresh = fresh;
            g.currentOpponentId = opponent;
            g.previousOpponentName = g.currentOpponentName;
            g.currentOpponentName = m_Client.FindOpponentName(gameId);
            g.previousOpponentDisplayName = g.currentOpponentDisplayName;
            g.currentOpponentDisplayName = m_Client.FindOpponentDisplayName(gameId);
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
            m_Client.receivedMessage = text;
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
            string account = AsyncPlayClient.AccountName(), device = AsyncPlayClient.DeviceHash();
            string game = AsyncPlayClient.Invariant(gameId);
            return new OnlineRequest(path)
                .Password(AsyncPlayClient.AccountPassword())
                .Field(WireFormat.FieldAccountName, account)
                .Field(WireFormat.FieldHardwareId, AsyncPlayClient.hardwareId())
                .Field(WireFormat.FieldDeviceHash, device)
                .Field(WireFormat.FieldPlayerId, AsyncPlayClient.Invariant(Games.playerId))
                .Field(WireFormat.FieldGameId, game)
                .Signature(account, device, path, game);
        }

        // A game action's coroutine: on success the action's own step;
        // else the error code is set (5 for a transport failure).
        // m_Client.gameActionDone is clear while it runs and set once it ends.
        private IEnumerator RunGameAction(string name, string path, int gameId, Action succeeded, bool marksDone)
        {
            return m_Client.Runner.Run(name, () => {
                if (marksDone)
                    m_Client.gameActionDone = false;
                return GameActionForm(path, gameId);
            }, outcome => {
                if (outcome.TransportFailed)
                    m_Client.errorCode = 5;
                else if (!outcome.Succeeded)
                    m_Client.Fail(outcome.code);
                else
                    succeeded();
            }, () => {
                if (marksDone)
                    m_Client.gameActionDone = true;
            });
        }

        // Request 12: acknowledges a game's news.
        public IEnumerator Acknowledge(int gameId)
        {
            return RunGameAction("AsyncRequest12", WireFormat.PathAcknowledgeGame, gameId, () => {
                OnlineGameRecord record = m_Client.FindInList(0, gameId);
                if (record != null)
                    record.newActivity = false;
            }, true);
        }

        // Request 13: removes a game from the player's list and tells the
        // opponent which game went.
        public IEnumerator Remove(int gameId)
        {
            return RunGameAction("AsyncRequest13", WireFormat.PathRemoveGame, gameId, () => {
                OnlineGameRecord record = m_Client.FindInList(0, gameId);
                if (record != null)
                {
                    int opponent = record.player1Id == Games.playerId ? record.player2Id : record.player1Id;
                    m_Client.SendPushToPlayer(opponent, AsyncPlayClient.OwnDisplayName() + kRemovedText,
                                              WireFormat.PushClassNotice,
                                              WireFormat.CustomRemoved + AsyncPlayClient.Invariant(gameId));
                }
                Games.RemoveGame(0, gameId);
            }, true);
        }

        // Request 14: ends a game early; the game goes to the finished list
        // once the server agreed.
        public IEnumerator EndEarly(int gameId)
        {
            return RunGameAction("AsyncRequest14", WireFormat.PathEndGame, gameId, () => {
                int opponent = m_Client.FindOpponentId(gameId);
                Games.MoveGame(2, m_Client.IsGameInList(0, gameId) ? 0 : 1, gameId, 0);
                m_Client.ResetToIdle();
                if (opponent != -1)
                    m_Client.SendPushToPlayer(opponent, AsyncPlayClient.OwnDisplayName() + kEndedEarlyText,
                                              WireFormat.PushClassNotice,
                                              WireFormat.CustomEndedEarly + AsyncPlayClient.Invariant(gameId));
            }, false);
        }
    }
}
