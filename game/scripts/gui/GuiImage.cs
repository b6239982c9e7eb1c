using MirelEngine;

namespace Vexil
{
    // One texture in a rectangle: a source rectangle (a width or height of -1
    // mirrors it), a tint and a rotation about the rectangle's centre. It
    // draws only in the repaint event and leaves the GUI matrix as it found
    // it.
    public class GuiImage : GuiWidget
    {
        public Texture Texture;
        public Rect UvRect;
        public Color Tint;
        public float Angle;
        // What Draw draws with: null for the GUI's own blending material.
        public Material Material;

        public static readonly Color kDefaultTint = new Color(0.5f, 0.5f, 0.5f, 0.5f);

        public GuiImage(float x, float y, float width, float height, Texture texture)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Texture = texture;
            Tint = kDefaultTint;
            Angle = 0f;
            UvRect = new Rect(0f, 0f, 1f, 1f);
        }

        public override void Draw()
        {
            DrawTexture(Visible, Area, Area, Texture, UvRect, Tint, Angle, Material);
        }

        public virtual void DrawTinted(Color tint)
        {
            DrawTexture(Visible, Area, Area, Texture, UvRect, tint, Angle, null);
        }

        public virtual void DrawWithMaterial(Material material)
        {
            DrawTexture(Visible, Area, Area, Texture, UvRect, Color.white, Angle, material);
        }

        // Into rect; the rotation still turns about the centre of Area.
        public virtual void DrawAt(Rect rect)
        {
            DrawTexture(Visible, Area, rect, Texture, UvRect, Tint, Angle, null);
        }

        public virtual void FlipBoth()
        {
            FlipHorizontal();
            FlipVertical();
        }

        public virtual void FlipVertical()
        {
            UvRect.height = UvRect.height == 1f ? -1f : 1f;
        }

        public virtual void FlipHorizontal()
        {
            UvRect.width = UvRect.width == 1f ? -1f : 1f;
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

        public virtual void SetTexture(Texture texture)
        {
            Texture = texture;
        }

        public static Vector2 CentreOf(Rect area)
        {
            return new Vector2(area.x + area.width * 0.5f, area.y + area.height * 0.5f);
        }

        // The picture elements' one drawing step: in the repaint event only,
        // with a texture only, rotated about the centre of area by angle.
        public static void DrawTexture(bool visible, Rect area, Rect target, Texture texture, Rect source, Color color,
                                       float angle, Material material)
        {
            if (!visible || !IsRepaint() || texture == null)
                return;
            // Setting the GUI matrix sets the device's viewport and
            // projection again: an unturned picture leaves it alone.
            if (angle == 0f)
            {
                GuiElementOutput.Current.DrawTexture(target, texture, source, color, material);
                return;
            }
            Matrix4x4 saved = GUI.matrix;
            try
            {
                if (angle != 0f)
                    GUIUtility.RotateAroundPivot(angle, CentreOf(area));
                GuiElementOutput.Current.DrawTexture(target, texture, source, color, material);
            }
            finally
            {
                GUI.matrix = saved;
            }
        }
    }
}
