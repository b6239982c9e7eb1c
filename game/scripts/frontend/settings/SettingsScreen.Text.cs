using System;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The settings screen's page of text: lines read from a text resource,
    // in a panel that grows with them, scrolled under the finger; the back
    // button slides off to the left while the text moves.
    public partial class SettingsScreen
    {
        public const string kTextPageName = "Settings/TextPage";
        public const int kCountDigits = 5, kSkippedBytes = 2;
        // Below the last line, before the back button's room (reference
        // points).
        public const int kTextFootRoom = 40;

        public GuiImage TextTitle;
        public GuiTextRow TextBlock;
        public GuiImageStrip TextPanel;
        public string[] Lines;
        public float BackHomeX, BackHomeY, BackAwayX, BackAwayY;

        public virtual void BuildTextPage()
        {
            int tileWidth = PanelTileTexture != null ? PanelTileTexture.width : 0;
            int tileHeight = PanelTileTexture != null ? PanelTileTexture.height : 0;
            Rect line = ScaledRect(30, 330, tileWidth - 4, 45);
            Lines = LoadTextLines();
            int tiles = tileHeight > 0 ? 45 * (Lines.Length + 1) / tileHeight : 0;
            TextTitle = TextureImage(137, 47, TextTitleTexture);
            BackButton = GuiMetrics.CreateCornerButton(BackButtonTexture);
            TextPanel = NewPanel(tiles);
            BackHomeX = BackButton.Area.x;
            BackHomeY = BackButton.Area.y;
            BackAwayX = -BackButton.Area.width;
            BackAwayY = BackButton.Area.y;
            Rect text = ScaledRect(0, 0, 0, tiles * tileHeight + 500);
            text.width = Controller != null ? Controller.layoutWidth : ScreenWidth;
            TextBlock = new GuiTextRow(text.x, text.y, text.width, text.height, Lines, 2, GuiLabel.kMiddleCentre, line.x,
                                       line.y, line.width, line.height, 0f);
            TextBlock.SetLinesScale(new Vector2(0.92f, 0.95f));
            // The list is as tall as the text, from the title to its last
            // line and room below it for the back button: a text longer than
            // the screen scrolls under the finger, and its last line comes up
            // clear of the button.
            Rect extent = ScaledRect(0, 0, 0, 330 + 45 * Lines.Length + kTextFootRoom);
            float height = Mathf.Max(ScreenHeight, extent.height + BackButton.Area.height);
            List = new GuiScrollList(0f, 0f, ScreenWidth, height, 4);
            List.AddItem(TextPanel);
            List.AddItem(TextTitle);
            List.AddItem(TextBlock);
        }

        public virtual void EnterTextPage()
        {
            Appear();
        }

        public virtual void UpdateTextPage()
        {
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            List.UpdateScroll(Pointer);
            if (List.IsMoving())
                BackButton.GlideTo(new Vector2(BackAwayX, BackAwayY));
            else
                BackButton.GlideTo(new Vector2(BackHomeX, BackHomeY));
            BackButton.HandleInput(Pointer, List.IsMoving());
            BackRule(kMainPage);
        }

        // The lines of the text resource; a resource that is missing or
        // breaks the format leaves the page empty, with one error naming it.
        public virtual string[] LoadTextLines()
        {
            TextAsset asset = (TextAsset)ApplicationController.LoadResource(kTextPageName, typeof(TextAsset));
            if (asset == null)
                return new string[0];
            string error;
            string[] lines = ParseTextLines(asset.bytes, out error);
            if (lines != null)
                return lines;
            Debug.LogError("The text resource '" + kTextPageName + "' " + error + ": the page shows no text");
            return new string[0];
        }

        // A text resource: five ASCII digits giving the number of lines, two
        // bytes skipped, then the lines separated by CR LF; the body's last
        // byte ends the last line and is not part of it. Lines missing from
        // the count are empty. Null, with what is wrong, for a resource of
        // fewer than 7 bytes, a count that is not five digits, more lines
        // than counted or a body that ends in CR LF.
        public static string[] ParseTextLines(byte[] bytes, out string error)
        {
            error = null;
            int n = bytes != null ? bytes.Length : 0;
            if (n < kCountDigits + kSkippedBytes)
            {
                error = "has " + n + " bytes, fewer than the count and its line break";
                return null;
            }
            int count = 0;
            for (int i = 0; i < kCountDigits; ++i)
            {
                if (bytes[i] < (byte)'0' || bytes[i] > (byte)'9')
                {
                    error = "has no line count (five digits) at its start";
                    return null;
                }
                count = count * 10 + (bytes[i] - '0');
            }
            int start = kCountDigits + kSkippedBytes;
            int body = n - start;
            if (body >= 2 && bytes[n - 2] == 13 && bytes[n - 1] == 10)
            {
                error = "ends in a line break, where its last line needs one byte after it";
                return null;
            }
            string[] lines = new string[count];
            int j = 0, from = 0;
            for (int i = 0; i < body; ++i)
            {
                bool last = i == body - 1;
                if (!last && !(bytes[start + i] == 13 && bytes[start + i + 1] == 10))
                    continue;
                if (j >= count)
                {
                    error = "has more lines than its count of " + count;
                    return null;
                }
                lines[j++] = Encoding.ASCII.GetString(bytes, start + from, i - from);
                from = i + 2;
            }
            for (; j < count; ++j)
                lines[j] = "";
            return lines;
        }
    }
}
