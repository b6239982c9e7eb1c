using System;
using MirelEngine;

namespace Vexil
{
    // The GUI elements' shared layout state and rectangle helpers. Every
    // value is class-wide: the front-end controller fills the six label
    // styles, the resolution mode and the screen offset when it applies its
    // styles, and the scale and paddings at its start; elements only read
    // them. Until then the styles are plain ones, so that text drawn before
    // the front end has run still has a style.
    public class GuiMetrics : MonoBehaviour
    {
        public static GUIStyle TextStyle;
        public static GUIStyle TextStyleAlt;
        public static GUIStyle FieldStyle;
        public static GUIStyle FieldStyleAlt;
        public static GUIStyle SmallStyle;
        public static GUIStyle SmallStyleAlt;

        // 40 (320 x 480), 41 (640 x 960), 42 (768 x 1024), 44 (any other).
        public static int ResolutionMode;
        // (64, 32) in mode 42: the 640 x 960 reference area is centred.
        public static Vector2 ScreenOffset;
        // Screen size / (640, 960); (1, 1) in mode 42.
        public static Vector2 Scale;
        public static int LabelPadding;
        public static int SmallLabelPadding;

        static GuiMetrics()
        {
            ResetClassState();
        }

        // Plain styles, no resolution mode, no offset, the reference scale,
        // no padding: what the elements read before the front end has run.
        public static void ResetClassState()
        {
            TextStyle = new GUIStyle();
            TextStyleAlt = new GUIStyle();
            FieldStyle = new GUIStyle();
            FieldStyleAlt = new GUIStyle();
            SmallStyle = new GUIStyle();
            SmallStyleAlt = new GUIStyle();
            ResolutionMode = 0;
            ScreenOffset = new Vector2(0f, 0f);
            Scale = new Vector2(1f, 1f);
            LabelPadding = SmallLabelPadding = 0;
        }

        public const int kCentredMode = 42;

        public static Rect OffsetRect(float x, float y, float width, float height)
        {
            if (ResolutionMode == kCentredMode)
                return new Rect(x + ScreenOffset.x, y + ScreenOffset.y, width, height);
            return new Rect(x, y, width, height);
        }

        public static Vector2 OffsetPoint(float x, float y)
        {
            if (ResolutionMode == kCentredMode)
                return new Vector2(x + ScreenOffset.x, y + ScreenOffset.y);
            return new Vector2(x, y);
        }

        // A rectangle of the 640 x 960 reference layout on this screen.
        public static Rect ScaledRect(int x, int y, int width, int height)
        {
            return new Rect((float)x * Scale.x, (float)y * Scale.y, (float)width * Scale.x, (float)height * Scale.y);
        }

        public static Rect ScaledRectForTexture(int x, int y, Texture texture)
        {
            return ScaledRect(x, y, texture.width, texture.height);
        }

        // Edges included; z is ignored.
        public static bool RectContains(Vector3 point, Rect rect)
        {
            return rect.x <= point.x && point.x <= rect.x + rect.width && rect.y <= point.y &&
                   point.y <= rect.y + rect.height;
        }

        // The settings pages' corner button: the texture's size at the
        // lower left of the reference layout, popping in 0.423 s after it is
        // built. It keeps the vertical screen offset of mode 42 but not the
        // horizontal one, so it stays against the screen's left edge.
        public static GuiButton CreateCornerButton(Texture texture)
        {
            Rect r = ScaledRect(4, 865, texture.width, texture.height);
            GuiButton button = new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height, 0f, "", 0,
                                             texture, 12f, 0.423f, new Vector2(0.1f, 0.1f));
            button.MoveTo(new Vector2(r.x, button.Area.y));
            return button;
        }

        // from at or below low, to at or above high, in proportion between.
        // Equal bounds have no proportion between them: the start is kept.
        public static float Blend(float from, float to, float value, float low, float high)
        {
            if (high == low)
                return from;
            float t = (value - low) / (high - low);
            if (t < 0f)
                t = 0f;
            else if (t > 1f)
                t = 1f;
            return from + (to - from) * t;
        }
    }
}
