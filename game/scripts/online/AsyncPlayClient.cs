using System;
using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The status poll's working copy of the three lists.
    public class OnlineGameStaging
    {
        public int[] gameCounts = new int[3];
        public OnlineGameArray[] gameLists = new OnlineGameArray[3];
        public int idCount;
    }

    // The asynchronous online-play client on the application object: the
    // current online game and the three game lists, a guarded state machine
    // with its per-frame driver, the message stack and the signed requests
    // to the game server.
    public partial class AsyncPlayClient : MonoBehaviour
    {
        public ApplicationController appController;
        public GameObject listener;
        public OnlineGameList gameList = new OnlineGameList();

        public string[] candidateNames
        {
            get { return opponents.candidateNames; }
            set { opponents.candidateNames = value; }
        }

        public int[] candidateIds
        {
            get { return opponents.candidateIds; }
            set { opponents.candidateIds = value; }
        }

        public int[] candidateGameCounts
        {
            get { return opponents.candidateGameCounts; }
            set { opponents.candidateGameCounts = value; }
        }

        public bool screenFlag;
        public bool requestFound;
        public bool searching;
        public bool requestFailed;
        public bool gameActionDone;
        // The guarded state machine; state is its current state's number.
        public ClientStateMachine flow = new ClientStateMachine();

        public int state
        {
            get { return flow.current; }
            set { flow.current = value; }
        }

        public int errorCode;
        public int pendingOpponentId;
        public int maxGamesPerList = 15;
        public float identityTimer;
        public bool backWhenFinished;

        // The messages for the screens and the games told about.
        public ClientNotices notices = new ClientNotices();

        // Seconds that a request may wait for its reply before the client
        // gives it up as a transport failure (code 5).
        public static float requestTimeout;

        static AsyncPlayClient()
        {
            ResetClassState();
        }

        // The client's class-wide state as a fresh process has it: the
        // device's settings, host, identifier and signed-in identities read
        // from the native modules, requests sent through the engine's web
        // requests, no request recorded, the pending pushes fetched the
        // same way into the save folder's inbox; no session, the device's
        // own clock and random nonces.
        public static void ResetClassState()
        {
            ForgetSession();
            clock = SystemClock;
            newNonce = RandomNonce;
            settings = DeviceSettings.Get;
            hostRoot = () => SysInfoLibPlugin.SI_GetAsynchHostRoot(0);
            hardwareId = SysInfoLibPlugin.SI_GetHardwareID;
            socialIdentity = SignedInSocialIdentity;
            gameCentreIdentity = SignedInGameCentreIdentity;
            transport = (url, form) => new WWW(url, form);
            reader = ReadFinished;
            lastUrl = null;
            lastForm = null;
            requestTimeout = 30f;
            PendingPushFetch.ResetClassState();
        }

        void Awake()
        {
            notices.capacity = 10;
            maxGamesPerList = 15;
            InitGameLists();
            ClearAll();
            enabled = true;
        }

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            listener = null;
            accountBusy = false;
            screenFlag = false;
            InitMessages();
        }

        public void InitMessages() { notices.InitMessages(); }

        public void InitGameLists()
        {
            int m = maxGamesPerList;
            notices.InitSets(m);
            gameList.gameCounts = new int[3];
            for (int n = 0; n < 3; ++n)
                gameList.gameLists[n] = new OnlineGameArray(m);
            poll.InitLists(m);
        }

        // The guarded transition: 0 from every state, else only what the
        // table lists; anything else is ignored.
        public void SetState(int target)
        {
            if (state == ClientState.LevelLoading && target == ClientState.LevelReady)
                gameList.gameLoaded = false;
            if (!flow.Change(target) || target == ClientState.Idle)
                return;
            if (ClientStateMachine.RowOf(target).asksPlayer)
                resultPending = true;
        }

        // The controller lives on the persistent application object; it is
        // compared as a reference.
        internal bool HasController()
        {
            return !ReferenceEquals(appController, null);
        }

        private bool IsDuoMode()
        {
            return HasController() && appController.IsDuoModeB();
        }

        protected virtual float RealDeltaTime()
        {
            return HasController() ? appController.GetRealDeltaTime() : Time.deltaTime;
        }

        // What the client's features use of it: the frame's real time, the
        // start of a coroutine, the listener and the snapshot file.
        internal float FrameSeconds() { return RealDeltaTime(); }
        internal void StartRoutine(IEnumerator routine) { Begin(routine); }
        internal void Notify(string method, object value) { TellListener(method, value); }
        internal void SaveSnapshotFile() { SaveSnapshot(); }

        // Starts a request coroutine on the engine's scheduler.
        protected virtual void Begin(IEnumerator routine)
        {
            StartCoroutine(routine);
        }

        // Saves the game snapshot file that the create and turn requests
        // send.
        protected virtual void SaveSnapshot()
        {
            GameSnapshot.Save(GameSnapshot.kFileName);
        }

        // The push service: the platform's notifications, the badge and the
        // alert setting.
        public PushInbox pushInbox = new PushInbox();

        void Update()
        {
            Drive();
        }

        // One frame of the driver.
        public void Drive()
        {
            if (IsDuoMode() && state == ClientState.Idle)
            {
                ProcessPushNotifications();
                if (gameList.playerId >= 0)
                {
                    Poll();
                    FetchPendingPushes();
                }
                if (gameList.playerId >= 0)
                {
                    identityTimer -= RealDeltaTime();
                    if (identityTimer <= 0f && HasLinkedIdentity())
                    {
                        Begin(AsyncRequest04());
                        identityTimer = 300f;
                    }
                    RegisterAddressWhenDue();
                }
            }
            CheckWaitingState();

            // The first group, then the second on the state read afresh, so
            // that a state set by the first is acted on in the same frame.
            switch (state)
            {
                case ClientState.OpponentChosen:
                    if (gameList.currentOpponentId > 0)
                    {
                        gameList.gameRealC = 1f;
                        SetState(ClientState.OpponentDetails);
                        Begin(AsyncRequest11());
                    }
                    else
                        SetState(ClientState.Idle);
                    break;
                case ClientState.DeviceMatchWanted:
                    SetState(ClientState.DeviceMatching);
                    Begin(AsyncRequest15());
                    break;
                case ClientState.AccountMatchWanted:
                    SetState(ClientState.AccountMatching);
                    Begin(AsyncRequest07());
                    break;
                case ClientState.GameChosen:
                    SetState(ClientState.LevelLoading);
                    if (HasController())
                        appController.StartCoroutine(appController.LoadGameLevel());
                    break;
                case ClientState.LevelReady:
                    SetState(gameList.gameEnded ? ClientState.GameEnded : ClientState.PlayerTurn);
                    break;
                case ClientState.EndConfirmWanted:
                    // Advances only without an error code: with one left
                    // from an earlier operation the request is sent once per
                    // entry into the state, not once a frame.
                    if (flow.StartOnce(ClientState.EndConfirmWanted))
                        Begin(AsyncRequest10());
                    if (errorCode == 0)
                        SetState(ClientState.EndConfirming);
                    break;
                case ClientState.EndConfirming:
                    if (gameList.turnSent)
                    {
                        backWhenFinished = true;
                        SetState(ClientState.Finishing);
                    }
                    break;
            }

            switch (state)
            {
                case ClientState.ListedConfirmWanted:
                    Begin(AsyncRequest10());
                    SetState(ClientState.ListedConfirming);
                    return;
                case ClientState.ListedConfirming:
                    if (gameList.turnSent)
                    {
                        backWhenFinished = false;
                        SetState(ClientState.Finishing);
                    }
                    break;
                case ClientState.TurnDone:
                    // A turn waits for the player's message; a move that
                    // ended the game asks for none.
                    if (gameList.gameText != null || gameList.gameEnded)
                    {
                        if (gameList.opponentChosen)
                            SetState(ClientState.CreateWanted);
                        else
                        {
                            ++gameList.gameCounter;
                            SetState(ClientState.SubmitWanted);
                        }
                    }
                    break;
                case ClientState.CreateWanted:
                    if (gameList.opponentChosen)
                    {
                        if (!gameList.gameFresh)
                        {
                            SaveSnapshot();
                            gameList.gameCounter = 1;
                            backWhenFinished = true;
                        }
                        else
                        {
                            gameList.gameCounter = 0;
                            backWhenFinished = false;
                        }
                        Begin(AsyncRequest01());
                        SetState(ClientState.Creating);
                    }
                    break;
                case ClientState.Creating:
                    if (gameList.currentGameId > -1)
                    {
                        gameList.opponentChosen = false;
                        requestFound = false;
                        SetState(ClientState.Finishing);
                    }
                    break;
                case ClientState.SubmitWanted:
                    backWhenFinished = true;
                    if (flow.StartOnce(ClientState.SubmitWanted))
                    {
                        SaveSnapshot();
                        Begin(AsyncRequest02());
                    }
                    if (errorCode == 0)
                        SetState(ClientState.Submitting);
                    break;
                case ClientState.Submitting:
                    if (gameList.turnSent)
                    {
                        requestFound = false;
                        SetState(ClientState.Finishing);
                    }
                    break;
                case ClientState.Finishing:
                    FinishOperation();
                    break;
            }
        }

        // A request that never answers leaves its waiting state after the
        // time-out as a transport failure: for the failure state where the
        // table names one, else for idle.
        private void CheckWaitingState()
        {
            if (!flow.TimedOut(RealDeltaTime(), requestTimeout))
                return;
            errorCode = 5;
            SetState(ClientStateMachine.RowOf(state).timeoutTarget);
        }

        public void FinishOperation()
        {
            if (HasController())
            {
                appController.SetResultCountA(0);
                appController.SetResultValueA(0f);
            }
            SetState(ClientState.Idle);
            if (backWhenFinished)
            {
                backWhenFinished = false;
                if (HasController())
                    appController.GoBack();
            }
            gameList.Reset();
        }

        void OnApplicationPause(bool paused)
        {
            if (!paused && HasController() && appController.IsDuoModeB() && PushAlertsEnabled())
                PollNow();
        }

        public bool PushAlertsEnabled()
        {
            return pushInbox.AlertsEnabled();
        }

        public int GetErrorCode()
        {
            return errorCode;
        }

        public void ClearErrorCode()
        {
            errorCode = 0;
        }

        public int GetPendingOpponentId()
        {
            return pendingOpponentId;
        }

        public void SetPendingOpponentId(int id)
        {
            pendingOpponentId = id;
        }

        public void SetScreenFlag(bool value)
        {
            screenFlag = value;
        }

        public bool GetScreenFlag()
        {
            return screenFlag;
        }

        public bool IsAccountBusy()
        {
            return accountBusy;
        }

        // Asks the server to push a notification to another player; nothing
        // waits for the reply.
        public void SendPushToPlayer(int playerId, string text, string pushClass, string custom)
        {
            string id = Invariant(playerId);
            OnlineRequest request = new OnlineRequest(WireFormat.PathPushMessage)
                                        .Field(WireFormat.FieldPushPlayerId, id)
                                        .Field(WireFormat.FieldPushText, text ?? "")
                                        .Field(WireFormat.FieldPushCustom, custom ?? "")
                                        .Field(WireFormat.FieldPushClass, pushClass ?? "")
                                        // The sender: the server passes a push on only between the
                                        // two players of the game that it names.
                                        .Field(WireFormat.FieldPlayerId, Invariant(gameList.playerId))
                                        .Field(WireFormat.FieldAccountName, AccountName())
                                        .Field(WireFormat.FieldDeviceHash, DeviceHash())
                                        .Signature(id);
            errorCode = 0;
            Runner.Send(request);
        }
    }
}
