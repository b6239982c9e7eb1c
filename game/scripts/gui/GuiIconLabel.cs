using MirelEngine;

namespace Vexil
{
    // A picture with a caption over it, usually turned by a few degrees: the
    // heading badges of screens and panels. Until its first move the caption
    // covers the whole picture; after any move it sits in TextArea, the
    // picture narrowed at the sides and shortened at the bottom.
    public class GuiIconLabel : GuiWidget
    {
        public GuiLabel Label;
        public Texture Icon;
        public float Angle;
        public Rect TextArea;

        public const int kCaptionStyle = 2;

        public GuiIconLabel(float x, float y, float width, float height, float angle, Texture icon, string text)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Angle = angle;
            Vector2 scale = GuiMetrics.Scale;
            TextArea = new Rect(Area.x + 24f * scale.x, Area.y, Area.width - 48f * scale.x, Area.height - 10f * scale.y);
            Icon = icon;
            Label = new GuiLabel(x, y, width, height, text, kCaptionStyle, false);
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            TextArea.x += offset.x;
            TextArea.y += offset.y;
            Label.Area = TextArea;
        }

        public override void Draw()
        {
            if (!Visible || !IsRepaint())
                return;
            Matrix4x4 saved = GUI.matrix;
            try
            {
                GUIUtility.RotateAroundPivot(Angle, GetCentre());
                GuiElementOutput.Current.DrawWholeTexture(Area, Icon);
                Label.Draw();
            }
            finally
            {
                GUI.matrix = saved;
            }
        }

        public virtual Vector2 GetCentre()
        {
            return new Vector2(Area.x + Area.width / 2f, Area.y + Area.height / 2f);
        }
    }
}
