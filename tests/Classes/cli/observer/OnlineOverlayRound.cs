using System;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;
using Object = MirelEngine.Object;

namespace VexilTests
{
    // The in-game interface's online overlays and picture-message panel in
    // an online game (VEXIL_ONLINE "overlays" or "panel" in a play run; the
    // observer makes the game type 33). Once play runs (frame F = the first
    // frame of pushing) the scripted online client gets the script of
    // VEXIL_ONLINE_SCRIPT, its frames counted from F:
    //   overlays: time stops from F + 10 to F + 20 and from F + 62 to F + 67;
    //             the gameplay state is held at 15 (the replay, controller
    //             paused) from F + 30 to F + 75 while the client's script
    //             brings messages; the
    //             counter is set to 100.5 at F + 40 and to 5 at F + 41.
    //             Logs "overlay" every frame from F: the status line, the
    //             overlay and status states, quads 8 to 12 shown, the
    //             waiting text, the counter's text and x, the received
    //             picture (its texture's name) and text, the message left.
    //   panel:    time runs at 0.5 from F; the panel opens at F + 10 and again
    //             at F + 11 ("panelBuilt": the same pictures, as many GUI
    //             textures in the scene before and after),
    //             and again whenever it has closed, up to four times. Logs
    //             "panel" when it opens (the grid in screen pixels, the
    //             buttons' screen rectangles) and "sent" when it closes (the
    //             message, the time scale) and "typed" when the text of the
    //             field changes.
    public class OnlineOverlayRound
    {
        private readonly string m_Mode;
        private readonly GameplayController m_Gameplay;
        private readonly AsyncPlayClient m_Client;
        private InGameInterface m_Interface;
        private int m_Start = -1;
        private int m_Opened;
        private bool m_WasOpen;
        private int m_HeldState = -1;
        private string m_Typed;

        public OnlineOverlayRound(GameObject gameplay, string mode)
        {
            m_Mode = mode;
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            m_Client = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
        }

        private static string Name(Texture t)
        {
            return t != null ? t.name : "";
        }

        public void Frame(int frame)
        {
            if (m_Interface == null)
            {
                GameObject hud = GameObject.Find(HudSetup.kHudObject);
                m_Interface = hud != null ? (InGameInterface)hud.GetComponent(typeof(InGameInterface)) : null;
            }
            if (m_Start < 0 && GameplayController.State == GameplayController.kPushing)
            {
                m_Start = frame;
                m_Client.script = Environment.GetEnvironmentVariable("VEXIL_ONLINE_SCRIPT");
                m_Client.scriptFrame = 0;
            }
            if (m_Start < 0 || m_Interface == null)
                return;
            int f = frame - m_Start;
            if (m_Mode == "overlays")
                Overlays(frame, f);
            else if (m_Mode == "panel")
                Panel(frame, f);
        }

        private void Overlays(int frame, int f)
        {
            InGameInterface ui = m_Interface;
            if (f == 10 || f == 62)
                Time.timeScale = 0f;
            if (f == 20 || f == 67)
                Time.timeScale = 1f;
            if (f == 30)
            {
                m_HeldState = GameplayController.State;
                m_Gameplay.enabled = false;
                GameplayController.State = GameplayController.kReplay;
            }
            if (f == 75)
            {
                GameplayController.State = m_HeldState;
                m_Gameplay.enabled = true;
            }
            if (f == 40)
                ui.SetOnlineCounter(100.5f);
            if (f == 41)
                ui.SetOnlineCounter(5f);
            bool[] shown = new bool[5];
            for (int i = 0; i < 5; ++i)
                shown[i] = ui.quadVisible[8 + i];
            TowerObserver.Log(new Json("overlay").Add("frame", frame).Add("f", f).Add("state", GameplayController.State)
                                  .Add("timeScale", Time.timeScale).Add("status", ui.statusText.guiText.text)
                                  .Add("statusState", ui.statusState).Add("overlayState", ui.overlayState)
                                  .Add("quads", shown).Add("waiting", ui.waitingShown)
                                  .Add("waitingText", ui.waitingText.guiText.text)
                                  .Add("counter", ui.counterText.guiText.text)
                                  .Add("counterX", ui.counterText.gameObject.transform.position.x * 320f)
                                  .Add("picture", ui.receivedPictureQuad != null && ui.receivedPictureQuad.gameObject.active
                                                      ? Name(ui.receivedPicture) : "")
                                  .Add("text", ui.receivedText.gameObject.active ? ui.receivedText.guiText.text : "")
                                  .Add("message", m_Client.currentGame.message ?? "(null)")
                                  .Add("clientState", m_Client.state));
        }

        private void Panel(int frame, int f)
        {
            InGameInterface ui = m_Interface;
            if (f == 0)
                Time.timeScale = 0.5f;
            if (m_WasOpen && !ui.panelOpen)
                TowerObserver.Log(new Json("sent").Add("frame", frame).Add("message", m_Client.currentGame.message ?? "(null)")
                                      .Add("timeScale", Time.timeScale).Add("typed", ui.messageText ?? ""));
            if (f == 10 || (f > 11 && !ui.panelOpen && m_Opened < 4))
            {
                m_Client.currentGame.message = "(unsent)";
                ui.OpenPicturePanel();
                ++m_Opened;
                Rect g = ui.gridRect;
                Rect w = ui.writeButtonQuad.guiTexture.GetScreenRect();
                Rect s = ui.skipButtonQuad.guiTexture.GetScreenRect();
                TowerObserver.Log(new Json("panel").Add("frame", frame).Add("opened", m_Opened)
                                      .Add("grid", new float[] { g.x, g.y, g.width, g.height })
                                      .Add("write", new float[] { w.x, w.y, w.width, w.height })
                                      .Add("skip", new float[] { s.x, s.y, s.width, s.height })
                                      .Add("timeScale", Time.timeScale));
            }
            if (f == 11)
            {
                ImageQuad first = ui.pictureQuads[0];
                int before = GuiTextureCount();
                ui.OpenPicturePanel();
                TowerObserver.Log(new Json("panelBuilt").Add("frame", frame)
                                      .Add("same", ui.pictureQuads[0] == first).Add("before", before)
                                      .Add("after", GuiTextureCount()));
            }
            if (ui.messageText != m_Typed)
            {
                m_Typed = ui.messageText;
                TowerObserver.Log(new Json("typed").Add("frame", frame).Add("text", m_Typed ?? "").Add("open", ui.panelOpen)
                                      .Add("keyboard", SysInfoLibPlugin.keyboardOpen));
            }
            m_WasOpen = ui.panelOpen;
        }

        // The GUI textures in the scene.
        private static int GuiTextureCount()
        {
            return Object.FindObjectsOfType(typeof(GUITexture)).Length;
        }
    }
}
