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

        // The reply's status, or null once the reply has failed the request:
        // code 5 for a reply without one, the server's code (else 5) for
        // status 0.
        private int? ReplyStatus(Reply reply)
        {
            int? status = reply.Valid ? reply.Int(0) : null;
            if (status == null)
            {
                Fail(5);
                return null;
            }
            if (status == 0)
            {
                Fail(reply.Int(1) ?? 5);
                return null;
            }
            return status;
        }

        // Only status 1 is a success: anything else fails the request with
        // the server's code (5 without one).
        private bool Succeeded(Reply reply)
        {
            int? status = ReplyStatus(reply);
            if (status == null)
                return false;
            if (status != 1)
            {
                Fail(reply.Int(1) ?? 5);
                return false;
            }
            return true;
        }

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
            string device = DeviceHash();
            string password = AccountPassword();
            string account = AccountName();
            string own = Invariant(gameList.playerId);
            RequestForm form = NewForm();
            if (!string.IsNullOrEmpty(password))
                form.AddField(WireFormat.FieldPasswordHash, PasswordHash(password));
            form.AddField(WireFormat.FieldAccountName, account);
            form.AddField(WireFormat.FieldHardwareId, hardwareId());
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldPlayerId, own);
            form.AddField(WireFormat.FieldSignature, Sign(own, account, device));
            string social = socialIdentity(), gameCentre = gameCentreIdentity();
            bool identity = false;
            if (social != null)
            {
                form.AddField(WireFormat.FieldSocialNetworkId, social);
                identity = true;
            }
            if (gameCentre != null)
            {
                form.AddField(WireFormat.FieldGcPlayerId, gameCentre);
                identity = true;
            }
            if (!identity)
                yield break;
            WWW request = Send(WireFormat.PathLinkIdentity, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
        }

        // Request 3: signs in, or registers the account when the server does
        // not know its name.
        public IEnumerator AsyncRequest03(string accountName, string password, string hardwareId)
        {
            gameList.signedIn = false;
            if (string.IsNullOrEmpty(accountName))
            {
                errorCode = 4;
                yield break;
            }
            string device = ComputeHash(hardwareId);
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldAppName, settings("app_name") ?? "");
            if (!string.IsNullOrEmpty(password))
                form.AddField(WireFormat.FieldPasswordHash, PasswordHash(password));
            form.AddField(WireFormat.FieldAccountName, accountName);
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldSignature, Sign(accountName, device));
            errorCode = 0;
            gameList.playerId = -1;
            WWW request = Send(WireFormat.PathSignIn, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            if (reply.networkFailure)
            {
                Cancel();
                yield break;
            }
            int? status = ReplyStatus(reply);
            if (status == null)
                yield break;
            if (status != 1)
                yield break;
            int? id = reply.Int(1);
            int? flag = reply.Int(2);
            if (id == null || flag == null)
            {
                Fail(5);
                yield break;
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
            OnlineGameList g = gameList;
            string own = Invariant(g.playerId), opponent = Invariant(g.currentOpponentId);
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldOpponentId, opponent);
            form.AddField(WireFormat.FieldPlayerId, own);
            // The account and device prove that the creator is the player.
            form.AddField(WireFormat.FieldAccountName, AccountName());
            form.AddField(WireFormat.FieldDeviceHash, DeviceHash());
            form.AddField(WireFormat.FieldGameCounter, Invariant(g.gameCounter));
            form.AddField(WireFormat.FieldResultCount, Invariant(18));
            form.AddField(WireFormat.FieldResultValue, Invariant(ResultValueA()));
            form.AddField(WireFormat.FieldGameText, g.gameText ?? "");
            if (g.gameEnded)
            {
                form.AddField(WireFormat.FieldEndOpponentId, opponent);
                form.AddField(WireFormat.FieldEndFlag, Invariant(1));
            }
            form.AddField(WireFormat.FieldFreshFlag, Invariant(g.gameFresh ? 1 : 0));
            if (!g.gameFresh)
            {
                byte[] state = ReadSnapshotFile();
                if (state == null)
                {
                    errorCode = 4;
                    SetState(11);
                    yield break;
                }
                form.AddField(WireFormat.FieldStateData, Convert.ToBase64String(state));
            }
            form.AddField(WireFormat.FieldSignature, Sign(own, opponent));
            WWW request = Send(WireFormat.PathCreateGame, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            int? status = reply.Valid ? ParseInt(reply.tokens[0]) : null;
            if (status == null)
            {
                errorCode = 5;
                SetState(11);
                yield break;
            }
            if (status != 1)
            {
                errorCode = reply.Int(1) ?? 5;
                SetState(11);
                yield break;
            }
            g.currentGameId = -1;
            foreach (string token in reply.tokens)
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
                yield break;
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
            OnlineGameList g = gameList;
            byte[] state = ReadSnapshotFile();
            g.turnSent = false;
            if (state == null)
            {
                errorCode = 4;
                SetState(15);
                yield break;
            }
            string account = AccountName(), device = DeviceHash();
            string game = Invariant(g.currentGameId), counter = Invariant(g.gameCounter);
            int resultCount = HasController() ? appController.resultCountA : 0;
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldAccountName, account);
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldGameId, game);
            form.AddField(WireFormat.FieldPlayerId, Invariant(g.playerId));
            form.AddField(WireFormat.FieldGameCounter, counter);
            form.AddField(WireFormat.FieldResultCount, Invariant(resultCount));
            form.AddField(WireFormat.FieldResultValue, Invariant(ResultValueA()));
            form.AddField(WireFormat.FieldStateData, Convert.ToBase64String(state));
            form.AddField(WireFormat.FieldSignature, Sign(account, device, game, counter));
            form.AddField(WireFormat.FieldGameText, g.gameText ?? "");
            if (g.gameEnded)
            {
                form.AddField(WireFormat.FieldEndOpponentId, Invariant(g.currentOpponentId));
                form.AddField(WireFormat.FieldEndFlag, Invariant(1));
            }
            WWW request = Send(WireFormat.PathSubmitTurn, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            int? status = reply.Valid ? ParseInt(reply.tokens[0]) : null;
            if (status == null)
            {
                errorCode = 5;
                SetState(15);
                yield break;
            }
            if (status == 1)
            {
                MoveSubmittedGame(resultCount);
                if (g.gameEnded)
                    SendEndedPush();
                else
                    SendPushToPlayer(g.currentOpponentId, kTurnTextStart + OwnDisplayName() + kTurnTextEnd,
                                     WireFormat.PushClassMove, WireFormat.CustomTurn + Invariant(g.currentGameId));
                g.turnSent = true;
                yield break;
            }
            int code = reply.Int(1) ?? 5;
            if (code == 10)
            {
                MoveSubmittedGame(resultCount);
                g.turnSent = true;
            }
            else
            {
                errorCode = code;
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
            OnlineGameList g = gameList;
            string own = Invariant(g.playerId), account = AccountName(), device = DeviceHash();
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldAccountName, account);
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldPlayerId, own);
            form.AddField(WireFormat.FieldGameId, Invariant(g.currentGameId));
            form.AddField(WireFormat.FieldSignature, Sign(own, account, device));
            int game = g.currentGameId;
            g.turnSent = false;
            WWW request = Send(WireFormat.PathConfirmGame, form);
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
            if (!Succeeded(reply))
                yield break;
            g.MoveGame(2, 0, game, 0);
            RemoveAnnounced(game);
            g.turnSent = true;
        }

        // Request 7: a matched opponent for the account.
        public IEnumerator AsyncRequest07()
        {
            requestFound = false;
            requestFailed = false;
            string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldAccountName, account);
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldPlayerId, own);
            form.AddField(WireFormat.FieldSignature, Sign(own, account, device));
            WWW request = Send(WireFormat.PathMatchAccount, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            int? status = reply.Valid ? reply.Int(0) : null;
            if (reply.networkFailure)
                errorCode = 5;
            else if (status == null)
                Fail(5);
            else if (status == 1)
            {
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
            }
            else
            {
                errorCode = reply.Int(1) ?? 5;
                gameList.serverFlag = true;
                requestFound = false;
                requestFailed = true;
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
            requestFound = false;
            requestFailed = false;
            searching = true;
            // An error left from an earlier operation must not turn this
            // request's success into a failure.
            errorCode = 0;
            string own = Invariant(gameList.playerId), account = AccountName(), device = DeviceHash();
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldAccountName, account);
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldPlayerId, own);
            form.AddField(WireFormat.FieldTargetPlayerId, Invariant(gameList.currentOpponentId));
            form.AddField(WireFormat.FieldSignature, Sign(own, account, device));
            WWW request = Send(WireFormat.PathOpponentDetails, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            int? status = reply.Valid ? reply.Int(0) : null;
            if (status == null)
            {
                Fail(5);
                requestFailed = true;
            }
            else if (status == 1)
            {
                string name = reply.Line(1);
                int? count = reply.Int(2);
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
            else
            {
                Fail(reply.Int(1) ?? 5);
                requestFailed = true;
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
            requestFound = false;
            requestFailed = false;
            string device = DeviceHash();
            RequestForm form = NewForm();
            form.AddField(WireFormat.FieldDeviceHash, device);
            form.AddField(WireFormat.FieldSignature, Sign(device));
            WWW request = Send(WireFormat.PathMatchDevice, form);
            float waited = 0f;
            do
                yield return null;
            while (StillWaiting(request, ref waited));
            Reply reply = Finished(request);
            int? status = reply.Valid ? reply.Int(0) : null;
            if (reply.networkFailure)
            {
                errorCode = 5;
                requestFailed = true;
            }
            else if (status == null)
            {
                Fail(5);
                requestFailed = true;
            }
            else if (status == 1 && (reply.Int(1) == null || reply.Line(2) == null))
            {
                Fail(5);
                requestFailed = true;
            }
            else if (status == 1)
            {
                gameList.currentOpponentName = reply.Line(2);
                gameList.currentOpponentDisplayName = StripAccountTag(reply.Line(2));
                gameList.currentOpponentId = reply.Int(1).Value;
                requestFound = true;
            }
            else
            {
                errorCode = reply.Int(1) ?? 5;
                requestFailed = true;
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
