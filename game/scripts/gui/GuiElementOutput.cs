using MirelEngine;

namespace Vexil
{
    // Where the GUI elements send what they draw, measure and play, and where
    // they read the frame time and the screen size: the engine's
    // immediate-mode GUI, its clock and screen, and the game's audio. Every
    // element goes through Current, so that a stand-in (a recorder on a fixed
    // frame time) sees exactly what the screens would put on the device.
    public class GuiElementOutput
    {
        private static GuiElementOutput s_Current = new GuiElementOutput();

        // The output in use; setting null restores the engine's.
        public static GuiElementOutput Current
        {
            get { return s_Current; }
            set { s_Current = value != null ? value : new GuiElementOutput(); }
        }

        // The source rectangle of the texture into the screen rectangle, no
        // borders, in the colour (and with the material when one is given).
        public virtual void DrawTexture(Rect area, Texture texture, Rect source, Color color, Material material)
        {
            Graphics.DrawTexture(area, texture, source, 0, 0, 0, 0, color, material);
        }

        // The whole texture, no borders, in the GUI's current colour.
        public virtual void DrawWholeTexture(Rect area, Texture texture)
        {
            Graphics.DrawTexture(area, texture);
        }

        public virtual void DrawLabel(Rect area, string text, GUIStyle style)
        {
            GUI.Label(area, text, style);
        }

        // The engine's editable text field; maxLength below 0 sets no limit.
        // Returns the text as edited.
        public virtual string DrawTextField(Rect area, string text, int maxLength, GUIStyle style)
        {
            if (maxLength < 0)
                return GUI.TextField(area, text, style);
            return GUI.TextField(area, text, maxLength, style);
        }

        // The width of the text on one line in the style.
        public virtual float MeasureMaxWidth(GUIStyle style, string text)
        {
            float minWidth, maxWidth;
            style.CalcMinMaxWidth(new ControlContent(text), out minWidth, out maxWidth);
            return maxWidth;
        }

        public virtual Vector2 MeasureSize(GUIStyle style, string text)
        {
            return style.CalcSize(new ControlContent(text));
        }

        // The duration of the last frame, which the animations step by.
        public virtual float FrameTime()
        {
            return Time.deltaTime;
        }

        public virtual int ScreenWidth()
        {
            return Screen.width;
        }

        public virtual int ScreenHeight()
        {
            return Screen.height;
        }

        public virtual void PlaySound(int kind, int sound, float pitch, float volume, bool reserve)
        {
            GameAudio.PlaySound(kind, sound, pitch, volume, reserve);
        }

        public virtual void StopSound(int sound)
        {
            GameAudio.StopSound(sound);
        }
    }
}
