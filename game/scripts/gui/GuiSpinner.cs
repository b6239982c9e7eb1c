using MirelEngine;

namespace Vexil
{
    // The busy indicator: a square background with a wheel turning on it. It
    // fades in within a tenth of a second when shown, stays up for two more
    // seconds after it is hidden and then fades out. It places itself by its
    // own square in GUI pixels, not by Area.
    public class GuiSpinner : GuiWidget
    {
        public const string kBackgroundName = "Hud/SpinnerBackground";
        public const string kWheelName = "Hud/SpinnerWheel";
        public const float kWheelFraction = 0.8f;

        public Texture Background;
        public Texture Wheel;
        public float Left;
        public float Top;
        public float Size;
        public float Angle;
        public float TurnSpeed;
        public float Fade;
        public float FadeSpeed;
        public float LingerTimer;
        public float LingerTime;

        public GuiSpinner(float left, float top, float size)
        {
            TurnSpeed = 600f;
            FadeSpeed = 10f;
            LingerTime = 2f;
            Background = (Texture2D)Resources.Load(kBackgroundName, typeof(Texture2D));
            Wheel = (Texture2D)Resources.Load(kWheelName, typeof(Texture2D));
            // A new spinner has lingered already: it shows only when asked.
            LingerTimer = LingerTime;
            SetPosition(left, top);
            SetSize(size);
            Visible = false;
        }

        // Hiding a shown spinner starts its linger.
        public override void SetVisible(bool visible)
        {
            if (visible != Visible && Visible)
                LingerTimer = 0f;
            Visible = visible;
        }

        public virtual void Release()
        {
            Background = null;
            Wheel = null;
        }

        // The frame step; the pointer is not used.
        public virtual void Animate(SmallDataRecord ps)
        {
            float dt = GuiElementOutput.Current.FrameTime();
            bool showing = Visible || LingerTimer < LingerTime;
            Fade = Mathf.Clamp(showing ? Fade + dt * FadeSpeed : Fade - dt * FadeSpeed, 0f, 1f);
            // The angle wraps: a spinner left turning for hours keeps its
            // float precision.
            Angle = (Angle + TurnSpeed * dt) % 360f;
            LingerTimer += dt;
        }

        public virtual void SetSize(float size)
        {
            Size = size;
        }

        public virtual void SetPosition(float left, float top)
        {
            Left = left;
            Top = top;
        }

        // Drawn in every GUI event while it has any opacity.
        public override void Draw()
        {
            if (Fade <= 0f)
                return;
            GuiElementOutput output = GuiElementOutput.Current;
            Rect source = new Rect(0f, 0f, 1f, 1f);
            output.DrawTexture(new Rect(Left, Top, Size, Size), Background, source,
                               new Color(0.5f, 0.5f, 0.5f, Fade * 0.5f), null);
            float side = Size * kWheelFraction;
            Rect wheel = new Rect(Left + Size / 2f - side / 2f, Top + Size / 2f - side / 2f, side, side);
            Matrix4x4 saved = GUI.matrix;
            GUIUtility.RotateAroundPivot(Angle, new Vector2(wheel.x + side / 2f, wheel.y + side / 2f));
            output.DrawTexture(wheel, Wheel, source, new Color(0.5f, 0.5f, 0.5f, Fade * 0.8f), null);
            GUI.matrix = saved;
        }
    }
}
