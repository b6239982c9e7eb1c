using System;
using System.Collections.Generic;
using System.Diagnostics;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // One player's part of an online game against the game server of the
    // run's settings (VEXIL_ONLINE "turn" in a play run), standing in for
    // the online screens: the account VEXIL_ONLINE_ACCOUNT signs in through
    // the client, then by VEXIL_ONLINE_STEP
    //   "register":     nothing more; the run quits;
    //   "create NAME":  searches for NAME, chooses it, and play starts: the
    //                   player's turn creates the game on the server;
    //   "answer":       polls, loads the game of its list 0 and play starts:
    //                   the opponent's move is replayed, then the player's
    //                   turn goes to the server;
    //   "watch":        as "answer", but the run quits once the opponent's
    //                   move was replayed.
    // Play is held until then (Ready). It logs "online" on each step (the
    // client's state, error code, player, lists, the state file's length)
    // and quits once the server has the turn, a few frames later and once
    // every request the client sent has its answer, so that the push the
    // turn sends the opponent (which nothing in the client waits for)
    // reaches the server however long the server takes: a reply lands two
    // frames after its request in a run at a fixed frame rate only while
    // the server answers within the player's wait for it.
    public class OnlineTurnRound
    {
        private readonly AsyncPlayClient m_Client;
        private readonly string m_Account;
        private readonly string m_Step;
        private int m_Phase;
        private int m_LastState = -1;
        private int m_WaitFrames;
        // Frames the round waits for the client: longer than the client's
        // request time-out at 60 frames a second, so that a request that is
        // never answered ends the way the client ends it.
        private const int kWaitLimit = 2400;
        // Frames between the turn's arrival and the quit.
        private const int kPushFrames = 10;
        private int m_QuitFrame = -1;
        // The client's requests, each through the client's own transport.
        private readonly List<WWW> m_Sent = new List<WWW>();
        // How long the quit waits for the last answers at most (real time:
        // a server that stalls takes real time, however fast the frames).
        private const long kAnswerWaitMilliseconds = 60000;
        private readonly Stopwatch m_QuitWait = new Stopwatch();

        public bool Ready { get; private set; }

        public OnlineTurnRound()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            m_Client = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            m_Account = Environment.GetEnvironmentVariable("VEXIL_ONLINE_ACCOUNT") ?? "";
            m_Step = Environment.GetEnvironmentVariable("VEXIL_ONLINE_STEP") ?? "register";
            ProfileManager.SetAccountName(m_Account);
            Func<string, RequestForm, WWW> send = AsyncPlayClient.transport;
            AsyncPlayClient.transport = (url, form) =>
            {
                WWW web = send(url, form);
                if (web != null)
                    m_Sent.Add(web);
                return web;
            };
        }

        private bool AllAnswered()
        {
            foreach (WWW web in m_Sent)
                if (web.error == null && !web.isDone)
                    return false;
            return true;
        }

        private string Ids(int list)
        {
            string ids = "";
            for (int i = 0; i < m_Client.gameList.gameCounts[list]; ++i)
                ids += (i > 0 ? "," : "") + m_Client.GetGameId(list, i);
            return ids;
        }

        private void Log(int frame, string what)
        {
            string file = GameSnapshot.PathOf(GameSnapshot.kFileName);
            TowerObserver.Log(new Json("online")
                                  .Add("frame", frame)
                                  .Add("step", what)
                                  .Add("state", m_Client.state)
                                  .Add("code", m_Client.errorCode)
                                  .Add("player", m_Client.GetPlayerId())
                                  .Add("game", m_Client.gameList.currentGameId)
                                  .Add("counter", m_Client.gameList.gameCounter)
                                  .Add("list0", Ids(0))
                                  .Add("list1", Ids(1))
                                  .Add("list2", Ids(2))
                                  .Add("gameplay", GameplayController.State)
                                  .Add("stateFile", System.IO.File.Exists(file) ? new System.IO.FileInfo(file).Length : -1));
        }

        private void Stop(int frame, string what)
        {
            Log(frame, what);
            m_Phase = 99;
            Application.Quit();
        }

        public void Frame(int frame)
        {
            if (m_QuitFrame >= 0)
            {
                if (frame < m_QuitFrame)
                    return;
                if (!m_QuitWait.IsRunning)
                    m_QuitWait.Start();
                bool answered = AllAnswered();
                if (!answered && m_QuitWait.ElapsedMilliseconds < kAnswerWaitMilliseconds)
                    return;
                if (!answered)
                    Log(frame, "unanswered");
                m_QuitFrame = -1;
                Application.Quit();
                return;
            }
            if (m_Client.state != m_LastState)
            {
                m_LastState = m_Client.state;
                Log(frame, "clientState");
            }
            if (m_Phase < 6 && ++m_WaitFrames > kWaitLimit)
            {
                Stop(frame, "timedOut" + m_Phase);
                return;
            }
            switch (m_Phase)
            {
                case 0:
                    m_Client.StartCoroutine(m_Client.AsyncRequest03(m_Account, "", SysInfoLibPlugin.SI_GetHardwareID()));
                    m_Phase = 1;
                    break;
                case 1:
                    if (m_Client.errorCode != 0)
                    {
                        Stop(frame, "signInFailed");
                        return;
                    }
                    if (!m_Client.IsSignedIn())
                        return;
                    Log(frame, "signedIn");
                    if (m_Step == "register")
                        Stop(frame, "registered");
                    else if (m_Step.StartsWith("create ", StringComparison.Ordinal))
                    {
                        m_Client.StartCoroutine(m_Client.AsyncRequest08(m_Step.Substring(7)));
                        m_Phase = 2;
                    }
                    else
                    {
                        m_Client.PollNow();
                        m_Phase = 4;
                    }
                    break;
                case 2:
                    if (m_Client.searching)
                        return;
                    for (int i = 0; i < m_Client.CandidateCount(); ++i)
                    {
                        if (m_Client.GetCandidateName(i) != m_Step.Substring(7))
                            continue;
                        m_Client.ChooseCandidate(i);
                        m_Client.ChooseOpponent(m_Client.GetCandidateId(i));
                        m_Phase = 3;
                        return;
                    }
                    Stop(frame, "opponentNotFound");
                    return;
                case 3:
                    // The opponent's details are in: the player's move.
                    if (m_Client.state != 8)
                        return;
                    Log(frame, "opponentChosen");
                    Ready = true;
                    m_Phase = 6;
                    break;
                case 4:
                    if (m_Client.IsPolling())
                        return;
                    if (m_Client.CountMyTurnGames() == 0)
                    {
                        if (m_WaitFrames % 120 == 0)
                            m_Client.PollNow();
                        return;
                    }
                    Log(frame, "polled");
                    m_Client.StartCoroutine(m_Client.AsyncRequest09(m_Client.GetGameId(0, 0), false));
                    m_Phase = 5;
                    break;
                case 5:
                    if (m_Client.errorCode != 0)
                    {
                        Stop(frame, "loadFailed");
                        return;
                    }
                    if (!m_Client.IsGameLoaded())
                        return;
                    // As the client's driver after the game level loaded.
                    m_Client.state = 6;
                    Log(frame, "loaded");
                    Ready = true;
                    m_Phase = 6;
                    break;
                case 6:
                    if (m_Step == "watch" && GameplayController.State == GameplayController.kReplay)
                        m_Phase = 7;
                    // The turn is over: no picture message goes with it.
                    if (m_Client.state == 12 && m_Client.gameList.gameText == null)
                        m_Client.SetTurnMessage("");
                    if (m_Client.state == 16)
                    {
                        // The test level has no front end to go back to.
                        m_Client.backWhenFinished = false;
                        Log(frame, "sent");
                        m_Phase = 99;
                        m_QuitFrame = frame + kPushFrames;
                    }
                    break;
                case 7:
                    if (GameplayController.State != GameplayController.kReplay)
                        Stop(frame, "replayed");
                    break;
            }
        }
    }
}
