using MirelEngine;

namespace Vexil
{
    // A fixed texture in a rectangle, drawn as an image is: the lists' thin
    // divider bars.
    public class GuiFramedImage : GuiWidget
    {
        public Texture Texture;
        public Rect UvRect;
        public Color Tint;
        public float Angle;

        public GuiFramedImage(float x, float y, float width, float height, Texture texture)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Texture = texture;
            Tint = GuiImage.kDefaultTint;
            Angle = 0f;
            UvRect = new Rect(0f, 0f, 1f, 1f);
        }

        public override void Draw()
        {
            GuiImage.DrawTexture(Visible, Area, Area, Texture, UvRect, Tint, Angle, null);
        }

        public virtual void DrawTinted(Color tint)
        {
            GuiImage.DrawTexture(Visible, Area, Area, Texture, UvRect, tint, Angle, null);
        }

        public virtual Rect GetRect()
        {
            return Area;
        }

        public virtual void SetRect(float x, float y, float width, float height)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
        }

        public virtual void SetTint(Color tint)
        {
            Tint = tint;
        }
    }
}
