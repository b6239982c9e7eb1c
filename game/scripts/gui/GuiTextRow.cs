using MirelEngine;

namespace Vexil
{
    // A block of text lines stacked under each other on a scrolling page. A
    // line that begins with the highlight marker is drawn in label style 1,
    // without the marker. The lines below the screen are not looked at.
    public class GuiTextRow : GuiWidget
    {
        public const string kHighlightMarker = "*";
        public const int kHighlightStyle = 1;

        public GuiWidget[] Lines;
        public int LineCount;

        public GuiTextRow(float x, float y, float width, float height, string[] lines, int style, int alignment,
                          float lineX, float lineY, float lineWidth, float lineHeight, float spacing)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Lines = new GuiWidget[lines.Length];
            LineCount = lines.Length;
            for (int i = 0; i < LineCount; ++i)
            {
                string text = lines[i];
                GuiLabel label;
                if (!string.IsNullOrEmpty(text) && text[0] == kHighlightMarker[0])
                    label = new GuiLabel(lineX, lineY, lineWidth, lineHeight, text.Replace(kHighlightMarker, ""),
                                         kHighlightStyle, false);
                else
                    label = new GuiLabel(lineX, lineY, lineWidth, lineHeight, text, style, false);
                label.Alignment = alignment;
                Lines[i] = label;
            }
            StackLines(spacing);
        }

        // The image form: one picture per line.
        public GuiTextRow(Texture[] images, float x, float y, float width, float height, float spacing)
        {
            Lines = new GuiWidget[images.Length];
            LineCount = images.Length;
            for (int i = 0; i < LineCount; ++i)
                Lines[i] = new GuiImage(x, y, width, height, images[i]);
            StackLines(spacing);
        }

        // All lines start at one rectangle: line i ends up i x (height +
        // spacing) below the first.
        public void StackLines(float spacing)
        {
            for (int i = 0; i < LineCount; ++i)
                Lines[i].Area.y += i * (Lines[i].Area.height + spacing);
        }

        public override void MoveBy(Vector2 offset)
        {
            Area.x += offset.x;
            Area.y += offset.y;
            for (int i = 0; i < LineCount; ++i)
                Lines[i].MoveBy(offset);
        }

        public override void HandleInput(SmallDataRecord ps, bool blocked)
        {
            if (!Visible)
                return;
            for (int i = 0; i < LineCount; ++i)
                Lines[i].HandleInput(ps, blocked);
        }

        public override void Draw()
        {
            if (!Visible || LineCount == 0)
                return;
            float screenHeight = GuiElementOutput.Current.ScreenHeight();
            for (int i = 0; i < LineCount; ++i)
            {
                Rect area = Lines[i].Area;
                if (area.y > screenHeight)
                    break;
                if (area.y + area.height >= 0f)
                    Lines[i].Draw();
            }
        }

        public virtual void SetLinesScale(Vector2 scale)
        {
            for (int i = 0; i < LineCount; ++i)
                ((GuiLabel)Lines[i]).SetScale(scale);
        }

        public virtual void FitLineText(int index, string text)
        {
            ((GuiLabel)Lines[index]).SetTextFitted(text);
        }

        public virtual string GetLineText(int index)
        {
            return ((GuiLabel)Lines[index]).GetText();
        }

        public virtual void SetLineVisible(int index, bool visible)
        {
            Lines[index].SetVisible(visible);
        }
    }
}
