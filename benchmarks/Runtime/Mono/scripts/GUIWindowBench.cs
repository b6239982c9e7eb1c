using MirelEngine;

namespace Bench
{
    // A window over a scroll view of `rows` rows (100 unless the benchmark
    // sets another number), each a label, a button and a toggle, in
    // solid-coloured styles with one-line texts; the view fills the 480 x
    // 320 screen and is scrolled to its top.
    public class GUIWindowBench : MonoBehaviour
    {
        public static int rows = 100;
        public const float RowHeight = 30;

        // The font the skin draws its texts in, set by the benchmark.
        public static Font font;

        static GUISkin s_Skin;
        static GUIStyle s_Label, s_Button, s_Toggle, s_Window;
        static string[] s_Labels;
        bool[] m_Toggles = new bool[0];
        Vector2 m_Scroll;
        Rect m_Window = new Rect(120, 80, 240, 160);

        static Texture2D Solid(Color colour)
        {
            Texture2D texture = new Texture2D(8, 8, 4, false);
            Color[] texels = new Color[64];
            for (int i = 0; i < 64; ++i)
                texels[i] = colour;
            texture.SetPixels(texels, 0);
            texture.Apply();
            return texture;
        }

        static GUIStyle Coloured(Color colour)
        {
            GUIStyle style = new GUIStyle();
            Texture2D texture = Solid(colour);
            style.normal.background = texture;
            style.hover.background = texture;
            style.active.background = texture;
            style.onNormal.background = texture;
            style.normal.textColor = new Color(1, 1, 1, 1);
            style.alignment = 4;
            return style;
        }

        static void MakeStyles()
        {
            if (s_Skin != null && s_Labels.Length == rows)
                return;
            s_Labels = new string[rows];
            for (int i = 0; i < rows; ++i)
                s_Labels[i] = "Row " + i;
            if (s_Skin != null)
                return;
            s_Label = new GUIStyle();
            s_Label.normal.textColor = new Color(1, 1, 1, 1);
            s_Button = Coloured(new Color(0.3f, 0.3f, 0.8f, 1));
            s_Toggle = Coloured(new Color(0.3f, 0.8f, 0.3f, 1));
            s_Window = Coloured(new Color(0.8f, 0.8f, 0.8f, 1));
            s_Skin = ScriptableObject.CreateInstance<GUISkin>();
            s_Skin.font = font;
            s_Skin.verticalScrollbar = Coloured(new Color(0.5f, 0.5f, 0.5f, 1));
            s_Skin.verticalScrollbar.fixedWidth = 16;
            s_Skin.verticalScrollbarThumb = Coloured(new Color(0.7f, 0.7f, 0.7f, 1));
            s_Skin.horizontalScrollbar = Coloured(new Color(0.5f, 0.5f, 0.5f, 1));
            s_Skin.horizontalScrollbar.fixedHeight = 16;
            s_Skin.scrollView = GUIStyle.none;
        }

        void Contents(int id)
        {
            GUI.DragWindow(new Rect(0, 0, 10000, 20));
            GUI.Label(new Rect(10, 30, 220, 30), "A window", s_Label);
            GUI.Button(new Rect(10, 70, 220, 30), "Close", s_Button);
        }

        void OnGUI()
        {
            MakeStyles();
            GUI.skin = s_Skin;
            if (m_Toggles.Length != rows)
                m_Toggles = new bool[rows];
            m_Scroll = GUI.BeginScrollView(new Rect(0, 0, 480, 320), m_Scroll, new Rect(0, 0, 460, rows * RowHeight));
            for (int i = 0; i < rows; ++i)
            {
                float y = i * RowHeight;
                GUI.Label(new Rect(10, y, 140, 28), s_Labels[i], s_Label);
                GUI.Button(new Rect(160, y, 140, 28), "Go", s_Button);
                m_Toggles[i] = GUI.Toggle(new Rect(310, y, 140, 28), m_Toggles[i], "On", s_Toggle);
            }
            GUI.EndScrollView();
            m_Window = GUI.Window(1, m_Window, Contents, "Window", s_Window);
        }
    }
}
