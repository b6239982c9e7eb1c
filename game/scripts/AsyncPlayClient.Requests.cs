using System;
using System.Collections;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // The request coroutines that the client's driver starts.
    public partial class AsyncPlayClient
    {
        public const string kOpponentListenerMessage = "OnRandomMatchResult";
        public const string kDetailsListenerMessage = "OnNewGameResult";
        public const string kDeviceListenerMessage = "OnOnlineDeviceOpponentFound";
        public const string kNewGameText = " has started a game with you";
        public const string kEndedTextStart = "Your game has ended against ";
        public const string kEndedTextEnd = ".";
        public const string kTurnTextStart = "Your turn vs ";
        public const string kTurnTextEnd = "!";

        private static string DeviceHash()
        {
            return ComputeHash(hardwareId());
        }

        private void Tell(string method, bool value)
        {
            TellListener(method, value);
        }

        // Tells the screen that listens for the client's results, by method
        // name; a null value sends none.
        protected virtual void TellListener(string method, object value)
        {
            if (listener == null)
                return;
            if (value == null)
                listener.SendMessage(method);
            else
                listener.SendMessage(method, value);
        }

        // Request 4: links the device's social-network and game-centre
        // identities to the account; the reply is not read.
        public IEnumerator AsyncRequest04()
        {
            return Runner.Run("AsyncRequest04", () => {
                string device = DeviceHash();
                string password = AccountPassword();
                string account = AccountName();
                string own = Invariant(gameList.playerId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathLinkIdentity)
                                            .Password(password)
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldHardwareId, hardwareId())
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Signature(own, account, device);
                string social = socialIdentity(), gameCentre = gameCentreIdentity();
                if (social != null)
                    request.Field(WireFormat.FieldSocialNetworkId, social);
                if (gameCentre != null)
                    request.Field(WireFormat.FieldGcPlayerId, gameCentre);
                return social == null && gameCentre == null ? null : request;
            });
        }

        // Request 3: signs in, or registers the account when the server does
        // not know its name.
        public IEnumerator AsyncRequest03(string accountName, string password, string hardwareId)
        {
            return Runner.Run("AsyncRequest03", () => {
                gameList.signedIn = false;
                if (string.IsNullOrEmpty(accountName))
                {
                    errorCode = 4;
                    return null;
                }
                string device = ComputeHash(hardwareId);
                OnlineRequest request = new OnlineRequest(WireFormat.PathSignIn)
                                            .Field(WireFormat.FieldAppName, settings("app_name") ?? "")
                                            .Password(password)
                                            .Field(WireFormat.FieldAccountName, accountName)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Signature(accountName, device);
                errorCode = 0;
                gameList.playerId = -1;
                return request;
            }, TakeSignIn);
        }

        private void TakeSignIn(RequestOutcome outcome)
        {
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    Cancel();
                    return;
                case RequestAnswer.Invalid:
                case RequestAnswer.Refused:
                    Fail(outcome.code);
                    return;
                case RequestAnswer.Unexpected:
                    return;
            }
            int? id = outcome.reply.Int(1);
            int? flag = outcome.reply.Int(2);
            if (id == null || flag == null)
            {
                Fail(5);
                return;
            }
            gameList.playerId = id.Value;
            gameList.serverFlag = flag > 0;
            if (id > -1)
            {
                gameList.signedIn = true;
                errorCode = 0;
            }
        }

        // Request 1: creates the current game on the server.
        public IEnumerator AsyncRequest01()
        {
            return Runner.Run("AsyncRequest01", PrepareNewGame, TakeCreatedGame);
        }

        private OnlineRequest PrepareNewGame()
        {
            OnlineGameList g = gameList;
            string own = Invariant(g.playerId), opponent = Invariant(g.currentOpponentId);
            OnlineRequest request = new OnlineRequest(WireFormat.PathCreateGame)
                                        .StatusIsFirstToken()
                                        .Field(WireFormat.FieldOpponentId, opponent)
                                        .Field(WireFormat.FieldPlayerId, own)
                                        // The account and device prove that the creator is the player.
                                        .Field(WireFormat.FieldAccountName, AccountName())
                                        .Field(WireFormat.FieldDeviceHash, DeviceHash())
                                        .Field(WireFormat.FieldGameCounter, Invariant(g.gameCounter))
                                        .Field(WireFormat.FieldResultCount, Invariant(18))
                                        .Field(WireFormat.FieldResultValue, Invariant(ResultValueA()))
                                        .Field(WireFormat.FieldGameText, g.gameText ?? "");
            if (g.gameEnded)
                request.Field(WireFormat.FieldEndOpponentId, opponent).Field(WireFormat.FieldEndFlag, Invariant(1));
            request.Field(WireFormat.FieldFreshFlag, Invariant(g.gameFresh ? 1 : 0));
            if (!g.gameFresh)
            {
                byte[] state = ReadSnapshotFile();
                if (state == null)
                {
                    errorCode = 4;
                    SetState(11);
                    return null;
                }
                request.Field(WireFormat.FieldStateData, Convert.ToBase64String(state));
            }
            return request.Signature(own, opponent);
        }

        private void TakeCreatedGame(RequestOutcome outcome)
        {
            OnlineGameList g = gameList;
            if (!outcome.Succeeded)
            {
                errorCode = outcome.code;
                SetState(11);
                return;
            }
            g.currentGameId = -1;
            foreach (string token in outcome.reply.tokens)
            {
                if (token.Contains(WireFormat.MarkerIgnored))
                    continue;
                if (token.Contains(WireFormat.MarkerNewGameId))
                    g.currentGameId = ParseInt(token.Replace(WireFormat.MarkerNewGameId, "")) ?? -1;
            }
            // A created game without its identifier cannot be played or
            // listed: the reply is invalid.
            if (g.currentGameId < 0)
            {
                errorCode = 5;
                SetState(11);
                return;
            }
            int endPlayer = g.gameEnded ? g.currentOpponentId : 0;
            g.AddGame(g.gameFresh ? 0 : 1, g.currentGameId, g.currentOpponentId, g.currentOpponentName,
                      g.currentOpponentDisplayName, g.furtherText, g.gameEnded, 18, endPlayer, false);
            if (!g.gameFresh && !g.gameEnded)
                SendPushToPlayer(g.currentOpponentId, OwnDisplayName() + kNewGameText, WireFormat.PushClassNotice,
                                 WireFormat.CustomNewGame + Invariant(g.currentGameId));
            else if (g.gameEnded)
                SendEndedPush();
            if (g.gameFresh)
                Tell(kOpponentListenerMessage, requestFound);
        }

        private void SendEndedPush()
        {
            SendPushToPlayer(gameList.currentOpponentId, kEndedTextStart + OwnDisplayName() + kEndedTextEnd,
                             WireFormat.PushClassMove, WireFormat.CustomEnded + Invariant(gameList.currentGameId));
        }

        // Request 2: submits the turn of the current game.
        public IEnumerator AsyncRequest02()
        {
            int resultCount = 0;
            return Runner.Run("AsyncRequest02", () => {
                OnlineGameList g = gameList;
                byte[] state = ReadSnapshotFile();
                g.turnSent = false;
                if (state == null)
                {
                    errorCode = 4;
                    SetState(15);
                    return null;
                }
                string account = AccountName(), device = DeviceHash();
                string game = Invariant(g.currentGameId), counter = Invariant(g.gameCounter);
                resultCount = HasController() ? appController.resultCountA : 0;
                OnlineRequest request = new OnlineRequest(WireFormat.PathSubmitTurn)
                                            .StatusIsFirstToken()
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldGameId, game)
                                            .Field(WireFormat.FieldPlayerId, Invariant(g.playerId))
                                            .Field(WireFormat.FieldGameCounter, counter)
                                            .Field(WireFormat.FieldResultCount, Invariant(resultCount))
                                            .Field(WireFormat.FieldResultValue, Invariant(ResultValueA()))
                                            .Field(WireFormat.FieldStateData, Convert.ToBase64String(state))
                                            .Signature(account, device, game, counter)
                                            .Field(WireFormat.FieldGameText, g.gameText ?? "");
                if (g.gameEnded)
                    request.Field(WireFormat.FieldEndOpponentId, Invariant(g.currentOpponentId))
                        .Field(WireFormat.FieldEndFlag, Invariant(1));
                return request;
            }, outcome => TakeSubmittedTurn(outcome, resultCount));
        }

        // Refusal 10: the server has this turn already.
        private void TakeSubmittedTurn(RequestOutcome outcome, int resultCount)
        {
            OnlineGameList g = gameList;
            if (outcome.Succeeded)
            {
                MoveSubmittedGame(resultCount);
                if (g.gameEnded)
                    SendEndedPush();
                else
                    SendPushToPlayer(g.currentOpponentId, kTurnTextStart + OwnDisplayName() + kTurnTextEnd,
                                     WireFormat.PushClassMove, WireFormat.CustomTurn + Invariant(g.currentGameId));
                g.turnSent = true;
            }
            else if (outcome.HasStatus && outcome.code == 10)
            {
                MoveSubmittedGame(resultCount);
                g.turnSent = true;
            }
            else
            {
                errorCode = outcome.code;
                SetState(15);
            }
        }

        // The submitted game leaves list 0 once the server has its turn: to
        // list 1, or to list 2 when the turn ended it.
        private void MoveSubmittedGame(int resultCount)
        {
            OnlineGameList g = gameList;
            g.MoveGame(g.gameEnded ? 2 : 1, 0, g.currentGameId, resultCount);
        }

        // Request 10: confirms the current game's end.
        public IEnumerator AsyncRequest10()
        {
            int game = -1;
            return Runner.Run("AsyncRequest10", () => {
                OnlineGameList g = gameList;
                string own = Invariant(g.playerId), account = AccountName(), device = DeviceHash();
                OnlineRequest request = new OnlineRequest(WireFormat.PathConfirmGame)
                                            .Field(WireFormat.FieldAccountName, account)
                                            .Field(WireFormat.FieldDeviceHash, device)
                                            .Field(WireFormat.FieldPlayerId, own)
                                            .Field(WireFormat.FieldGameId, Invariant(g.currentGameId))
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
                errorCode = 5;
                return;
            }
            if (!outcome.Succeeded)
            {
                Fail(outcome.code);
                return;
            }
            gameList.MoveGame(2, 0, game, 0);
            RemoveAnnounced(game);
            gameList.turnSent = true;
        }

        // Request 7: a matched opponent for the account.
        public IEnumerator AsyncRequest07()
        {
            return Runner.Run("AsyncRequest07", () => {
                requestFound = false;
                requestFailed = false;
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                return new OnlineRequest(WireFormat.PathMatchAccount)
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Signature(own, account, device);
            }, TakeAccountMatch);
        }

        private void TakeAccountMatch(RequestOutcome outcome)
        {
            Reply reply = outcome.reply;
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    errorCode = 5;
                    break;
                case RequestAnswer.Invalid:
                    Fail(5);
                    break;
                case RequestAnswer.Succeeded:
                    int? count = reply.Int(2);
                    int? id = reply.Int(1);
                    string name = reply.Line(3);
                    if (count == null || id == null || name == null)
                        Fail(5);
                    else
                    {
                        TakeOpponentName(name);
                        if (count < maxGamesPerList)
                        {
                            gameList.currentOpponentId = id.Value;
                            requestFound = true;
                        }
                        else
                        {
                            errorCode = 9;
                            requestFailed = true;
                        }
                        gameList.serverFlag = false;
                    }
                    break;
                default:
                    errorCode = outcome.code;
                    gameList.serverFlag = true;
                    requestFound = false;
                    requestFailed = true;
                    break;
            }
            gameList.gameFresh = true;
            if (requestFound)
            {
                gameList.opponentChosen = true;
                SetState(9);
            }
            else
            {
                requestFailed = true;
                SetState(16);
                Tell(kOpponentListenerMessage, requestFound);
            }
        }

        private void TakeOpponentName(string name)
        {
            gameList.previousOpponentName = gameList.currentOpponentName;
            gameList.previousOpponentDisplayName = gameList.currentOpponentDisplayName;
            gameList.currentOpponentName = name;
            gameList.currentOpponentDisplayName = StripAccountTag(name);
        }

        // Request 11: the chosen opponent's details.
        public IEnumerator AsyncRequest11()
        {
            return Runner.Run("AsyncRequest11", () => {
                requestFound = false;
                requestFailed = false;
                searching = true;
                // An error left from an earlier operation must not turn this
                // request's success into a failure.
                errorCode = 0;
                string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
                return new OnlineRequest(WireFormat.PathOpponentDetails)
                    .Field(WireFormat.FieldAccountName, account)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Field(WireFormat.FieldPlayerId, own)
                    .Field(WireFormat.FieldTargetPlayerId, Invariant(gameList.currentOpponentId))
                    .Signature(own, account, device);
            }, TakeOpponentDetails);
        }

        private void TakeOpponentDetails(RequestOutcome outcome)
        {
            if (!outcome.Succeeded)
            {
                Fail(outcome.code);
                requestFailed = true;
            }
            else
            {
                string name = outcome.reply.Line(1);
                int? count = outcome.reply.Int(2);
                if (name == null || count == null)
                {
                    Fail(5);
                    requestFailed = true;
                }
                else
                {
                    TakeOpponentName(name);
                    if (count < maxGamesPerList)
                        requestFound = true;
                    else
                    {
                        requestFailed = true;
                        errorCode = 9;
                    }
                }
            }
            searching = false;
            if (requestFound && errorCode == 0)
            {
                gameList.opponentChosen = true;
                SetState(8);
            }
            else
                SetState(0);
            Tell(kDetailsListenerMessage, requestFound);
        }

        // Request 15: a matched opponent for the device alone.
        public IEnumerator AsyncRequest15()
        {
            return Runner.Run("AsyncRequest15", () => {
                requestFound = false;
                requestFailed = false;
                string device = DeviceHash();
                return new OnlineRequest(WireFormat.PathMatchDevice)
                    .Field(WireFormat.FieldDeviceHash, device)
                    .Signature(device);
            }, TakeDeviceMatch);
        }

        private void TakeDeviceMatch(RequestOutcome outcome)
        {
            Reply reply = outcome.reply;
            switch (outcome.answer)
            {
                case RequestAnswer.TransportFailed:
                    errorCode = 5;
                    requestFailed = true;
                    break;
                case RequestAnswer.Invalid:
                    Fail(5);
                    requestFailed = true;
                    break;
                case RequestAnswer.Succeeded:
                    if (reply.Int(1) == null || reply.Line(2) == null)
                    {
                        Fail(5);
                        requestFailed = true;
                        break;
                    }
                    gameList.currentOpponentName = reply.Line(2);
                    gameList.currentOpponentDisplayName = StripAccountTag(reply.Line(2));
                    gameList.currentOpponentId = reply.Int(1).Value;
                    requestFound = true;
                    break;
                default:
                    errorCode = outcome.code;
                    requestFailed = true;
                    break;
            }
            SetState(0);
            Tell(kDeviceListenerMessage, requestFound);
        }

        private float ResultValueA()
        {
            return HasController() ? appController.resultValueA : 0f;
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
    }
}
