using MirelEngine;

namespace Vexil
{
    // A two-position switch on a slider: a finger held on its left half
    // switches it on, on its right half off, with a click; the thumb glides
    // to the track's far end, so that the half under the caption that holds
    // shows whole (on: the thumb at the right end, the left half uncovered;
    // off: at the left end). Two captions stand above it.
    public class GuiToggle : GuiWidget
    {
        public GuiSlider Slider;
        public GuiLabel OnLabel;
        public GuiLabel OffLabel;
        public bool On;
        public bool Touching;

        public const float kOnValue = 100f, kOffValue = 0f;
        public const int kCaptionStyle = 1;
        public const int kClickSound = 1;

        public GuiToggle(float x, float y, float width, float height, bool on, string onText, string offText,
                         Texture track, Texture thumb)
        {
            // The touch rectangle: the track's scaled width and the thumb's
            // scaled height, centred on the track.
            Rect area = GuiMetrics.ScaledRect(0, 0, track.width, thumb.height);
            area.x = x;
            area.y = y - (thumb.height - track.height) * 0.5f * GuiMetrics.Scale.y;
            Area = GuiMetrics.OffsetRect(area.x, area.y, area.width, area.height);
            On = on;
            Touching = false;
            Slider = new GuiSlider(x, y, width, height, on ? kOnValue : kOffValue, 0f, 100f, track, thumb);
            float captionY = y - 50f * GuiMetrics.Scale.y;
            OnLabel = new GuiLabel(x + width * 0.1f, captionY, width * 0.4f, height, onText, kCaptionStyle, false);
            OffLabel = new GuiLabel(x + width * 0.5f, captionY, width * 0.4f, height, offText, kCaptionStyle, false);
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            Slider.MoveBy(offset);
            OnLabel.MoveBy(offset);
            OffLabel.MoveBy(offset);
        }

        // Blocked: the finger is ignored, but the thumb still glides.
        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            if (!Visible)
                return;
            if (!blocked)
            {
                if (ps.isDown)
                    Touching = Contains(new Vector2(ps.position.x, ps.position.y));
                if (ps.wentUp)
                    Touching = false;
                if (Touching && ps.isDown)
                {
                    float f = (ps.position.x - Area.x) / Area.width;
                    bool on = f < 0.5f;
                    if (on != On)
                    {
                        On = on;
                        GuiElementOutput.Current.StopSound(kClickSound);
                        GuiElementOutput.Current.PlaySound(GameAudio.kSound, kClickSound, 1f, 1f, false);
                    }
                }
            }
            float target = On ? kOnValue : kOffValue;
            Slider.SetValue(Mathf.Lerp(Slider.GetValue(), target, GuiSlider.kFollowRate));
        }

        public override void Draw()
        {
            if (!Visible)
                return;
            Slider.Draw();
            OnLabel.Draw();
            OffLabel.Draw();
        }

        public virtual bool IsOn()
        {
            return On;
        }

        // Inside the touch rectangle, edges included.
        public bool Contains(Vector2 point)
        {
            return GuiMetrics.RectContains(new Vector3(point.x, point.y, 0f), Area);
        }
    }
}
