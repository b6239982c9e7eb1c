using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The results menu in a play run (VEXIL_RESULTS): at frame 30 of
    // Pushing the game goes into its collapse and ends; the menu that opens
    // is logged ("results": each text item's text, reference position,
    // anchor and whether it shows; the panel, pictures and buttons with
    // their reference positions and screen rectangles; the icon stack's
    // middle pieces; the fanfare; the coins), then every frame until the
    // player quits the state, the game's state, the calls of leaving play
    // and what the profile recorded ("resultsFrame"). The replay of the run
    // presses the buttons where the first run logged them.
    //   "classic" a tower game of 18 layers (not above the board's minimum)
    //   "target"  a target game that ends with 60000 points, its score record
    //             named and 3 target games played before
    public class ResultsCases
    {
        private readonly string m_Case;
        private readonly GameplayController m_Gameplay;
        private readonly RandomTargetMode m_Target;
        private readonly ApplicationController m_App;
        private readonly GameAudio m_Audio;
        private int m_PushingFrames;
        private bool m_Logged;
        private int m_Events;

        public const int kEndFrame = 30;

        public ResultsCases(GameObject gameplay, string which)
        {
            m_Case = which;
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            m_Target = (RandomTargetMode)gameplay.GetComponent(typeof(RandomTargetMode));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            m_App = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            m_Audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            if (which == "target")
            {
                m_App.session.mode = 30;
                ProfileManager.EnsureLoaded();
                ProfileManager.bestScores[1].name = "Ann";
                ProfileManager.stats[1] = 3;
            }
        }

        private static float[] Reference(GameObject quad)
        {
            Vector3 p = quad.transform.position;
            return new float[] { p.x * 320f, p.y * 480f, p.z };
        }

        private static float[] ScreenRect(GUIElement element)
        {
            Rect r = element.GetScreenRect();
            return new float[] { r.left, r.top, r.width, r.height };
        }

        private static Json Image(Json json, string name, ImageQuad quad)
        {
            if (quad == null)
                return json.Add(name, "none");
            return json.Add(name + "At", Reference(quad.gameObject)).Add(name + "Rect", ScreenRect(quad.guiTexture))
                .Add(name + "Shown", quad.gameObject.active);
        }

        public void Frame(int frame)
        {
            int state = GameplayController.State;
            if (state == GameplayController.kPushing && ++m_PushingFrames == kEndFrame)
            {
                if (m_Case == "target")
                    m_Target.totalScore = 60000;
                m_Gameplay.EnterCollapsing();
            }
            InGameMenu menu = HudSetup.inGameMenu;
            if (!m_Logged && menu != null && state == GameplayController.kResults)
            {
                m_Logged = true;
                m_Events = AchievementTracker.events;
                Json json = new Json("results").Add("frame", frame).Add("case", m_Case)
                                .Add("scoreClass", menu.scoreClass).Add("score", menu.score)
                                .Add("resultPanel", menu.showsResultPanel).Add("coins", ProfileManager.coins)
                                .Add("fanfare", GameAudio.IsSoundPlaying(7)).Add("enabled", menu.enabled);
                for (int i = 0; i < 3; ++i)
                {
                    TextQuad item = menu.textItems[i];
                    if (item == null)
                        continue;
                    json.Add("text" + i, item.guiText.text).Add("text" + i + "At", Reference(item.gameObject))
                        .Add("text" + i + "Anchor", item.guiText.anchor).Add("text" + i + "Shown", item.gameObject.active);
                }
                json = Image(json, "panel", menu.panelQuad);
                json = Image(json, "picture", menu.pictureQuad);
                json = Image(json, "retry", menu.retryButton);
                json = Image(json, "exit", menu.exitButton);
                int middles = 0;
                for (int i = 2; i < 6; ++i)
                    if (HudSetup.infoTextDisplay.iconQuads[i].gameObject.active)
                        ++middles;
                TowerObserver.Log(json.Add("stackCount", middles));
            }
            if (!m_Logged)
                return;
            int[] codes = AchievementTracker.CodesSince(ref m_Events);
            TowerObserver.Log(new Json("resultsFrame").Add("frame", frame).Add("state", state)
                                  .Add("menuOpen", menu != null && menu.enabled).Add("home", m_App.frontEndReturns)
                                  .Add("towerGone", GameplayController.Builder != null && GameplayController.Builder.layerCount == 0)
                                  .Add("events", codes).Add("best", ProfileManager.bestScores[1].score)
                                  .Add("scoreReset", m_Target.totalScore == 0));
        }
    }
}
