using MirelEngine;

namespace Vexil
{
    // A level bar drawn without any picture asset: two 2 x 1 textures made at
    // run time, the darker one as the background over the whole rectangle
    // and the lighter one as the fill, inset by two reference pixels on every
    // side and as wide as the fill fraction says (never narrower than a
    // sliver of two reference pixels). Released, it draws nothing and its
    // two textures are destroyed.
    public class GuiLevelBar : GuiWidget
    {
        public static readonly Color kFillColour = new Color(0.89f, 0.78f, 0.66f, 0.95f);
        public static readonly Color kBackColour = new Color(0.89f * 0.66f, 0.78f * 0.66f, 0.66f * 0.66f, 0.9f);
        // 24-bit RGB: the alpha values of the colours have no visible effect.
        public const int kTextureFormat = 3;
        public const float kInset = 2f;

        public GuiImage Back;
        public GuiImage Fill;
        public Texture2D BackTexture;
        public Texture2D FillTexture;
        public float Fraction;

        public GuiLevelBar(float x, float y, float width, float height, float fraction)
        {
            FillTexture = SolidTexture(kFillColour);
            BackTexture = SolidTexture(kBackColour);
            Back = new GuiImage(Area.x, Area.y, Area.width, Area.height, BackTexture);
            Fill = new GuiImage(Area.x, Area.y, Area.width, Area.height, FillTexture);
            Area = new Rect(x, y, width, height);
            SetFraction(fraction);
        }

        private static Texture2D SolidTexture(Color colour)
        {
            Texture2D texture = new Texture2D(2, 1, kTextureFormat, false);
            texture.SetPixels(new Color[] { colour, colour }, 0);
            texture.Apply();
            return texture;
        }

        public override void SetVisible(bool visible)
        {
            Visible = visible;
            if (Back != null)
                Back.SetVisible(visible);
            if (Fill != null)
                Fill.SetVisible(visible);
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            SetRect(Area.x, Area.y, Area.width, Area.height);
        }

        public override void MoveTo(Vector2 position)
        {
            Area.x = position.x;
            Area.y = position.y;
            SetRect(Area.x, Area.y, Area.width, Area.height);
        }

        // Each image checks its own visibility; a released bar has none.
        public override void Draw()
        {
            if (Back == null || Fill == null)
                return;
            Back.Draw();
            Fill.Draw();
        }

        public virtual void SetFraction(float fraction)
        {
            Fraction = fraction;
            SetRect(Area.x, Area.y, Area.width, Area.height);
        }

        // The rectangles are written as given, without the layout offset.
        public virtual void SetRect(float x, float y, float width, float height)
        {
            Area = new Rect(x, y, width, height);
            if (Back == null || Fill == null)
                return;
            Vector2 scale = ApplicationController.layoutScale;
            Back.Area = new Rect(x, y, width, height);
            float inner = width - 2f * kInset * scale.x;
            Fill.Area = new Rect(x + kInset * scale.x, y + kInset * scale.y, Mathf.Max(inner * Fraction, kInset * scale.x),
                                 height - 2f * kInset * scale.y);
        }

        // Drops the images and destroys the two textures the bar made.
        public virtual void Release()
        {
            if (FillTexture != null)
                Object.Destroy(FillTexture);
            if (BackTexture != null)
                Object.Destroy(BackTexture);
            FillTexture = null;
            BackTexture = null;
            Back = null;
            Fill = null;
        }
    }
}
