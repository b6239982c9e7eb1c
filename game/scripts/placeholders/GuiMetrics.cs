using MirelEngine;

namespace Vexil
{
    // Placeholder of the game's GUI metrics: the shared style of the
    // immediate-mode GUI texts.
    public static class GuiMetrics
    {
        public static GUIStyle textStyle = new GUIStyle();
    }
}
