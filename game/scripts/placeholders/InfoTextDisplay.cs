using MirelEngine;

namespace Vexil
{
    // Placeholder of the information display: records the messages and the
    // touch sprites it is asked to draw.
    public static class InfoTextDisplay
    {
        public static string message;

        public static void ShowMessage(string text)
        {
            message = text;
            HudCalls.Record("ShowMessage:" + text);
        }

        public static void HideMessage()
        {
            message = null;
            HudCalls.Record("HideMessage");
        }

        public static void HideBackdrop()
        {
            HudCalls.Record("HideBackdrop");
        }

        public static void DrawTouchSprite(Vector3 position, float size, int sprite, Color colour)
        {
            HudCalls.Record("DrawTouchSprite:" + sprite);
        }

        // The display's font and material for a text quad.
        public static void ApplyTextStyle(TextQuad quad)
        {
            HudCalls.Record("ApplyTextStyle:" + quad.gameObject.name);
        }

        // The x that centres a width on the 320-unit reference screen.
        public static int CenteredX(int width)
        {
            return 160 - width / 2;
        }
    }
}
