using MirelEngine;

namespace Vexil
{
    // A text badge: a label centred on a pill of three pictures (a left cap,
    // a stretched middle and the left cap mirrored as the right cap) whose
    // width follows the length of the text. Each cap is half the badge high;
    // each character after the first widens the badge by 0.75 of its height.
    public class GuiIconRow : GuiWidget
    {
        public const int kMiddleCentre = 4;

        public string Text;
        public GuiLabel Label;
        public GuiImage[] Pieces;
        public float CapWidth;
        public float MiddleWidth;
        public float CentreX;
        public float Top;
        public float Height;

        public GuiIconRow(string text, int style, float centreX, float top, float height, Texture capTexture,
                          Texture middleTexture)
        {
            CentreX = centreX;
            Top = top;
            Height = height;
            Pieces = new GuiImage[] {
                new GuiImage(0f, 0f, 0f, 0f, capTexture), new GuiImage(0f, 0f, 0f, 0f, middleTexture),
                new GuiImage(0f, 0f, 0f, 0f, capTexture)
            };
            Pieces[2].FlipHorizontal();
            Label = new GuiLabel(0f, 0f, 0f, 0f, "", style, false);
            Label.Alignment = kMiddleCentre;
            Text = null;
            SetText(text);
        }

        public override void Draw()
        {
            if (!Visible)
                return;
            for (int i = 0; i < Pieces.Length; ++i)
                Pieces[i].Draw();
            Label.Draw();
        }

        public virtual string GetText()
        {
            return Text;
        }

        // A null text counts as the empty text. An empty badge is the two caps
        // with a middle of one pixel, like a one-character badge.
        public virtual void SetText(string text)
        {
            if (text == null)
                text = "";
            if (text == Text)
                return;
            CapWidth = Height / 2f;
            MiddleWidth = (text.Length - 1) * CapWidth * 1.5f;
            if (MiddleWidth <= 0f)
                MiddleWidth = 1f;
            float total = 2f * CapWidth + MiddleWidth;
            float left = CentreX - total / 2f;
            Pieces[0].Area = new Rect(left, Top, CapWidth, Height);
            Pieces[1].Area = new Rect(left + CapWidth, Top, MiddleWidth, Height);
            Pieces[2].Area = new Rect(left + CapWidth + MiddleWidth, Top, CapWidth, Height);
            Text = text;
            Label.Area = new Rect(left - 2f, Top - 2f, total, Height);
            Label.SetText(text);
        }
    }
}
