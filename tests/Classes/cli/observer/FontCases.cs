using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The screens' fonts, in the run with VEXIL_OBSERVE=fonts: on the second
    // frame it logs "fonts" (the fonts the application controller picked for
    // this screen, and for each of the four font resources whether it
    // resolves and the size of "Wg" measured in it) and quits.
    public class FontCases
    {
        private static readonly string[] kNames = {
            ApplicationController.kFont1, ApplicationController.kFont2, ApplicationController.kFont3,
            ApplicationController.kFont4
        };

        public void Frame(int frame)
        {
            if (frame != 2)
                return;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            ApplicationController controller =
                (ApplicationController)application.GetComponent(typeof(ApplicationController));
            TowerObserver.Json line = new TowerObserver.Json("fonts")
                                          .Add("screen", new int[] { Screen.width, Screen.height })
                                          .Add("primary", Name(controller.primaryFont))
                                          .Add("secondary", Name(controller.secondaryFont));
            string[] found = new string[kNames.Length];
            float[] heights = new float[kNames.Length];
            float[] widths = new float[kNames.Length];
            for (int i = 0; i < kNames.Length; ++i)
            {
                Font font = Resources.Load(kNames[i], typeof(Font)) as Font;
                found[i] = Name(font);
                if (font == null)
                    continue;
                GUIStyle style = new GUIStyle();
                style.font = font;
                Vector2 size = style.CalcSize(new ControlContent("Wg"));
                widths[i] = size.x;
                heights[i] = size.y;
            }
            TowerObserver.Log(line.Add("names", kNames).Add("found", found).Add("widths", widths).Add("heights", heights));
            Application.Quit();
        }

        private static string Name(Font font)
        {
            return font == null ? "" : font.name;
        }
    }
}
