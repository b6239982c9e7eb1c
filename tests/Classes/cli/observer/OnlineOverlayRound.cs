using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;
using Object = MirelEngine.Object;

namespace VexilTests
{
    // The in-game interface's picture-message panel in an online game
    // (VEXIL_ONLINE "panel" in a play run; the observer makes the game type
    // 33). Once play runs (frame F = the first frame of pushing):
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
        private readonly AsyncPlayClient m_Client;
        private InGameInterface m_Interface;
        private int m_Start = -1;
        private int m_Opened;
        private bool m_WasOpen;
        private string m_Typed;

        public OnlineOverlayRound(GameObject gameplay, string mode)
        {
            m_Mode = mode;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            m_Client = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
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
            }
            if (m_Start < 0 || m_Interface == null)
                return;
            int f = frame - m_Start;
            if (m_Mode == "panel")
                Panel(frame, f);
        }

        private void Panel(int frame, int f)
        {
            InGameInterface ui = m_Interface;
            if (f == 0)
                Time.timeScale = 0.5f;
            if (m_WasOpen && !ui.panelOpen)
                TowerObserver.Log(new Json("sent").Add("frame", frame).Add("message", m_Client.gameList.gameText ?? "(null)")
                                      .Add("timeScale", Time.timeScale).Add("typed", ui.messageText ?? ""));
            if (f == 10 || (f > 11 && !ui.panelOpen && m_Opened < 4))
            {
                m_Client.gameList.gameText = "(unsent)";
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
