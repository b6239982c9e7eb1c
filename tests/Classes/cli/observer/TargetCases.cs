using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The target game (game type 30, VEXIL_GAME_TYPE) in a play run. It logs
    //   "target"     every change of the rules' score, streak, whole clock
    //                seconds, the clock's running, the pending shield or the
    //                rules' enabled flag
    // and with VEXIL_TARGET:
    //   "shield"     60 frames of pushing after the first booked turn, the
    //                rules get a pending shield (the block just placed
    //                carries it) and the upper layers are thrown off the tower
    //   "end"        the same throw without a shield
    //   "timeout"    5 frames of pushing after the first booked turn the
    //                clock is set to 0:01 ("timedOut" when the rules hand
    //                the game over)
    //   "rings"      30 frames into play, the four target rings of colours
    //                0 to 3 start round the top layers; 24 frames later
    //                "ringPoints" gives the first ring's phase and where the
    //                middles of its four corners show on the screen (pixels,
    //                y up), and the player quits; "norings" quits alike
    //                without them
    //   "hud"        30 frames into play the score is set to 4250 and the
    //                HUD starts banner 1; 15 frames later "hudRects" gives
    //                the screen size and the score and clock texts' screen
    //                rectangles (pixels, y up), and the player quits
    //   "buttons"    the start hint is not shown; "panel" at every change
    //                of the button panel's state (open, the time scale)
    //   "feel"       a scripted player (ScriptedTurns) takes the first
    //                turn, then as "shield"
    // "knocked" when the layers are thrown; "restored" when a forgiven
    // collapse hands play back (the frames spent collapsing, the top layer,
    // whether the tower stands); "standing" 30 s of play later (whether
    // every block of the complete layers still lies at its layer's height),
    // and the player quits; "targetOver" when the game reaches Results (the
    // score and minutes recorded), and the player quits.
    public class TargetCases
    {
        public const int kKnockFrames = 60;
        public const int kTimeoutFrames = 5;
        public const int kRingsFrame = 30, kRingsShown = 24, kHudShown = 15;
        public const float kStandSeconds = 30f;

        private readonly GameplayController m_Gameplay;
        private readonly TowerBuilder m_Builder;
        private readonly TowerBlock m_TowerBlock;
        private readonly BlockPlacer m_Placer;
        private readonly RandomTargetMode m_Mode;
        private readonly string m_Scene;
        private readonly ScriptedTurns m_Scripted;
        private string m_Last = "";
        private int m_State = -1;
        private int m_Booked;
        private int m_PushingAfterBooking;
        private bool m_Knocked;
        private int m_CollapseFrames;
        private float m_RestoredSeconds = -1f;
        private Vector3[] m_Restored;
        private bool m_TimedOut;
        private bool m_PanelOpen;

        // False where another game follows (PlayLog's scripted games).
        public bool quitWhenStanding = true;
        // Whether "standing" was logged.
        public bool Standing { get; private set; }

        public TargetCases(GameObject gameplay, TowerBuilder builder, string scene, int seed)
        {
            m_Builder = builder;
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            m_TowerBlock = (TowerBlock)gameplay.GetComponent(typeof(TowerBlock));
            m_Placer = (BlockPlacer)gameplay.GetComponent(typeof(BlockPlacer));
            m_Mode = (RandomTargetMode)gameplay.GetComponent(typeof(RandomTargetMode));
            m_Scene = scene ?? "";
            if (m_Scene == "feel")
                m_Scripted = new ScriptedTurns(gameplay, builder, 2, seed);
        }

        public void Frame(int frame)
        {
            int state = GameplayController.State;
            int last = m_State;
            m_State = state;
            if (last == GameplayController.kPlacing && state == GameplayController.kPushing)
                ++m_Booked;
            if (m_Scripted != null && m_Booked == 0)
                m_Scripted.Frame(frame);
            LogRules(frame);
            if (m_Scene == "")
                return;
            if (m_Scene == "buttons")
            {
                bool open = HudSetup.hudButtonPanel != null && HudSetup.hudButtonPanel.enabled;
                if (open != m_PanelOpen)
                {
                    m_PanelOpen = open;
                    TowerObserver.Log(new Json("panel").Add("frame", frame).Add("open", open)
                                          .Add("timeScale", Time.timeScale));
                }
                return;
            }
            if (m_Scene == "hud")
            {
                Hud(frame, state);
                return;
            }
            if (m_Scene == "rings" || m_Scene == "norings")
            {
                Rings(frame, state);
                return;
            }
            if (m_Booked > 0 && state == GameplayController.kPushing && !m_Knocked)
            {
                ++m_PushingAfterBooking;
                if (m_Scene == "timeout" && m_PushingAfterBooking == kTimeoutFrames)
                {
                    m_Knocked = true;
                    m_Mode.SetClock(0f, 1f);
                    TowerObserver.Log(new Json("clockSet").Add("frame", frame).Add("score", m_Mode.totalScore));
                }
                else if (m_Scene != "timeout" && m_PushingAfterBooking == kKnockFrames)
                    Knock(frame);
            }
            if (m_Scene == "timeout" && m_Knocked && !m_TimedOut && !m_Mode.enabled)
            {
                m_TimedOut = true;
                TowerObserver.Log(new Json("timedOut").Add("frame", frame).Add("state", state)
                                      .Add("clock", m_Mode.ClockText()).Add("score", m_Mode.totalScore));
            }
            if (state == GameplayController.kCollapsing)
                ++m_CollapseFrames;
            if (m_Knocked && last == GameplayController.kCollapsing && state == GameplayController.kPushing)
            {
                m_RestoredSeconds = 0f;
                m_Restored = Poses();
                TowerObserver.Log(new Json("restored").Add("frame", frame).Add("collapseFrames", m_CollapseFrames)
                                      .Add("top", m_Builder.layerCount).Add("lowestLayerOff", LowestLayerOff())
                                      .Add("shield", m_Mode.shieldPending).Add("enabled", m_Mode.enabled)
                                      .Add("state", state));
            }
            if (m_RestoredSeconds >= 0f)
            {
                m_RestoredSeconds += Time.deltaTime;
                if (m_RestoredSeconds >= kStandSeconds)
                {
                    TowerObserver.Log(new Json("standing").Add("frame", frame).Add("seconds", m_RestoredSeconds)
                                          .Add("moved", MostMoved()).Add("lowestLayerOff", LowestLayerOff())
                                          .Add("top", m_Builder.layerCount).Add("state", state));
                    if (quitWhenStanding)
                        Application.Quit();
                    Standing = true;
                    m_RestoredSeconds = -1f;
                }
            }
            if (state == GameplayController.kResults && last != GameplayController.kResults)
            {
                ApplicationController app = GameplayController.AppControl;
                TowerObserver.Log(new Json("targetOver").Add("frame", frame).Add("finalScore", app.GetResultCountA())
                                      .Add("finalTargetTime", app.GetResultValueA())
                                      .Add("score", m_Mode.totalScore));
                Application.Quit();
            }
        }

        private void LogRules(int frame)
        {
            GameClock clock = GameplayController.Clock;
            int seconds = (int)clock.GetTotalSeconds();
            string now = m_Mode.totalScore + " " + m_Mode.streak + " " + seconds + " " + clock.IsRunning() + " "
                         + m_Mode.shieldPending + " " + m_Mode.enabled;
            if (now == m_Last)
                return;
            m_Last = now;
            TowerObserver.Log(new Json("target").Add("frame", frame).Add("score", m_Mode.totalScore)
                                  .Add("streak", m_Mode.streak).Add("seconds", seconds)
                                  .Add("clock", m_Mode.ClockText()).Add("running", clock.IsRunning())
                                  .Add("shield", m_Mode.shieldPending).Add("enabled", m_Mode.enabled)
                                  .Add("coins", m_Mode.coins).Add("state", GameplayController.State));
        }

        private void Hud(int frame, int state)
        {
            if (state != GameplayController.kPushing)
                return;
            ++m_PushingAfterBooking;
            GameHud hud = HudSetup.gameHud;
            if (m_PushingAfterBooking == kRingsFrame)
            {
                m_Mode.totalScore = 4250;
                hud.SetEffectLevel(1);
            }
            if (m_PushingAfterBooking != kRingsFrame + kHudShown)
                return;
            Rect score = hud.scoreText.guiText.GetScreenRect();
            Rect clock = hud.clockText.guiText.GetScreenRect();
            TowerObserver.Log(new Json("hudRects").Add("frame", frame).Add("width", Screen.width)
                                  .Add("height", Screen.height).Add("scale", QuadBuilder.horizontalScale)
                                  .Add("score", new float[] { score.x, score.y, score.width, score.height })
                                  .Add("clock", new float[] { clock.x, clock.y, clock.width, clock.height })
                                  .Add("scoreText", hud.scoreText.guiText.text)
                                  .Add("clockText", hud.clockText.guiText.text)
                                  .Add("bannerTime", hud.meshEffect.animationTime));
            Application.Quit();
        }

        private void Rings(int frame, int state)
        {
            if (state != GameplayController.kPushing)
                return;
            ++m_PushingAfterBooking;
            if (m_PushingAfterBooking == kRingsFrame && m_Scene == "rings")
            {
                m_Mode.marker.ShowTargets(new int[] { 0, 1, 2, 3 }, 4);
                m_Mode.marker.StartPulse();
            }
            if (m_PushingAfterBooking != kRingsFrame + kRingsShown)
                return;
            Camera eye = Camera.main;
            TargetRingSlot ring = m_Mode.marker.slots[0];
            float[] points = new float[8];
            for (int wall = 0; wall < 4; ++wall)
            {
                float angle = (wall + 0.5f) * 0.5f * (float)Math.PI;
                Vector3 corner = ring.position + new Vector3((float)Math.Sin(angle), 0f, (float)Math.Cos(angle))
                                                     * (1.5f * (float)Math.Sqrt(2.0) * ring.phase);
                Vector3 p = eye.WorldToScreenPoint(corner);
                points[2 * wall] = p.x;
                points[2 * wall + 1] = p.y;
            }
            TowerObserver.Log(new Json("ringPoints").Add("frame", frame).Add("phase", ring.phase)
                                  .Add("enabled", m_Mode.marker.enabled).Add("points", points));
            Application.Quit();
        }

        private void Knock(int frame)
        {
            m_Knocked = true;
            if (m_Scene == "shield" || m_Scene == "feel")
            {
                BlockRecord placed = m_Placer.placedBlock;
                m_Mode.shieldPending = true;
                m_Mode.shieldIndex = placed != null ? placed.index : 0;
            }
            // The layer bodies and fused runs give their blocks back first.
            m_TowerBlock.ReleaseAll();
            m_TowerBlock.ReleaseEveryLayer();
            for (int j = 10; j < m_Builder.layerCount; ++j)
                for (int k = 0; k < m_Builder.layers[j].blockCount; ++k)
                    m_Builder.layers[j].blocks[k].gameObject.rigidbody.velocity =
                        new Vector3(4f + 0.4f * (j - 10), 0f, 1f);
            TowerObserver.Log(new Json("knocked").Add("frame", frame).Add("scene", m_Scene)
                                  .Add("shield", m_Mode.shieldPending).Add("top", m_Builder.layerCount));
        }

        private Vector3[] Poses()
        {
            Vector3[] poses = new Vector3[m_Builder.blockRecords.Length];
            for (int b = 0; b < poses.Length; ++b)
                poses[b] = m_Builder.GetBlock(b).gameObject.transform.position;
            return poses;
        }

        // How far the block that moved most has gone since the restore.
        private float MostMoved()
        {
            float most = 0f;
            for (int b = 0; b < m_Restored.Length; ++b)
                most = Mathf.Max(most, (m_Builder.GetBlock(b).gameObject.transform.position - m_Restored[b]).length);
            return most;
        }

        // The lowest complete layer with a block more than half a layer
        // below or above the height the stacked layers give it (the layers
        // sit a little into each other), or -1.
        private int LowestLayerOff()
        {
            float bottom = m_Builder.layers[0].blocks[0].gameObject.transform.position.y;
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    float y = layer.blocks[k].gameObject.transform.position.y;
                    if (Mathf.Abs(y - bottom - j * 0.57f) > 0.29f)
                        return j;
                }
            }
            return -1;
        }
    }
}
