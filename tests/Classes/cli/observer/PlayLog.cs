using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The game as the player plays it: starts play in place of the splash
    // and logs the game's course for the player tests, one JSON line each:
    //   "state"      every change of the gameplay state (frame, state, previous)
    //   "push"       every change of the push controller's touch state, with
    //                its press frames, the selected block and the last push
    //   "placer"     every change of the placer's state
    //   "hud"        each call that the heads-up placeholders recorded
    //   "event"      each achievement event
    //   "aim"        in the pushing and placing states, every frame: where
    //                on the screen (pixels, y up) the ends of the middle
    //                and the loosest blocks of layers 1 to 15 and of the
    //                selected block lie,
    //                whether a ray from the camera meets that block there,
    //                and where the placed block lies
    //   "turn"       each placement booked: the block, its layer and slot,
    //                the layer below's middle block and the angle between them
    //   "badgePanel" every change of the information display's caption and
    //                badge icon: shown, the caption, the gameplay state
    //   "frameDone"  the last frame's gameplay state (when the player quits)
    //   "play"       when the player quits: the top layer, the blocks on the
    //                layer being filled, the pose hash, the lowest block
    //                top, whether the tower stands, and the screen points of
    //                the blocks on the layer being filled
    // VEXIL_TIME_SCALE_FRAME F sets the time scale to 0.05 from frame F to
    // F + 20, with SetState(13), (14) and (99) at F + 5: nothing may run.
    // VEXIL_PLAY_CASES 1 runs the gameplay controller's cases at frame 40
    // (GameplayCases).
    // VEXIL_SCRIPTED_TURNS N: a scripted player takes N turns (ScriptedTurns)
    // and the player quits after them; no aim lines. With VEXIL_SCRIPTED_GAMES
    // G it plays G games: after each game's turns the game is restarted as
    // the pause panel's restart does it, its random numbers seeded with the
    // next seed (VEXIL_TOWER_SEED, then one more a game), and the player
    // quits after the last game's turns.
    // VEXIL_PLAY_AIM 0 leaves the aim lines out (a windowed run that waits
    // on the others).
    // VEXIL_COLLAPSE SCENE knocks the tower over (CollapseCases).
    // VEXIL_MARKER 1 shows the tower height marker (MarkerCases).
    // VEXIL_GAME_TYPE 30: the target game's course and cases (TargetCases,
    // VEXIL_TARGET). With VEXIL_TARGET feel and VEXIL_SCRIPTED_GAMES G, G
    // games: once a game's restored tower has stood, the game is restarted
    // as the pause panel's restart does it, its random numbers seeded with
    // the next seed ("targetGame" with the seed starts each one after the
    // first), and the player quits after the last one.
    // VEXIL_LOCAL_GAME "Name,Name,..." plays a local game of those players
    // (LocalGameRound).
    // VEXIL_ONLINE panel: the online game's picture-message panel
    // (OnlineOverlayRound); turn: one player's part of
    // an online game against a game server (OnlineTurnRound), play starting
    // once its game is in.
    // VEXIL_HUD 1 or hint runs the heads-up display's cases (HudCases).
    // The in-game interface's and the pause panel's cases: InterfaceCases.
    // VEXIL_PLAY_MINUTES M sets the game clock to M minutes when the first
    // turn begins (the achievements of a long game are near).
    // VEXIL_SHARE_FRAMES "F ..." opens the share screen at each frame F and
    // logs "share" on each change of whether it stands (frame, open, time
    // scale, whether the pause panel is open).
    // VEXIL_FAR_DROP 1 moves the first block that the placer holds in its
    // idle state to x = 8, outside the play area, and logs where it is a
    // frame later ("farDrop").
    public class PlayLog
    {
        private readonly GameplayController m_Gameplay;
        private readonly TowerBuilder m_Builder;
        private readonly BlockPushController m_Pusher;
        private readonly BlockPlacer m_Placer;
        private readonly BlockPicker m_Picker;
        private readonly PointerInput m_Pointer;
        private int m_State = -1, m_PushState = -1, m_PlacerState = -1;
        private int m_Events;
        private readonly HudView m_HudView;
        private string m_ShareState = "";
        private int m_Booked;
        private int m_BookState = -1;
        private int m_Frame;
        private readonly int m_PauseFrame = -1;
        private int m_PausePointers = -1;
        private readonly bool m_FarDrop;
        private readonly bool m_Aim;
        private readonly bool m_Cases;
        private ScriptedTurns m_Scripted;
        private readonly int m_ScriptedTurns;
        private int m_ScriptedSeed;
        private int m_ScriptedGamesLeft;
        private readonly CollapseCases m_Collapse;
        private readonly MarkerCases m_Marker;
        private TargetCases m_Target;
        private int m_TargetSeed;
        private int m_TargetGamesLeft;
        private readonly LocalGameRound m_LocalGame;
        private readonly OnlineOverlayRound m_Online;
        private readonly OnlineTurnRound m_OnlineTurn;
        private bool m_Started;
        private readonly HudCases m_Hud;
        private readonly InterfaceCases m_Interface;
        private readonly ResultsCases m_Results;
        public const int kCasesFrame = 40;
        private int m_FarDropFrame = -1;
        private readonly float m_PlayMinutes = -1f;
        private string m_BadgePanel = "";
        private readonly int[] m_ShareFrames = new int[0];
        private bool m_ShareOpen;

        public PlayLog(GameObject gameplay, TowerBuilder builder)
        {
            m_Builder = builder;
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            m_Pusher = (BlockPushController)gameplay.GetComponent(typeof(BlockPushController));
            m_Placer = (BlockPlacer)gameplay.GetComponent(typeof(BlockPlacer));
            m_Picker = (BlockPicker)gameplay.GetComponent(typeof(BlockPicker));
            m_Pointer = (PointerInput)gameplay.GetComponent(typeof(PointerInput));
            string pause = Environment.GetEnvironmentVariable("VEXIL_TIME_SCALE_FRAME");
            if (!string.IsNullOrEmpty(pause))
                m_PauseFrame = int.Parse(pause, CultureInfo.InvariantCulture);
            m_FarDrop = Environment.GetEnvironmentVariable("VEXIL_FAR_DROP") == "1";
            string minutes = Environment.GetEnvironmentVariable("VEXIL_PLAY_MINUTES");
            if (!string.IsNullOrEmpty(minutes))
                m_PlayMinutes = float.Parse(minutes, CultureInfo.InvariantCulture);
            string share = Environment.GetEnvironmentVariable("VEXIL_SHARE_FRAMES");
            if (!string.IsNullOrEmpty(share))
                m_ShareFrames = Array.ConvertAll(share.Split(' '), f => int.Parse(f, CultureInfo.InvariantCulture));
            m_Aim = Environment.GetEnvironmentVariable("VEXIL_PLAY_AIM") != "0";
            m_Cases = Environment.GetEnvironmentVariable("VEXIL_PLAY_CASES") == "1";
            string scripted = Environment.GetEnvironmentVariable("VEXIL_SCRIPTED_TURNS");
            if (!string.IsNullOrEmpty(scripted))
            {
                string seed = Environment.GetEnvironmentVariable("VEXIL_TOWER_SEED");
                string games = Environment.GetEnvironmentVariable("VEXIL_SCRIPTED_GAMES");
                m_ScriptedTurns = int.Parse(scripted, CultureInfo.InvariantCulture);
                m_ScriptedSeed = string.IsNullOrEmpty(seed) ? 1 : int.Parse(seed, CultureInfo.InvariantCulture);
                m_ScriptedGamesLeft = string.IsNullOrEmpty(games) ? 0
                                      : Math.Max(0, int.Parse(games, CultureInfo.InvariantCulture) - 1);
                m_Scripted = new ScriptedTurns(gameplay, builder, m_ScriptedTurns, m_ScriptedSeed);
                m_Scripted.quitWhenDone = m_ScriptedGamesLeft == 0;
                m_Aim = false;
            }
            string collapse = Environment.GetEnvironmentVariable("VEXIL_COLLAPSE");
            if (!string.IsNullOrEmpty(collapse))
                m_Collapse = new CollapseCases(gameplay, builder, collapse);
            if (Environment.GetEnvironmentVariable("VEXIL_MARKER") == "1")
                m_Marker = new MarkerCases(gameplay);
            if (Environment.GetEnvironmentVariable("VEXIL_GAME_TYPE") == "30")
            {
                string seed = Environment.GetEnvironmentVariable("VEXIL_TOWER_SEED");
                m_TargetSeed = string.IsNullOrEmpty(seed) ? 1 : int.Parse(seed, CultureInfo.InvariantCulture);
                m_Target = new TargetCases(gameplay, builder, Environment.GetEnvironmentVariable("VEXIL_TARGET"),
                                           m_TargetSeed);
                string games = Environment.GetEnvironmentVariable("VEXIL_SCRIPTED_GAMES");
                if (Environment.GetEnvironmentVariable("VEXIL_TARGET") == "feel" && !string.IsNullOrEmpty(games))
                    m_TargetGamesLeft = Math.Max(0, int.Parse(games, CultureInfo.InvariantCulture) - 1);
                m_Target.quitWhenStanding = m_TargetGamesLeft == 0;
            }
            if (!string.IsNullOrEmpty(Environment.GetEnvironmentVariable("VEXIL_LOCAL_GAME")))
                m_LocalGame = new LocalGameRound(gameplay, builder);
            string online = Environment.GetEnvironmentVariable("VEXIL_ONLINE");
            if (online == "turn")
                m_OnlineTurn = new OnlineTurnRound();
            else if (!string.IsNullOrEmpty(online))
                m_Online = new OnlineOverlayRound(gameplay, online);
            if (m_OnlineTurn != null && m_Scripted != null)
                m_Scripted.quitWhenDone = false;
            string hud = Environment.GetEnvironmentVariable("VEXIL_HUD");
            if (!string.IsNullOrEmpty(hud))
                m_Hud = new HudCases(hud);
            m_Interface = new InterfaceCases(gameplay);
            string results = Environment.GetEnvironmentVariable("VEXIL_RESULTS");
            if (!string.IsNullOrEmpty(results))
                m_Results = new ResultsCases(gameplay, results);
            m_HudView = new HudView(gameplay);
            AchievementTracker.history.Clear();
        }

        public void Frame(int frame)
        {
            m_Frame = frame;
            // An online turn starts once its game is in.
            if (m_OnlineTurn != null)
                m_OnlineTurn.Frame(frame);
            if (!m_Started && (m_OnlineTurn == null || m_OnlineTurn.Ready))
            {
                m_Started = true;
                m_Gameplay.BeginFromSplash();
            }
            // The game after a scripted one starts in the frame after its
            // last turn, whose booking is logged by then.
            if (m_Scripted != null && m_Scripted.Done && m_ScriptedGamesLeft > 0)
                NextScriptedGame();
            if (m_Target != null && m_Target.Standing && m_TargetGamesLeft > 0)
                NextTargetGame();
            Pause(frame);
            FarDrop(frame);
            if (Array.IndexOf(m_ShareFrames, frame) >= 0)
                m_Gameplay.OpenShareScreen();
            if (m_Cases && frame == kCasesFrame)
                GameplayCases.Run(frame, m_Gameplay, m_Builder);
            GameplayCases.Frame(frame);
            if (m_Scripted != null)
                m_Scripted.Frame(frame);
            if (m_Collapse != null)
                m_Collapse.Frame(frame);
            if (m_Marker != null)
                m_Marker.Frame(frame);
            if (m_Target != null)
                m_Target.Frame(frame);
            if (m_LocalGame != null)
                m_LocalGame.Frame(frame);
            if (m_Online != null)
                m_Online.Frame(frame);
            if (m_Hud != null)
                m_Hud.Frame(frame);
            m_Interface.Frame(frame);
            if (m_Results != null)
                m_Results.Frame(frame);
            LogChanges(frame);
            if (m_Aim && (GameplayController.State == GameplayController.kPushing
                          || GameplayController.State == GameplayController.kPlacing))
                LogAim(frame);
            else if (frame % 10 == 0)
                TowerObserver.Log(new Json("tick").Add("frame", frame));
        }

        // The pause panel's restart of a classic game (the tower built anew,
        // the clock from zero, the start banner), the random numbers seeded
        // with the next game's seed first; the next game's scripted player.
        private void NextScriptedGame()
        {
            --m_ScriptedGamesLeft;
            ++m_ScriptedSeed;
            MirelEngine.Random.seed = m_ScriptedSeed;
            TowerObserver.Log(new Json("scriptedGame").Add("seed", m_ScriptedSeed)
                                  .Add("grades", TowerObserver.DealGrades(m_Builder)));
            m_Builder.ResetTower();
            GameplayController.Clock.Reset();
            m_Gameplay.EnterReady();
            m_Scripted = new ScriptedTurns(m_Gameplay.gameObject, m_Builder, m_ScriptedTurns, m_ScriptedSeed);
            m_Scripted.quitWhenDone = m_ScriptedGamesLeft == 0 && m_OnlineTurn == null;
        }

        // The pause panel's restart of a target game, seeded with the next
        // game's seed first; the next game's cases.
        private void NextTargetGame()
        {
            --m_TargetGamesLeft;
            ++m_TargetSeed;
            MirelEngine.Random.seed = m_TargetSeed;
            TowerObserver.Log(new Json("targetGame").Add("frame", m_Frame).Add("seed", m_TargetSeed)
                                  .Add("grades", TowerObserver.DealGrades(m_Builder)));
            GameplayController.TargetMode.RestartMode();
            m_Gameplay.EnterReady();
            m_Target = new TargetCases(m_Gameplay.gameObject, m_Builder, "feel", m_TargetSeed);
            m_Target.quitWhenStanding = m_TargetGamesLeft == 0;
        }

        // Time nearly stopped, as a panel stops it: the pointer table still
        // refreshes, no phase runs, and the unused states do nothing.
        private void Pause(int frame)
        {
            if (m_PauseFrame < 0)
                return;
            if (frame == m_PauseFrame)
                Time.timeScale = 0.05f;
            if (frame == m_PauseFrame + 5)
            {
                int before = GameplayController.State;
                m_Gameplay.SetState(13);
                m_Gameplay.SetState(14);
                m_Gameplay.SetState(99);
                bool idle = GameplayController.State == 99;
                // Back to where it was, without exit or entry work.
                GameplayController.State = before;
                GameplayController.PreviousState = before;
                if (before == GameplayController.kPushing)
                    m_Pusher.enabled = true;
                TowerObserver.Log(new Json("unusedStates").Add("frame", frame).Add("kept", idle)
                                      .Add("state", GameplayController.State));
            }
            if (frame > m_PauseFrame && frame < m_PauseFrame + 20 && m_Pointer.GetCount() > 0)
                m_PausePointers = frame;
            if (frame == m_PauseFrame + 20)
            {
                Time.timeScale = 1f;
                TowerObserver.Log(new Json("paused").Add("from", m_PauseFrame).Add("to", frame)
                                      .Add("pointerSeenAt", m_PausePointers));
            }
        }

        private void FarDrop(int frame)
        {
            if (!m_FarDrop || m_Placer.placedBlock == null || GameplayController.State != GameplayController.kPlacing)
                return;
            Transform t = m_Placer.placedBlock.gameObject.transform;
            if (m_FarDropFrame < 0 && m_Placer.state == BlockPlacer.kIdle)
            {
                m_FarDropFrame = frame;
                Vector3 far = new Vector3(8f, t.position.y, t.position.z);
                t.position = far;
                m_Placer.placedBlock.gameObject.rigidbody.position = far;
                m_Placer.previousState = 0;
            }
            else if (m_FarDropFrame == frame - 1)
            {
                Vector3 p = t.position;
                TowerObserver.Log(new Json("farDrop").Add("frame", frame).Add("position", new float[] { p.x, p.y, p.z })
                                      .Add("placer", m_Placer.state).Add("previous", m_Placer.previousState));
            }
        }

        private void LogChanges(int frame)
        {
            if (GameplayController.State != m_State)
            {
                if (m_PlayMinutes >= 0f && m_State != GameplayController.kPushing
                    && GameplayController.State == GameplayController.kPushing && m_Booked == 0)
                    GameplayController.Clock.SetFromMinutes(m_PlayMinutes);
                m_State = GameplayController.State;
                TowerObserver.Log(new Json("state").Add("frame", frame).Add("state", m_State)
                                      .Add("previous", GameplayController.PreviousState)
                                      .Add("layerCount", m_Builder.layerCount)
                                      .Add("building", m_Builder.buildingLayer.blockCount));
            }
            if (m_Pusher.state != m_PushState)
            {
                m_PushState = m_Pusher.state;
                BlockRecord selected = m_Picker.SelectedBlock();
                TowerObserver.Log(new Json("push").Add("frame", frame).Add("state", m_PushState)
                                      .Add("previous", m_Pusher.previousState).Add("pressFrames", m_Pusher.pressFrames)
                                      .Add("selected", selected != null ? selected.index : -1)
                                      .Add("layer", selected != null ? selected.layerIndex : -1)
                                      .Add("side", m_Picker.raycastSide)
                                      .Add("dragging", BlockDragger.Dragged != null));
            }
            if (m_Placer.state != m_PlacerState)
            {
                m_PlacerState = m_Placer.state;
                TowerObserver.Log(new Json("placer").Add("frame", frame).Add("state", m_PlacerState)
                                      .Add("previous", m_Placer.previousState));
            }
            if (m_Gameplay.IsShareScreenOpen() != m_ShareOpen)
            {
                m_ShareOpen = !m_ShareOpen;
                TowerObserver.Log(new Json("share").Add("frame", frame).Add("open", m_ShareOpen)
                                      .Add("timeScale", Time.timeScale).Add("panel", m_Gameplay.IsButtonPanelOpen()));
            }
            m_HudView.Log(frame);
            LogShareState(frame);
            foreach (int code in AchievementTracker.CodesSince(ref m_Events))
                TowerObserver.Log(new Json("event").Add("frame", frame).Add("code", code));
            LogBooked(frame);
            LogBadgePanel(frame);
        }

        private void LogBadgePanel(int frame)
        {
            InfoTextDisplay info = HudSetup.infoTextDisplay;
            if (info == null || info.infoTexts == null || info.iconQuads == null)
                return;
            bool shown = info.infoTexts[0].gameObject.active;
            string caption = shown ? info.infoTexts[0].guiText.text : "";
            bool badge = info.iconQuads[0].gameObject.active;
            string now = shown + "|" + caption + "|" + badge;
            if (now == m_BadgePanel)
                return;
            m_BadgePanel = now;
            TowerObserver.Log(new Json("badgePanel").Add("frame", frame).Add("shown", shown)
                                  .Add("caption", caption.Replace("\\", "/").Replace("\"", "'")).Add("badge", badge)
                                  .Add("state", GameplayController.State));
        }

        // A placement is booked when placing gives way to the next state.
        // The share panel's own state, whenever a part of it changes.
        private void LogShareState(int frame)
        {
            string state = ScreenshotShare.shareState + " " + ScreenshotShare.messageKind + " " +
                           ScreenshotShare.publishPending + " " + ScreenshotShare.mailPending + " " +
                           ScreenshotShare.flashPeaks + " " + ScreenshotShare.pressedButton;
            if (state == m_ShareState)
                return;
            m_ShareState = state;
            TowerObserver.Log(new Json("shareState").Add("frame", frame).Add("state", ScreenshotShare.shareState)
                                  .Add("message", ScreenshotShare.messageKind)
                                  .Add("publishPending", ScreenshotShare.publishPending)
                                  .Add("mailPending", ScreenshotShare.mailPending)
                                  .Add("flashPeaks", ScreenshotShare.flashPeaks)
                                  .Add("pressed", ScreenshotShare.pressedButton)
                                  .Add("image", ScreenshotShare.imageWidth + "x" + ScreenshotShare.imageHeight)
                                  .Add("timeScale", Time.timeScale));
        }

        private void LogBooked(int frame)
        {
            int last = m_BookState;
            m_BookState = GameplayController.State;
            if (last != GameplayController.kPlacing || m_BookState == GameplayController.kPlacing)
                return;
            int placed = ++m_Booked;
            BlockRecord block = m_Placer.placedBlock;
            Transform t = block.gameObject.transform;
            LayerRecord below = m_Builder.layers[block.layerIndex - 1];
            BlockRecord middle = m_Builder.CentreBlock(below);
            Transform m = middle.gameObject.transform;
            Vector3 d = t.position - m.position;
            float yaw = Math.Abs(((t.eulerAngles.y - m.eulerAngles.y) % 360f + 540f) % 360f - 180f);
            TowerObserver.Log(new Json("turn").Add("frame", frame).Add("turn", placed).Add("block", block.index)
                                  .Add("layer", block.layerIndex).Add("slot", block.slot)
                                  .Add("overMiddle", new float[] { d.x, d.y, d.z }).Add("yawToMiddle", yaw)
                                  .Add("top", m_Builder.layerCount));
        }

        private static float[] ToScreen(Vector3 world)
        {
            Vector3 p = Camera.main.WorldToScreenPoint(world);
            return new float[] { p.x, p.y, p.z };
        }

        // Whether the camera's ray through the screen point meets the block
        // first among the picking proxies.
        private static bool Meets(BlockRecord block, Vector3 screen)
        {
            Ray ray = Camera.main.ScreenPointToRay(screen);
            RaycastHit hit;
            if (!Physics.Raycast(ray, out hit, BlockPicker.kRayLength, BlockPicker.kProxyLayerMask))
                return false;
            BlockTag tag = (BlockTag)hit.collider.gameObject.GetComponent(typeof(BlockTag));
            return tag != null && tag.block == block;
        }

        // The block's two end points, 1.46 from its middle along its length
        // (just inside its end faces), on the screen, each with whether the
        // camera meets the block there.
        private void AddEnds(Json line, string key, BlockRecord block)
        {
            Transform t = block.gameObject.transform;
            float[] ends = new float[6];
            for (int k = 0; k < 2; ++k)
            {
                Vector3 world = t.TransformPoint(new Vector3(k == 0 ? 1.46f : -1.46f, 0f, 0f));
                float[] s = ToScreen(world);
                ends[3 * k] = s[0];
                ends[3 * k + 1] = s[1];
                ends[3 * k + 2] = s[2] > 0f && Meets(block, new Vector3(s[0], s[1], 0f)) ? 1f : 0f;
            }
            line.Add(key, ends);
        }

        private void LogAim(int frame)
        {
            Json line = new Json("aim").Add("frame", frame).Add("state", GameplayController.State)
                            .Add("push", m_Pusher.state).Add("placer", m_Placer.state)
                            .Add("settled", GameplayController.Orbit.IsSettled())
                            .Add("top", m_Builder.layerCount);
            m_Picker.ShowPickProxies();
            int[] middles = new int[16];
            int[] middleClasses = new int[16];
            for (int j = 1; j <= 15; ++j)
            {
                BlockRecord middle = m_Builder.CentreBlock(m_Builder.layers[j]);
                middles[j] = middle != null ? middle.index : -1;
                middleClasses[j] = middle != null ? middle.frictionClass : -1;
                if (middle != null)
                    AddEnds(line, "ends" + j, middle);
            }
            line.Add("middles", middles).Add("middleClass", middleClasses);
            // The loosest block of each layer (the lowest friction class,
            // the first in slot order of those): the one a player who feels
            // the tower takes.
            int[] loose = new int[16];
            int[] looseClasses = new int[16];
            for (int j = 1; j <= 15; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                BlockRecord loosest = null;
                for (int k = 0; k < layer.blockCount; ++k)
                    if (loosest == null || layer.blocks[k].frictionClass < loosest.frictionClass)
                        loosest = layer.blocks[k];
                loose[j] = loosest != null ? loosest.index : -1;
                looseClasses[j] = loosest != null ? loosest.frictionClass : -1;
                if (loosest != null)
                    AddEnds(line, "looseEnds" + j, loosest);
            }
            line.Add("loose", loose).Add("looseClass", looseClasses);
            BlockRecord selected = m_Picker.SelectedBlock();
            line.Add("selected", selected != null ? selected.index : -1);
            if (selected != null)
                AddEnds(line, "selectedEnds", selected);
            m_Picker.HidePickProxies();
            if (m_Placer.placedBlock != null && GameplayController.State == GameplayController.kPlacing)
                line.Add("placed", ToScreen(m_Placer.placedBlock.gameObject.transform.position));
            TowerObserver.Log(line);
        }

        // The quit comes in the middle of a frame (going home quits the
        // player): what that frame changed is logged as the next frame's.
        public void LogResultsQuit()
        {
            if (m_Results != null)
                m_Results.Frame(m_Frame + 1);
            m_HudView.Log(m_Frame + 1);
        }

        public void LogResult()
        {
            uint hash = TowerBlocks.kHashStart;
            int top = m_Builder.layerCount;
            for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
            {
                Transform block = m_Builder.blockRecords[i].gameObject.transform;
                hash = TowerBlocks.HashPose(hash, block.position, block.rotation);
            }
            // The tower stands when every block of the complete layers lies
            // at its layer's height within half a block.
            bool stands = true;
            for (int j = 0; j < top; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    float y = layer.blocks[k].gameObject.transform.position.y;
                    float expected = j * 0.58f + 0.28f;
                    if (Mathf.Abs(y - expected) > 0.3f)
                        stands = false;
                }
            }
            // Where the blocks that players placed lie on the screen.
            System.Collections.Generic.List<float> points = new System.Collections.Generic.List<float>();
            foreach (BlockRecord b in m_Builder.blockRecords)
                if (b.placeFlag == 1)
                    points.AddRange(ToScreen(b.gameObject.transform.position));
            float[] forces = { BlockPushController.PushForce(0), BlockPushController.PushForce(7),
                               BlockPushController.PushForce(17), BlockPushController.PushForce(25) };
            TowerObserver.Log(new Json("play").Add("frame", m_Frame).Add("state", GameplayController.State)
                                  .Add("top", top).Add("building", m_Builder.buildingLayer.blockCount)
                                  .Add("stands", stands).Add("hash", hash.ToString("x8"))
                                  .Add("placedPoints", points.ToArray()).Add("forces", forces));
        }
    }
}
