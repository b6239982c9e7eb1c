using MirelEngine;

namespace Bench
{
    // 200 controls under automatic layout: 20 rows of 10, labels, buttons
    // and toggles in turn, each 48 x 16 with a bordered background and a
    // centred label.
    public class GUILayoutFrame : MonoBehaviour
    {
        static GUIStyle s_Style;
        static string[] s_Labels;
        static bool[] s_On = new bool[200];
        static GUILayoutOption[] s_Size;

        void OnGUI()
        {
            if (s_Style == null)
            {
                s_Style = new GUIStyle();
                s_Style.normal.background = new Texture2D(8, 8, 4, false);
                s_Style.normal.textColor = new Color(1, 1, 1, 1);
                s_Style.border.left = s_Style.border.right = s_Style.border.top = s_Style.border.bottom = 2;
                s_Style.alignment = 4;
                s_Labels = new string[200];
                for (int i = 0; i < 200; ++i)
                    s_Labels[i] = "B" + i;
                s_Size = new GUILayoutOption[] { GUILayout.Width(47), GUILayout.Height(15) };
            }
            for (int row = 0; row < 20; ++row)
            {
                GUILayout.BeginHorizontal();
                for (int column = 0; column < 10; ++column)
                {
                    int i = row * 10 + column;
                    if (i % 3 == 0)
                        GUILayout.Label(s_Labels[i], s_Style, s_Size);
                    else if (i % 3 == 1)
                        GUILayout.Button(s_Labels[i], s_Style, s_Size);
                    else
                        s_On[i] = GUILayout.Toggle(s_On[i], s_Labels[i], s_Style, s_Size);
                }
                GUILayout.EndHorizontal();
            }
        }
    }
}
