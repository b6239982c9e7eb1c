using System;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // A local game of several players on one device (VEXIL_LOCAL_GAME
    // "Name,Name,..." in a play run; the observer makes the game type 32
    // with those names). The first player takes one turn through the
    // game's scripts (ScriptedTurns: push a middle block out, drop it on
    // top), so that the tower settles after a move; every later player's
    // turn throws the upper layers sideways 60 frames into pushing, so that the tower
    // falls and that player leaves the game. The names are dismissed by the
    // taps of the run's touch replay. It logs:
    //   "turnShown"   a player's name shown (the message state entered):
    //                 the turn state's current player, the name shown and
    //                 the players still in
    //   "turnTaken"   the tap that took the message away (pushing entered)
    //   "settled"     the tower settling after the first player's move
    //   "sway"        every frame of the settling and two after: the
    //                 swaying stack's offsets from rest, the sines of their
    //                 phases, the wobble, which of quads 8 to 11 show
    //   "collapse"    the collapse's wait begun
    //   "eliminated"  the collapse decided: frames since its wait began,
    //                 the players still in, whether the tower stands again
    //                 on the layers of the turn's start (with the blocks
    //                 that do not, "off"); "restored" the same a second later
    //   "turnShown"   also the status line that names the player on the
    //                 in-game interface, with its rectangle on the screen
    //   "winner"      the results entered: the finishing order, the winner
    //                 and the turn state's name for it; the results menu's
    //                 winner line ("menuName") and caption with their
    //                 rectangles, and its panel's; the player quits 30
    //                 frames later
    public class LocalGameRound
    {
        public const int kKnockFrame = 60;

        private readonly TowerBuilder m_Builder;
        private readonly TowerBlock m_TowerBlock;
        private readonly ScriptedTurns m_Scripted;
        private int m_State = -1;
        private int m_PushingFrames;
        private int m_Turn;
        private int m_CollapseFrame = -1;
        private int m_StartLayers;
        private int m_ResultsFrame = -1;
        private float m_LastWobble;
        private int m_LastSettlingFrame = -10;
        private int m_EliminatedFrame = -1;
        public const int kRestoredFrames = 60;
        public const int kResultsFrames = 30;

        public LocalGameRound(GameObject gameplay, TowerBuilder builder)
        {
            m_Builder = builder;
            m_TowerBlock = (TowerBlock)gameplay.GetComponent(typeof(TowerBlock));
            m_Scripted = new ScriptedTurns(gameplay, builder, 1, 1);
        }

        private static string PlayersIn()
        {
            TurnState turns = GameplayController.Turns;
            string text = "";
            for (int i = 0; turns.playerInGame != null && i < turns.playerInGame.Length; ++i)
                if (turns.playerInGame[i])
                    text += i;
            return text;
        }

        public void Frame(int frame)
        {
            int state = GameplayController.State;
            int last = m_State;
            m_State = state;
            TurnState turns = GameplayController.Turns;
            if (state == GameplayController.kMessage && last != GameplayController.kMessage)
            {
                ++m_Turn;
                m_PushingFrames = 0;
                m_StartLayers = m_Builder.layerCount;
                InGameInterface ui = HudSetup.inGameInterface;
                Json shown = new Json("turnShown").Add("frame", frame).Add("turn", m_Turn)
                                 .Add("player", turns.currentPlayer).Add("name", InfoTextDisplay.message ?? "")
                                 .Add("in", PlayersIn()).Add("top", m_Builder.layerCount).Add("stands", Stands())
                                 .Add("off", Offenders());
                if (ui != null)
                    shown = Text(shown, "status", ui.statusText);
                TowerObserver.Log(shown);
            }
            if (state == GameplayController.kPushing && last == GameplayController.kMessage)
                TowerObserver.Log(new Json("turnTaken").Add("frame", frame).Add("player", turns.currentPlayer));
            if (state == GameplayController.kSettling && last != GameplayController.kSettling)
                TowerObserver.Log(new Json("settled").Add("frame", frame).Add("player", turns.currentPlayer));
            if (state == GameplayController.kCollapsing && last != GameplayController.kCollapsing)
            {
                m_CollapseFrame = frame;
                TowerObserver.Log(new Json("collapse").Add("frame", frame).Add("player", turns.currentPlayer));
            }
            Sway(frame, state);
            if (m_EliminatedFrame >= 0 && frame - m_EliminatedFrame == kRestoredFrames)
                TowerObserver.Log(new Json("restored").Add("frame", frame).Add("stands", Stands())
                                      .Add("off", Offenders()));
            if (last == GameplayController.kCollapsing && state != GameplayController.kCollapsing)
                m_EliminatedFrame = frame;
            if (last == GameplayController.kCollapsing && state != GameplayController.kCollapsing)
                TowerObserver.Log(new Json("eliminated").Add("frame", frame).Add("after", frame - m_CollapseFrame)
                                      .Add("state", state).Add("in", PlayersIn()).Add("top", m_Builder.layerCount)
                                      .Add("startTop", m_StartLayers).Add("stands", Stands()).Add("off", Offenders())
                                      .Add("gravity", Physics.gravity.y));
            if (state == GameplayController.kResults && last != GameplayController.kResults)
            {
                m_ResultsFrame = frame;
                Json winner = new Json("winner").Add("frame", frame).Add("order", ApplicationController.finishingOrder)
                                  .Add("first", turns.GetFirstActivePlayer()).Add("name", turns.GetWinnerName());
                // What the results menu shows: the winner's line, its
                // caption and the panel behind them.
                InGameMenu menu = HudSetup.inGameMenu;
                if (menu != null)
                {
                    winner = Text(winner, "menuName", menu.textItems[2]);
                    winner = Text(winner, "menuCaption", menu.textItems[1]);
                    if (menu.panelQuad != null)
                        winner.Add("panelRect", ScreenRect(menu.panelQuad.guiTexture))
                            .Add("panelShown", menu.panelQuad.gameObject.active);
                }
                TowerObserver.Log(winner);
            }
            // The results stay up a moment (the screenshot's frame), then the player quits.
            if (m_ResultsFrame >= 0 && frame - m_ResultsFrame == kResultsFrames)
                Application.Quit();
            if (m_Turn == 1 && (state == GameplayController.kPushing || state == GameplayController.kReturning
                                || state == GameplayController.kPlacing))
                m_Scripted.Frame(frame);
            if (m_Turn > 1 && state == GameplayController.kPushing && ++m_PushingFrames == kKnockFrame)
                Knock(frame);
        }

        // A text quad as the player draws it: its text, whether it is
        // active and its rectangle on the screen (pixels, y up).
        private static Json Text(Json json, string name, TextQuad quad)
        {
            if (quad == null)
                return json.Add(name, "none");
            return json.Add(name, quad.guiText.text).Add(name + "Shown", quad.gameObject.active)
                .Add(name + "Rect", ScreenRect(quad.guiText));
        }

        private static float[] ScreenRect(GUIElement element)
        {
            Rect r = element.GetScreenRect();
            return new float[] { r.left, r.top, r.width, r.height };
        }

        // While the tower settles after a move the stack sways: how far each
        // of its three sprites stands from its rest (from the mesh), the
        // sine of its phase, and the wobble of this frame and the last.
        private void Sway(int frame, int state)
        {
            InGameInterface ui = HudSetup.inGameInterface;
            float wobble = m_Builder.wobble;
            if (ui != null && ui.hudMesh != null && ui.swayPhases != null
                && (state == GameplayController.kSettling || frame - m_LastSettlingFrame <= 2))
            {
                float[] offsets = new float[3], sines = new float[3];
                for (int k = 0; k < 3; ++k)
                {
                    Vector2 size = InfoTextDisplay.atlasHalfSizes[3 + k];
                    offsets[k] = ui.hudMesh.vertices[4 * (8 + k)].x + QuadBuilder.halfScreenWidth + size.x - ui.swayBaseX;
                    sines[k] = Mathf.PeriodicWave(ui.swayPhases[2 - k]);
                }
                bool[] shown = { ui.quadVisible[8], ui.quadVisible[9], ui.quadVisible[10], ui.quadVisible[11] };
                TowerObserver.Log(new Json("sway").Add("frame", frame).Add("state", state).Add("offsets", offsets)
                                      .Add("sines", sines).Add("wobble", wobble).Add("lastWobble", m_LastWobble)
                                      .Add("shown", shown));
            }
            m_LastWobble = wobble;
            if (state == GameplayController.kSettling)
                m_LastSettlingFrame = frame;
        }

        // The upper layers thrown sideways: the tower falls.
        private void Knock(int frame)
        {
            m_TowerBlock.ReleaseAll();
            m_TowerBlock.ReleaseEveryLayer();
            for (int j = 10; j < m_Builder.layerCount; ++j)
                for (int k = 0; k < m_Builder.layers[j].blockCount; ++k)
                    m_Builder.layers[j].blocks[k].gameObject.rigidbody.velocity = new Vector3(4f + 0.4f * (j - 10), 0f, 1f);
            TowerObserver.Log(new Json("knocked").Add("frame", frame));
        }

        // The blocks of the complete layers that lie off their layer's height.
        private string Offenders()
        {
            string text = "";
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                {
                    Vector3 p = layer.blocks[k].gameObject.transform.position;
                    if (Math.Abs(p.y - (j * 0.58f + 0.28f)) > 0.3f)
                        text += " " + layer.blocks[k].index + "@" + j + ":" + p.x + "," + p.y + "," + p.z;
                }
            }
            return text;
        }

        // Every block of the complete layers lies at its layer's height.
        private bool Stands()
        {
            for (int j = 0; j < m_Builder.layerCount; ++j)
            {
                LayerRecord layer = m_Builder.layers[j];
                for (int k = 0; k < layer.blockCount; ++k)
                    if (Math.Abs(layer.blocks[k].gameObject.transform.position.y - (j * 0.58f + 0.28f)) > 0.3f)
                        return false;
            }
            return true;
        }
    }
}
