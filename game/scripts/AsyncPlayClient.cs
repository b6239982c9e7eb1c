using System.Collections;
using MirelEngine;

namespace Vexil
{
    // A message for the screens: from a push notification (kinds 2, 3, 5,
    // 6), the status poll (4) or the in-game menu (7); 0 is an empty slot.
    public class ClientMessage
    {
        public string text = "";
        public int kind;
        public int value;
    }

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
        public WWW pollRequest;
        public OnlineGameList gameList = new OnlineGameList();
        public OnlineGameStaging pollStaging = new OnlineGameStaging();
        public ClientMessage[] messages;
        public string[] suggestedNames;
        public string[] candidateNames;
        public int[] candidateIds;
        public int[] candidateGameCounts;
        public int[] nudgedGames;
        public int[] announcedGames;
        public int[] pollGameIds;
        public string pollPlayerIds;
        public int pollStage;
        public float pollTimer;
        public float pollInterval = 10f;
        public bool screenFlag;
        public bool accountBusy;
        public bool requestFound;
        public bool searching;
        public bool requestFailed;
        public bool gameActionDone;
        public int state;
        public int errorCode;
        public int pendingOpponentId;
        public int messageTop = -1;
        public int messageCapacity = 10;
        public int maxGamesPerList = 15;
        public float identityTimer;
        public bool backWhenFinished;

        public static ClientMessage emptyMessage = new ClientMessage();

        // Seconds that a request may wait for its reply before the client
        // gives it up as a transport failure (code 5).
        public static float requestTimeout = 30f;

        // The accepted targets of each state (every state also accepts 0).
        private static readonly int[][] s_Transitions = {
            new int[] { 1, 3, 5, 20, 22 }, // 0
            new int[] { 2 },               // 1
            new int[] { 8 },               // 2
            new int[] { 4, 9, 16 },        // 3
            new int[] { 9, 16 },           // 4
            new int[] { 6 },               // 5
            new int[] { 7 },               // 6
            new int[] { 8, 17 },           // 7
            new int[] { 12 },              // 8
            new int[] { 10 },              // 9
            new int[] { 11, 16 },          // 10
            new int[] { 9 },               // 11
            new int[] { 9, 13 },           // 12
            new int[] { 14 },              // 13
            new int[] { 15, 16 },          // 14
            new int[] { 13 },              // 15
            new int[] { 0 },               // 16
            new int[] { 18 },              // 17
            new int[] { 19 },              // 18
            new int[] { 16 },              // 19
            new int[] { 21 },              // 20
            new int[] { 16 },              // 21
            new int[] { 16, 23 },          // 22
            new int[] { },                 // 23
        };

        void Awake()
        {
            messageCapacity = 10;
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

        public void InitMessages()
        {
            messages = new ClientMessage[messageCapacity];
            for (int i = 0; i < messages.Length; ++i)
                messages[i] = new ClientMessage();
            messageTop = -1;
            emptyMessage = new ClientMessage();
        }

        public void InitGameLists()
        {
            int m = maxGamesPerList;
            nudgedGames = new int[m];
            announcedGames = new int[m];
            for (int i = 0; i < m; ++i)
            {
                nudgedGames[i] = -1;
                announcedGames[i] = -1;
            }
            gameList.gameCounts = new int[3];
            pollStaging.gameCounts = new int[3];
            for (int n = 0; n < 3; ++n)
            {
                gameList.gameLists[n] = new OnlineGameArray(m);
                pollStaging.gameLists[n] = new OnlineGameArray(m);
            }
            pollGameIds = new int[2 * m];
        }

        // The guarded transition: 0 from every state, else only what the
        // table lists; anything else is ignored.
        public void SetState(int target)
        {
            if (target == 0)
            {
                state = 0;
                return;
            }
            if (state < 0 || state >= s_Transitions.Length)
                return;
            foreach (int accepted in s_Transitions[state])
            {
                if (accepted != target)
                    continue;
                if (state == 6 && target == 7)
                    gameList.gameLoaded = false;
                state = target;
                EnterState(target);
                return;
            }
        }

        // The controller lives on the persistent application object; it is
        // compared as a reference.
        private bool HasController()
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
            if (IsDuoMode() && state == 0)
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

            switch (state)
            {
                case 1:
                    if (gameList.currentOpponentId > 0)
                    {
                        gameList.gameRealC = 1f;
                        SetState(2);
                        Begin(AsyncRequest11());
                    }
                    else
                        SetState(0);
                    break;
                case 22:
                    SetState(23);
                    Begin(AsyncRequest15());
                    break;
                case 3:
                    SetState(4);
                    Begin(AsyncRequest07());
                    break;
                case 5:
                    SetState(6);
                    if (HasController())
                        appController.StartCoroutine(appController.LoadGameLevel());
                    break;
                case 7:
                    SetState(gameList.gameEnded ? 17 : 8);
                    break;
                case 18:
                    if (StartOnce(18))
                        Begin(AsyncRequest10());
                    if (errorCode == 0)
                        SetState(19);
                    break;
                case 19:
                    if (gameList.turnSent)
                    {
                        backWhenFinished = true;
                        SetState(16);
                    }
                    break;
            }

            switch (state)
            {
                case 20:
                    Begin(AsyncRequest10());
                    SetState(21);
                    return;
                case 21:
                    if (gameList.turnSent)
                    {
                        backWhenFinished = false;
                        SetState(16);
                    }
                    break;
                case 12:
                    // A turn waits for the player's message; a move that
                    // ended the game asks for none.
                    if (gameList.gameText != null || gameList.gameEnded)
                    {
                        if (gameList.opponentChosen)
                            SetState(9);
                        else
                        {
                            ++gameList.gameCounter;
                            SetState(13);
                        }
                    }
                    break;
                case 9:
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
                        SetState(10);
                    }
                    break;
                case 10:
                    if (gameList.currentGameId > -1)
                    {
                        gameList.opponentChosen = false;
                        requestFound = false;
                        SetState(16);
                    }
                    break;
                case 13:
                    backWhenFinished = true;
                    if (StartOnce(13))
                    {
                        SaveSnapshot();
                        Begin(AsyncRequest02());
                    }
                    if (errorCode == 0)
                        SetState(14);
                    break;
                case 14:
                    if (gameList.turnSent)
                    {
                        requestFound = false;
                        SetState(16);
                    }
                    break;
                case 16:
                    FinishOperation();
                    break;
            }
        }

        // States 13 and 18 advance only without an error code: with one
        // left from an earlier operation the request is sent once per entry
        // into the state, not once a frame.
        private int m_StartedInState = -1;

        private bool StartOnce(int inState)
        {
            if (m_StartedInState == inState)
                return false;
            m_StartedInState = inState;
            return true;
        }

        // The time a waiting state has been waited in, and the waiting
        // states that a request's reply moves on.
        private float m_WaitingSeconds;
        private int m_WaitingState = -1;

        private static bool IsWaitingState(int s)
        {
            return s == 2 || s == 4 || s == 10 || s == 14 || s == 19 || s == 21 || s == 23;
        }

        private void EnterState(int target)
        {
            m_WaitingSeconds = 0f;
            m_WaitingState = IsWaitingState(target) ? target : -1;
            m_StartedInState = -1;
            // A create or turn request failed: the player is asked.
            if (target == 11 || target == 15)
                resultPending = true;
        }

        // A request that never answers leaves its waiting state after the
        // time-out as a transport failure: the failure state where there is
        // one, else idle.
        private void CheckWaitingState()
        {
            if (!IsWaitingState(state) || m_WaitingState != state)
            {
                m_WaitingState = IsWaitingState(state) ? state : -1;
                m_WaitingSeconds = 0f;
                return;
            }
            m_WaitingSeconds += RealDeltaTime();
            if (m_WaitingSeconds < requestTimeout)
                return;
            m_WaitingSeconds = 0f;
            if (state == 10)
            {
                errorCode = 5;
                SetState(11);
            }
            else if (state == 14)
            {
                errorCode = 5;
                SetState(15);
            }
            else
                Fail(5);
        }

        public void FinishOperation()
        {
            if (HasController())
            {
                appController.SetResultCountA(0);
                appController.SetResultValueA(0f);
            }
            SetState(0);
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

        public void PollNow()
        {
            StopPoll();
            pollTimer = pollInterval;
            Poll();
        }

        public bool IsPolling()
        {
            return pollStage != 0;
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
