using MirelEngine;

namespace Vexil
{
    // A horizontal slider: a track and a thumb that eases towards the finger
    // while a drag that began on the thumb's travel is held.
    public class GuiSlider : GuiWidget
    {
        public GuiImage Track;
        public GuiImage Thumb;
        public float Value;
        public float Minimum;
        public float Maximum;
        public float HalfThumb;
        // Where the thumb's centre may travel.
        public Rect TravelRect;
        public bool Dragging;

        // Each frame of a drag the value covers this share of the way to the
        // finger.
        public const float kFollowRate = 0.2f;

        public GuiSlider(float x, float y, float width, float height, float value, float minimum, float maximum,
                         Texture track, Texture thumb)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Value = 0f;
            Minimum = minimum;
            Maximum = maximum;
            Dragging = false;
            Rect t = GuiMetrics.ScaledRectForTexture(0, 0, track);
            Rect u = GuiMetrics.ScaledRectForTexture(0, 0, thumb);
            HalfThumb = u.width * 0.5f;
            Track = new GuiImage(x, y, width, height, track);
            // Centred vertically on a track as high as the track texture.
            Thumb = new GuiImage(x, y + (t.height - u.height) * 0.5f, u.width, u.height, thumb);
            TravelRect = new Rect(Track.Area.x + HalfThumb, Thumb.Area.y, Track.Area.width - Thumb.Area.width,
                                  Thumb.Area.height);
            SetValue(value);
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            TravelRect.x += offset.x;
            TravelRect.y += offset.y;
            Track.MoveBy(offset);
            Thumb.MoveBy(offset);
        }

        // A drag starts only with a press on the thumb's travel; blocked
        // plays no part.
        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            if (!Visible)
                return;
            if (ps.wentDown)
                Dragging = InTravel(new Vector2(ps.position.x, ps.position.y));
            if (ps.wentUp)
                Dragging = false;
            // A travel of no width has no place along it for the finger: the
            // value stays.
            if (Dragging && ps.isDown && TravelRect.width > 0f)
            {
                float f = (ps.position.x - TravelRect.x) / TravelRect.width;
                SetValue(Mathf.Lerp(Value, Minimum + f * (Maximum - Minimum), kFollowRate));
            }
        }

        public override void Draw()
        {
            if (!Visible)
                return;
            Track.Draw();
            Thumb.Draw();
        }

        public virtual float GetValue()
        {
            return Value;
        }

        // The value within [Minimum, Maximum], the thumb at its share of the
        // travel (at the start when the range is empty).
        public virtual void SetValue(float value)
        {
            Value = Mathf.Clamp(value, Minimum, Maximum);
            float range = Maximum - Minimum;
            float share = range > 0f ? (Value - Minimum) / range : 0f;
            Thumb.Area.x = TravelRect.x + TravelRect.width * share - HalfThumb;
        }

        // Within the thumb's travel widened by half a thumb on each side,
        // edges included.
        public bool InTravel(Vector2 point)
        {
            return TravelRect.x - HalfThumb <= point.x && point.x <= TravelRect.x + TravelRect.width + HalfThumb &&
                   TravelRect.y <= point.y && point.y <= TravelRect.y + TravelRect.height;
        }
    }
}
