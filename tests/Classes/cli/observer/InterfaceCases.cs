using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The in-game interface and the pause panel in a play run. Before the
    // scene starts (Prepare, from the observer's Awake):
    //   VEXIL_GAME_TYPE       the application controller's game type (30 to 33)
    // In the run (Frame, every frame):
    //   VEXIL_INTERFACE off   the interface is switched off before it starts:
    //                         the reference frame without its quads
    //   VEXIL_LAYOUT_FRAME F  "interfaceLayout" at frame F: each quad's
    //                         corners on the screen (pixels, y up; a mirrored
    //                         quad has its left x right of its right x), its
    //                         flag, the digits' UVs, the clock's rectangle
    //   VEXIL_OVERLAY_FRAMES "A B"  the interface's picture panel counts as
    //                         open from frame A to B - 1 (its input is held)
    //   VEXIL_STACK_COUNT N   SetStackCount(N) at frame 40
    //   VEXIL_QUAD_CASES 1    at frame 40 "quadCases": the stack's flags and
    //                         whether quads 3 to 5 and 1 face the camera
    //                         after SetStackCount 1, 2, 5, 3, 1, 0, then
    //                         HideQuad(1) twice, ShowQuad(1) twice and
    //                         ToggleQuad(1) twice
    //   VEXIL_BLOCKED_FRAMES "F N"  from frame F for N frames time runs at
    //                         0.05 and the game state reads 4 (the first
    //                         half) and 15 (the second), then 5 again
    // Logged always: "panelButtons" once the pause panel exists (the buttons
    // its mode offers and where they stand), "panel" when the pause panel opens or closes (state,
    // time scale, the offered buttons' screen rectangles, y up), "marker"
    // when the tower height marker shows or hides, "interfaceInput" when the
    // interface's or the panel's pressed index changes.
    public class InterfaceCases
    {
        private readonly GameplayController m_Gameplay;
        private readonly bool m_Off;
        private readonly int m_LayoutFrame = -1;
        private readonly int m_OverlayFrom = -1, m_OverlayTo = -1;
        private readonly int m_BlockedFrom = -1, m_BlockedFrames;
        private bool m_PanelOpen;
        private int m_MarkerShown = -1;
        private int m_Pressed = -1, m_PanelPressed = -1;
        private bool m_OffDone;
        private bool m_ButtonsLogged;
        private readonly int m_StackCount = -1;
        private readonly bool m_QuadCases;
        public const int kCasesFrame = 40;

        public static void Prepare()
        {
            string type = Environment.GetEnvironmentVariable("VEXIL_GAME_TYPE");
            if (!string.IsNullOrEmpty(type))
            {
                GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
                ((ApplicationController)application.GetComponent(typeof(ApplicationController))).session.mode =
                    int.Parse(type, CultureInfo.InvariantCulture);
            }
        }

        private static int[] Pair(string name)
        {
            string text = Environment.GetEnvironmentVariable(name);
            if (string.IsNullOrEmpty(text))
                return null;
            string[] words = text.Split(' ');
            return new int[] { int.Parse(words[0], CultureInfo.InvariantCulture),
                               int.Parse(words[1], CultureInfo.InvariantCulture) };
        }

        public InterfaceCases(GameObject gameplay)
        {
            m_Gameplay = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            m_Off = Environment.GetEnvironmentVariable("VEXIL_INTERFACE") == "off";
            string layout = Environment.GetEnvironmentVariable("VEXIL_LAYOUT_FRAME");
            if (!string.IsNullOrEmpty(layout))
                m_LayoutFrame = int.Parse(layout, CultureInfo.InvariantCulture);
            int[] overlay = Pair("VEXIL_OVERLAY_FRAMES");
            if (overlay != null)
            {
                m_OverlayFrom = overlay[0];
                m_OverlayTo = overlay[1];
            }
            string stack = Environment.GetEnvironmentVariable("VEXIL_STACK_COUNT");
            if (!string.IsNullOrEmpty(stack))
                m_StackCount = int.Parse(stack, CultureInfo.InvariantCulture);
            m_QuadCases = Environment.GetEnvironmentVariable("VEXIL_QUAD_CASES") == "1";
            int[] blocked = Pair("VEXIL_BLOCKED_FRAMES");
            if (blocked != null)
            {
                m_BlockedFrom = blocked[0];
                m_BlockedFrames = blocked[1];
            }
        }

        public void Frame(int frame)
        {
            InGameInterface face = HudSetup.inGameInterface;
            if (m_Off && !m_OffDone && face != null)
            {
                face.enabled = false;
                m_OffDone = true;
            }
            if (face != null && frame >= m_OverlayFrom && frame <= m_OverlayTo && m_OverlayFrom >= 0)
                face.panelOpen = frame < m_OverlayTo;
            Blocked(frame);
            LogButtons(frame);
            if (frame == kCasesFrame && face != null && m_StackCount >= 0)
                face.SetStackCount(m_StackCount);
            if (frame == kCasesFrame && face != null && m_QuadCases)
                QuadCases(frame, face);
            if (frame == m_LayoutFrame && face != null)
                LogLayout(frame, face);
            LogPanel(frame);
            LogMarker(frame);
            int pressed = face != null ? face.pressedQuad : -1;
            HudButtonPanel panel = HudSetup.hudButtonPanel;
            int panelPressed = panel != null ? panel.pressedIndex : -1;
            if (pressed != m_Pressed || panelPressed != m_PanelPressed)
            {
                m_Pressed = pressed;
                m_PanelPressed = panelPressed;
                TowerObserver.Log(new Json("interfaceInput").Add("frame", frame).Add("pressedQuad", pressed)
                                      .Add("pressedButton", panelPressed));
            }
        }

        private void Blocked(int frame)
        {
            if (m_BlockedFrom < 0 || frame < m_BlockedFrom || frame > m_BlockedFrom + m_BlockedFrames)
                return;
            if (frame == m_BlockedFrom + m_BlockedFrames)
            {
                GameplayController.State = GameplayController.kPushing;
                Time.timeScale = 1f;
                return;
            }
            Time.timeScale = 0.05f;
            GameplayController.State = frame - m_BlockedFrom < m_BlockedFrames / 2 ? 4 : 15;
        }

        // "flags/facing" of quads 3, 4, 5 and 1: 1 for a set flag or a quad
        // that faces the camera (its left edge left of its right edge).
        private static string Quads(InGameInterface face)
        {
            string flags = "", facing = "";
            foreach (int q in new int[] { 3, 4, 5, 1 })
            {
                flags += face.quadVisible[q] ? "1" : "0";
                facing += face.hudMesh.vertices[4 * q].x < face.hudMesh.vertices[4 * q + 1].x ? "1" : "0";
            }
            return flags + "/" + facing;
        }

        private static void QuadCases(int frame, InGameInterface face)
        {
            System.Collections.Generic.List<string> steps = new System.Collections.Generic.List<string>();
            foreach (int count in new int[] { 1, 2, 5, 3, 1, 0 })
            {
                face.SetStackCount(count);
                steps.Add("stack" + count + " " + Quads(face));
            }
            face.HideQuad(1);
            steps.Add("hide " + Quads(face));
            face.HideQuad(1);
            steps.Add("hide " + Quads(face));
            face.ShowQuad(1);
            steps.Add("show " + Quads(face));
            face.ShowQuad(1);
            steps.Add("show " + Quads(face));
            face.ToggleQuad(1);
            steps.Add("toggle " + Quads(face));
            face.ToggleQuad(1);
            steps.Add("toggle " + Quads(face));
            QuadBuilder.UpdateVertices(face.hudMesh);
            TowerObserver.Log(new Json("quadCases").Add("frame", frame).Add("steps", string.Join(", ", steps.ToArray())));
        }

        // A quad's corners on the screen, in pixels with y up.
        private static float[] Corners(QuadMesh mesh, int quad)
        {
            float c = QuadBuilder.halfScreenWidth;
            float w = Screen.width, h = Screen.height;
            Vector3 topLeft = mesh.vertices[4 * quad], bottomRight = mesh.vertices[4 * quad + 3];
            return new float[] { (topLeft.x / c + 1f) * 0.5f * w, (topLeft.y / 240f + 1f) * 0.5f * h,
                                 (bottomRight.x / c + 1f) * 0.5f * w, (bottomRight.y / 240f + 1f) * 0.5f * h };
        }

        private static float[] ScreenRect(GUIElement element)
        {
            Rect r = element.GetScreenRect();
            return new float[] { r.x, r.y, r.width, r.height };
        }

        private static void LogLayout(int frame, InGameInterface face)
        {
            Json line = new Json("interfaceLayout").Add("frame", frame).Add("screen",
                                                                            new int[] { Screen.width, Screen.height });
            for (int i = 0; i < InGameInterface.kQuadCount; ++i)
                line.Add("quad" + i, Corners(face.hudMesh, i));
            line.Add("visible", face.quadVisible);
            Vector2[] uv = face.hudMesh.uv;
            line.Add("digitUv", new float[] { uv[24].x, uv[24].y, uv[27].x, uv[27].y, uv[28].x, uv[28].y, uv[31].x,
                                              uv[31].y });
            line.Add("clock", ScreenRect(face.clockText.guiText)).Add("clockActive", face.clockText.gameObject.active);
            line.Add("horizontalScale", QuadBuilder.horizontalScale);
            TowerObserver.Log(line);
        }

        private void LogPanel(int frame)
        {
            HudButtonPanel panel = HudSetup.hudButtonPanel;
            bool open = panel != null && m_Gameplay.IsButtonPanelOpen();
            if (open == m_PanelOpen)
                return;
            m_PanelOpen = open;
            Json line = new Json("panel").Add("frame", frame).Add("open", open).Add("state", GameplayController.State)
                            .Add("timeScale", Time.timeScale)
                            .Add("clockRunning", GameplayController.Clock.IsRunning());
            for (int i = 0; i < 4; ++i)
            {
                ImageQuad quad = panel.buttonQuads[i];
                if (quad == null)
                    continue;
                Vector3 at = quad.gameObject.transform.position;
                line.Add("button" + i, ScreenRect(quad.guiTexture))
                    .Add("at" + i, new float[] { at.x * 320f, at.y * 480f })
                    .Add("active" + i, quad.gameObject.active);
            }
            TowerObserver.Log(line);
        }

        // The buttons that the panel offers and where they stand (reference
        // pixels), once it exists.
        private void LogButtons(int frame)
        {
            HudButtonPanel panel = HudSetup.hudButtonPanel;
            if (m_ButtonsLogged || panel == null || panel.buttonQuads == null)
                return;
            m_ButtonsLogged = true;
            Json line = new Json("panelButtons").Add("frame", frame).Add("offered", HudButtonPanel.buttonVisible)
                            .Add("enabled", panel.enabled);
            for (int i = 0; i < 4; ++i)
            {
                ImageQuad quad = panel.buttonQuads[i];
                if (quad == null)
                    continue;
                Vector3 at = quad.gameObject.transform.position;
                line.Add("at" + i, new float[] { at.x * 320f, at.y * 480f }).Add("active" + i, quad.gameObject.active);
            }
            TowerObserver.Log(line);
        }

        private void LogMarker(int frame)
        {
            TowerHeightMarker marker = (TowerHeightMarker)m_Gameplay.GetComponent(typeof(TowerHeightMarker));
            int shown = marker == null ? -1 : marker.enabled ? 1 : 0;
            if (shown == m_MarkerShown)
                return;
            m_MarkerShown = shown;
            TowerObserver.Log(new Json("recordMarker").Add("frame", frame).Add("shown", shown)
                                  .Add("text", marker != null ? marker.labelText : ""));
        }
    }
}
