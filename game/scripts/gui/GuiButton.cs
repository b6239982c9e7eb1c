using System;
using MirelEngine;

namespace Vexil
{
    // The pressable button of the front-end screens: a face, a caption and a
    // glow that lights while the finger is over the touch rectangle. It pops
    // in with a squash and stretch and a pop sound once its delay has run
    // out, may pulse while idle, shrinks away when its screen closes, and
    // reports a click when the finger is lifted over it while it is idle.
    // A screen learns of a click only by asking HandlePointer.
    public class GuiButton : GuiWidget
    {
        public GuiLabel Label;
        public GuiImage Image;
        public GuiImage Glow;
        public Rect HitArea;
        public float Angle;
        public int AnimState;
        public float AnimSpeed;
        public float AnimTime;
        public float Delay;
        public Vector2 Scale;
        public bool Animating;
        public bool Touched;
        public bool Hiding;
        public bool Pulsing;
        public float PulseTime;
        public float PulsePeriod;
        public Vector2 PulseScale;
        public float PulseAmount;
        public bool Enabled;

        // The four poses of the pop-in and the shrink, and what every
        // button's glow and tinted face are drawn with; the front-end
        // controller sets them before any screen builds a button.
        public static Vector2 ScaleHidden;
        public static Vector2 ScaleRest;
        public static Vector2 ScaleSquashA;
        public static Vector2 ScaleSquashB;
        public static Material GlowMaterial;
        public static Material TintMaterial;
        public static Texture GlowTexture;

        static GuiButton()
        {
            ResetClassState();
        }

        // Poses at rest only, nothing to draw the glow and tint with.
        public static void ResetClassState()
        {
            ScaleHidden = ScaleSquashA = ScaleSquashB = Vector2.zero;
            ScaleRest = new Vector2(1f, 1f);
            GlowMaterial = TintMaterial = null;
            GlowTexture = null;
        }

        public const int kRestState = 4;
        public const int kClickSound = 1, kPopSound = 2;
        public const float kPopVolume = 0.2f;
        // Below this length of the drawing scale nothing is drawn.
        public const float kSmallestScale = 0.1f;
        // A glide closer than this to its target ends on it.
        public const float kGlideSnap = 0.0001f;
        public const float kGlideRate = 0.9f;
        public const string kTintProperty = "_Color";

        public GuiButton(float x, float y, float width, float height, float hitX, float hitY, float hitWidth,
                         float hitHeight, float angle, string text, int style, Texture texture, float animSpeed,
                         float delay, Vector2 startScale)
        {
            // The glow is sized from its texture: without one there is no
            // button to build.
            if (GlowTexture == null)
                throw new InvalidOperationException("GuiButton.GlowTexture is not set: a button cannot be built before it");
            Image = new GuiImage(x, y, width, height, texture);
            Image.Angle = angle;
            Label = new GuiLabel(x, y, width, height, text, style, false);
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            HitArea = GuiMetrics.OffsetRect(hitX, hitY, hitWidth, hitHeight);
            Angle = angle;
            int w = GlowTexture.width, h = GlowTexture.height;
            Glow = new GuiImage(hitX + hitWidth / 2f - (float)(w / 2), hitY + hitHeight / 2f - (float)(h / 2), w, h,
                                GlowTexture);
            AnimSpeed = animSpeed;
            Delay = delay;
            Scale = startScale;
            AnimState = 0;
            AnimTime = 0f;
            Animating = false;
            Touched = false;
            Pulsing = false;
            PulseTime = 0f;
            PulsePeriod = 1f;
            PulseScale = new Vector2(1f, 1f);
            PulseAmount = 0f;
            SetEnabled(true);
            SetHiding(false);
        }

        public static void SetAnimationScales(Vector2 hidden, Vector2 rest, Vector2 squashA, Vector2 squashB)
        {
            ScaleHidden = hidden;
            ScaleRest = rest;
            ScaleSquashA = squashA;
            ScaleSquashB = squashB;
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            HitArea.x += offset.x;
            HitArea.y += offset.y;
            Image.MoveBy(offset);
            Glow.MoveBy(offset);
            Label.MoveBy(offset);
        }

        // The animation step of the frame; the pointer and the blocked flag
        // play no part in it.
        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            float dt = GuiElementOutput.Current.FrameTime();
            Delay -= dt;
            if (Delay <= 0f && Animating)
            {
                AnimTime += AnimSpeed * dt;
                if (AnimTime >= 1f)
                    EndStep();
            }
            if (Pulsing && IsIdle())
                StepPulse(dt);
        }

        private void EndStep()
        {
            AnimTime = 0f;
            if (Hiding)
            {
                AnimState -= 1;
                if (AnimState < 1)
                {
                    AnimState = 0;
                    SetVisible(false);
                    Hiding = false;
                    Animating = false;
                }
                return;
            }
            AnimState += 1;
            if (AnimState == 1 && Visible)
            {
                GuiElementOutput.Current.StopSound(kPopSound);
                GuiElementOutput.Current.PlaySound(GameAudio.kSound, kPopSound, 1f, kPopVolume, false);
            }
            if (AnimState > 3)
            {
                // The pop-in ends on the rest pose: the show step no longer
                // sets it once the animation is over, and the last pose it
                // set lies short of it. (A glide from rest passes 4 and keeps
                // the scale it has.)
                if (AnimState == kRestState)
                    Scale = ScaleRest;
                AnimState = kRestState;
                Animating = false;
            }
        }

        // A triangle wave between 1 and 1 + PulseAmount over PulsePeriod.
        private void StepPulse(float dt)
        {
            PulseTime += dt;
            float half = PulsePeriod / 2f;
            float factor = PulseTime < half ? 1f + PulseTime / half * PulseAmount
                                            : 1f + (1f - (PulseTime - half) / half) * PulseAmount;
            PulseScale = new Vector2(factor, factor);
            if (PulseTime >= PulsePeriod)
                PulseTime -= PulsePeriod;
        }

        public override void Draw()
        {
            if (!Visible || !IsOnScreen())
                return;
            Vector2 s = DrawingScale();
            if (s.length < kSmallestScale)
                return;
            // At rest (unscaled, unturned) the GUI matrix, whose setting sets
            // the device's viewport and projection again, is left alone.
            if (s.x == 1f && s.y == 1f && Angle == 0f)
            {
                if (IsRepaint())
                {
                    Image.Draw();
                    DrawGlow();
                    Label.Draw();
                }
                return;
            }
            Matrix4x4 saved = GUI.matrix;
            try
            {
                GUIUtility.ScaleAroundPivot(s, GetCentre());
                if (IsRepaint())
                {
                    Image.Draw();
                    GUIUtility.RotateAroundPivot(Angle, GuiImage.CentreOf(HitArea));
                    DrawGlow();
                    Label.Draw();
                }
            }
            finally
            {
                GUI.matrix = saved;
            }
        }

        public virtual void SetText(string text)
        {
            Label.SetText(text);
        }

        // released false: press feedback only (the glow); released true: the
        // click, when the button is idle and the finger is over it.
        public virtual bool HandlePointer(Vector3 position, bool released)
        {
            bool result = false;
            if (Visible && Enabled)
            {
                Touched = HitTest(position);
                if (!Animating && Touched && released)
                {
                    GuiElementOutput.Current.StopSound(kClickSound);
                    GuiElementOutput.Current.PlaySound(GameAudio.kSound, kClickSound, 1f, 1f, false);
                    Touched = false;
                    result = true;
                }
            }
            return result;
        }

        // The face coloured through TintMaterial, turned with the glow and
        // the caption.
        public virtual void DrawTinted(Color tint)
        {
            Matrix4x4 saved = GUI.matrix;
            try
            {
                GUIUtility.ScaleAroundPivot(DrawingScale(), GetCentre());
                GUIUtility.RotateAroundPivot(Angle, GuiImage.CentreOf(HitArea));
                if (IsRepaint())
                {
                    if (TintMaterial != null)
                        TintMaterial.SetColor(kTintProperty, tint);
                    Image.DrawWithMaterial(TintMaterial);
                    DrawGlow();
                    Label.Draw();
                }
            }
            finally
            {
                GUI.matrix = saved;
            }
        }

        public virtual void ShowNow()
        {
            Delay = 0f;
            AnimState = kRestState;
            Scale = ScaleRest;
            Animating = false;
        }

        // Called every frame while the screen closes, after SetHiding(true).
        public virtual void ApplyHideStep()
        {
            if (AnimState == kRestState)
            {
                Animating = true;
                Scale = Blend(ScaleRest, ScaleHidden, AnimTime);
                return;
            }
            Scale = ScaleHidden;
            if (AnimState == 0)
                Animating = false;
        }

        // Called every frame while the screen is open: the pose of the
        // pop-in's current step.
        public virtual void ApplyShowStep()
        {
            switch (AnimState)
            {
            case 0:
                Animating = true;
                Scale = Blend(ScaleHidden, ScaleSquashA, AnimTime);
                break;
            case 1:
                Scale = Blend(ScaleSquashA, ScaleSquashB, AnimTime);
                break;
            case 2:
                Scale = Blend(ScaleSquashB, ScaleSquashA, AnimTime);
                break;
            case 3:
                Scale = Blend(ScaleSquashA, ScaleRest, AnimTime);
                break;
            case kRestState:
                if (Animating)
                {
                    Scale = ScaleRest;
                    Animating = false;
                }
                break;
            }
        }

        // One frame of a glide towards target, faster as the step's time
        // runs; within kGlideSnap it ends on the target.
        public virtual void GlideTo(Vector2 target)
        {
            if (Math.Abs(Area.x - target.x) >= kGlideSnap || Math.Abs(Area.y - target.y) >= kGlideSnap)
            {
                Vector2 step = new Vector2((target.x - Area.x) * kGlideRate * AnimTime,
                                           (target.y - Area.y) * kGlideRate * AnimTime);
                Animating = true;
                MoveBy(step);
                return;
            }
            Area.x = target.x;
            Area.y = target.y;
        }

        public virtual void SetHiding(bool hiding)
        {
            Hiding = hiding;
            if (hiding)
                Delay = 0f;
        }

        public virtual bool HitTest(Vector3 position)
        {
            if (Animating)
                return false;
            return GuiMetrics.RectContains(position, HitArea);
        }

        public virtual Vector2 GetCentre()
        {
            return new Vector2(Area.x + Area.width / 2f, Area.y + Area.height / 2f);
        }

        public virtual bool IsIdle()
        {
            return (AnimState == kRestState || AnimState == 0) && !Animating;
        }

        public virtual void StartAppear(float delay, Vector2 startScale)
        {
            Delay = delay;
            Scale = startScale;
            AnimState = 0;
            AnimTime = 0f;
            Animating = false;
        }

        public virtual void SetEnabled(bool enabled)
        {
            Enabled = enabled;
        }

        public virtual void SetScale(Vector2 scale)
        {
            Scale = scale;
        }

        // The drawing rectangle only: the touch rectangle and the glow keep
        // theirs.
        public virtual void SetHeight(float height)
        {
            Area.height = height;
            Image.Area.height = height;
            Label.Area.height = height;
        }

        public virtual void SetWidth(float width)
        {
            Area.width = width;
            Image.Area.width = width;
            Label.Area.width = width;
        }

        private Vector2 DrawingScale()
        {
            if (Pulsing)
                return new Vector2(PulseScale.x * Scale.x, PulseScale.y * Scale.y);
            return Scale;
        }

        private bool IsOnScreen()
        {
            GuiElementOutput output = GuiElementOutput.Current;
            return Delay <= 0f && Area.x + Area.width >= 0f && Area.y + Area.height >= 0f &&
                   Area.x <= output.ScreenWidth() && Area.y <= output.ScreenHeight();
        }

        private void DrawGlow()
        {
            if (Touched && GlowTexture != null)
                Glow.DrawWithMaterial(GlowMaterial);
        }

        private static Vector2 Blend(Vector2 from, Vector2 to, float t)
        {
            return new Vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
    }
}
