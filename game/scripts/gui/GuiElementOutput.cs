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

        // Pictures' half-size copies by the picture's instance ID: sampled
        // point by point, each texel the mean of a 2 x 2 block of the
        // picture, they are drawn in its place where it lands at exactly
        // half its size, unturned: the pixels that filtering the picture
        // gives there, for a fraction of a software rasteriser's cost.
        private static System.Collections.Generic.Dictionary<int, Texture> s_HalfCopies =
            new System.Collections.Generic.Dictionary<int, Texture>();

        public static void AddHalfCopy(Texture picture, Texture half)
        {
            if (picture != null && half != null && half.width * 2 == picture.width && half.height * 2 == picture.height)
                s_HalfCopies[picture.GetInstanceID()] = half;
        }

        public static void ClearHalfCopies()
        {
            s_HalfCopies.Clear();
        }

        // What draws the source rectangle of the texture into the area: its
        // half-size copy where the area is exactly half the source's size
        // and the GUI neither turns nor scales, otherwise the texture.
        public static Texture DrawnTexture(Rect area, Texture texture, Rect source)
        {
            Texture half;
            if (texture == null || s_HalfCopies.Count == 0 || !s_HalfCopies.TryGetValue(texture.GetInstanceID(), out half))
                return texture;
            if (!SameSize(2f * area.width, Mathf.Abs(source.width) * texture.width) ||
                !SameSize(2f * area.height, Mathf.Abs(source.height) * texture.height) || !IsIdentity(GUI.matrix))
                return texture;
            return half;
        }

        // Within a thousandth of a texel: a part of a picture, given as a
        // fraction of its size, rarely comes to a whole number of texels
        // exactly in floating point.
        private static bool SameSize(float pixels, float texels)
        {
            return Mathf.Abs(pixels - texels) <= 1f / 1024f;
        }

        private static bool IsIdentity(Matrix4x4 m)
        {
            for (int i = 0; i < 16; ++i)
                if (m[i] != (i % 5 == 0 ? 1f : 0f))
                    return false;
            return true;
        }

        // The source rectangle of the texture into the screen rectangle, no
        // borders, in the colour (and with the material when one is given).
        public virtual void DrawTexture(Rect area, Texture texture, Rect source, Color color, Material material)
        {
            Graphics.DrawTexture(area, DrawnTexture(area, texture, source), source, 0, 0, 0, 0, color, material);
        }

        // The whole texture, no borders, in the GUI's current colour.
        public virtual void DrawWholeTexture(Rect area, Texture texture)
        {
            Graphics.DrawTexture(area, DrawnTexture(area, texture, new Rect(0f, 0f, 1f, 1f)));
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
