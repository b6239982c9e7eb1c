using System;
using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The in-game interface's picture-message panel of the online game:
    // after the player's move six pictures, a write-a-text button and a
    // no-message button; the chosen picture, a typed text (masked, escaped)
    // or nothing goes with the move as the current game's message. Time
    // stands still while the panel is open.
    public partial class InGameInterface
    {
        public const string kNoMessageButtonPath = "Hud/NoMessageButton";
        public const string kWriteButtonPath = "Hud/WriteButton";
        // What an escaped text longer than the message allows ends in.
        public const string kMessageTail = "...";
        public const int kEscapedMessageLength = 128;
        // Typed line breaks and tabs become spaces in the one-line field.
        public static readonly string[] kFieldReplaced = { "\r\n", "\n", "\t" };
        public const string kFieldReplacement = " ";

        // The time scale that the panel found when it opened, given back
        // when it closes.
        public float timeScaleBeforePanel = 1f;

        public void OpenPicturePanel()
        {
            if (panelOpen)
                return;
            if (pictureTextures == null)
            {
                pictureTextures = new Texture2D[pictureCount];
                for (int i = 0; i < pictureCount; ++i)
                    pictureTextures[i] =
                        (Texture2D)Resources.Load(kPicturePathPrefix + i.ToString(CultureInfo.InvariantCulture));
            }
            if (skipButtonTexture == null)
                skipButtonTexture = (Texture2D)Resources.Load(kNoMessageButtonPath);
            if (writeButtonTexture == null)
                writeButtonTexture = (Texture2D)Resources.Load(kWriteButtonPath);
            Vector2 scale = ApplicationController.layoutScale;
            if (pictureQuads == null)
            {
                pictureQuads = new ImageQuad[pictureCount];
                for (int i = 0; i < pictureCount; ++i)
                {
                    pictureQuads[i] = QuadBuilder.CreateImageQuad(pictureTextures[i], hudLayer, scale.x, scale.y);
                    GUITexture t = pictureQuads[i].guiTexture;
                    Rect inset = t.pixelInset;
                    inset.width *= 1.3f;
                    inset.height *= 1.3f;
                    t.pixelInset = inset;
                }
                Rect first = pictureQuads[0].guiTexture.pixelInset;
                float w = first.width, h = first.height;
                gridRect.width = w * gridColumns;
                gridRect.height = h * gridRows;
                gridRect.x = (appController.layoutWidth - gridRect.width) / 2f;
                gridRect.y = (appController.layoutHeight - gridRect.height) / 1.6f;
                Vector2 reference = ApplicationController.referenceScale;
                for (int r = 0; r < gridRows; ++r)
                    for (int c = 0; c < gridColumns; ++c)
                    {
                        int i = (gridRows - 1 - r) * gridColumns + c;
                        pictureQuads[i].gameObject.transform.position = QuadBuilder.ToScreenFraction(
                            new Vector3((gridRect.x + c * w) * reference.x, (gridRect.y + r * h) * reference.y, 5f));
                    }
            }
            Vector2 margin = ApplicationController.layoutOffset;
            if (skipButtonQuad == null)
            {
                skipButtonQuad = QuadBuilder.CreateImageQuad(skipButtonTexture, hudLayer, scale.x, scale.y);
                skipButtonQuad.gameObject.transform.position =
                    QuadBuilder.ToScreenFraction(new Vector3(125f, 60f + margin.y / 4f, 5f));
            }
            if (writeButtonQuad == null)
            {
                writeButtonQuad = QuadBuilder.CreateImageQuad(writeButtonTexture, hudLayer, scale.x, scale.y);
                writeButtonQuad.gameObject.transform.position =
                    QuadBuilder.ToScreenFraction(new Vector3(240f - margin.x / 4f, 126f + margin.y / 4f, 5f));
                GUITexture t = writeButtonQuad.guiTexture;
                Rect inset = t.pixelInset;
                inset.width *= 0.8f;
                inset.height *= 0.8f;
                t.pixelInset = inset;
            }
            panelOpen = true;
            timeScaleBeforePanel = Time.timeScale;
            Time.timeScale = 0f;
        }

        public void ClosePicturePanel()
        {
            if (!panelOpen)
                return;
            if (pictureTextures != null)
                for (int i = 0; i < pictureTextures.Length; ++i)
                    pictureTextures[i] = null;
            pictureTextures = null;
            skipButtonTexture = null;
            writeButtonTexture = null;
            if (pictureQuads != null)
                foreach (ImageQuad quad in pictureQuads)
                    if (quad != null)
                        Destroy(quad.gameObject);
            pictureQuads = null;
            if (skipButtonQuad != null)
                Destroy(skipButtonQuad.gameObject);
            skipButtonQuad = null;
            if (writeButtonQuad != null)
                Destroy(writeButtonQuad.gameObject);
            writeButtonQuad = null;
            panelTopText.gameObject.active = false;
            panelBottomText.gameObject.active = false;
            Time.timeScale = timeScaleBeforePanel;
            panelOpen = false;
        }

        // The picture of a grid cell for a point inside the grid (screen
        // pixels, y up; the right and top edges count for the last column
        // and row): the top row is 0 to 2, the bottom row 3 to 5.
        public int PictureAt(Vector3 p)
        {
            float cellWidth = gridRect.width / gridColumns, cellHeight = gridRect.height / gridRows;
            int c = Math.Min((int)((p.x - gridRect.x) / cellWidth), gridColumns - 1);
            int r = Math.Min((int)((p.y - gridRect.y) / cellHeight), gridRows - 1);
            return (gridRows - 1 - r) * gridColumns + c;
        }

        private bool InGrid(Vector3 p)
        {
            return p.x >= gridRect.x && p.x <= gridRect.x + gridRect.width && p.y >= gridRect.y
                   && p.y <= gridRect.y + gridRect.height;
        }

        public void UpdatePicturePanel()
        {
            if (panelOpen && pointerInput.WasReleased(0))
            {
                Vector3 p = pointerInput.GetPosition(0);
                if (InGrid(p))
                {
                    asyncClient.SetTurnMessage(kPicturePrefix + PictureAt(p).ToString(CultureInfo.InvariantCulture));
                    AchievementTracker.Evaluate(72, 0);
                    ClosePicturePanel();
                }
                else if (writeButtonQuad.guiTexture.HitTest(p, hudCamera))
                    OpenMessageKeyboard();
                else if (skipButtonQuad.guiTexture.HitTest(p, hudCamera))
                {
                    asyncClient.SetTurnMessage("");
                    ClosePicturePanel();
                }
            }
            if (pictureQuads == null)
                return;
            foreach (ImageQuad quad in pictureQuads)
                quad.gameObject.active = panelOpen;
            skipButtonQuad.gameObject.active = panelOpen;
            panelTopText.gameObject.active = panelOpen;
            panelBottomText.gameObject.active = panelOpen;
            writeButtonQuad.gameObject.active = panelOpen;
        }

        private void OpenMessageKeyboard()
        {
            SysInfoLibPlugin.OpenKeyboard(messageText, 0, placeholderText, true, false, false, false);
        }

        // A typed text as it goes with the move: masked, then URL-escaped;
        // a text whose escaped form would pass 128 characters keeps the
        // whole characters whose escaped form fits and ends in the tail, so
        // that no escape and no character is cut apart.
        public static string EncodeTextMessage(string text)
        {
            string masked = CachedRemoteText.Censor(text);
            string escaped = WWW.EscapeUrlText(masked);
            if (escaped.Length <= kEscapedMessageLength)
                return escaped;
            int length = 0;
            string kept = "";
            while (length < masked.Length)
            {
                int next = length + (char.IsHighSurrogate(masked[length]) && length + 1 < masked.Length ? 2 : 1);
                string longer = WWW.EscapeUrlText(masked.Substring(0, next));
                if (longer.Length > kEscapedMessageLength)
                    break;
                kept = longer;
                length = next;
            }
            return kept + kMessageTail;
        }

        // The text field of the open panel (the engine's immediate-mode GUI),
        // and the keyboard's finished text sent.
        // The turn's message of the local game (whose turn it is) stands over
        // the play field, on a dark band, until the tap that takes it away.
        public const string kTurnPrompt = "Tap to play";
        private static Texture2D s_BandTexture;
        private GUIStyle m_TurnStyle;

        private void DrawTurnMessage()
        {
            string name = InfoTextDisplay.message;
            if (name == null || Event.current.type != EventType.Repaint)
                return;
            if (s_BandTexture == null)
            {
                s_BandTexture = new Texture2D(2, 1, 3, false);
                s_BandTexture.SetPixels(new Color[] { Color.white, Color.white }, 0);
                s_BandTexture.Apply();
            }
            if (m_TurnStyle == null)
            {
                m_TurnStyle = new GUIStyle();
                m_TurnStyle.alignment = 4;
                m_TurnStyle.normal.textColor = Color.white;
                m_TurnStyle.font = appController != null ? appController.primaryFont : null;
            }
            Rect band = new Rect(0f, Screen.height * 0.4f, Screen.width, Screen.height * 0.2f);
            Color saved = GUI.color;
            GUI.color = new Color(0f, 0f, 0f, 0.6f);
            GUI.DrawTexture(band, s_BandTexture);
            GUI.color = saved;
            GUI.Label(new Rect(band.x, band.y, band.width, band.height * 0.6f), name, m_TurnStyle);
            GUI.Label(new Rect(band.x, band.y + band.height * 0.5f, band.width, band.height * 0.4f), kTurnPrompt,
                      m_TurnStyle);
        }

        void OnGUI()
        {
            if (appController != null && appController.IsDuoModeA())
                DrawTurnMessage();
            if (!appController.IsDuoModeB())
                return;
            EventType type = Event.current.type;
            if (type != EventType.MouseDown && type != EventType.MouseUp && type != EventType.MouseDrag
                && type != EventType.KeyDown && type != EventType.KeyUp && type != EventType.Repaint
                && type != EventType.Layout)
                return;
            if (!panelOpen)
            {
                messageText = "";
                return;
            }
            Vector2 scale = ApplicationController.layoutScale, margin = ApplicationController.layoutOffset;
            Rect field = new Rect((80f + appController.GetLayoutMarginX()) * scale.x + margin.x, 640f * scale.y + margin.y,
                                  400f * scale.x, 64f * scale.y);
            GUIStyle style = GuiMetrics.TextStyle;
            bool wrap = style.wordWrap;
            int left = style.padding.left, right = style.padding.right;
            style.wordWrap = false;
            int padding = (int)appController.GetTextInsetWide();
            style.padding.left = padding;
            style.padding.right = padding;
            GUI.Label(field, string.IsNullOrEmpty(messageText) ? placeholderText : messageText, style);
            if (!SysInfoLibPlugin.keyboardOpen)
            {
                Vector2 m = Event.current.mousePosition;
                if (type == EventType.MouseDown && m.x >= field.x && m.x < field.x + field.width && m.y >= field.y
                    && m.y < field.y + field.height)
                    OpenMessageKeyboard();
            }
            else if (SysInfoLibPlugin.IsKeyboardDone())
            {
                messageText = SysInfoLibPlugin.GetKeyboardText() ?? "";
                SysInfoLibPlugin.CloseKeyboard();
                if (messageText.Length > 0 && messageText != placeholderText)
                {
                    asyncClient.SetTurnMessage(kTextPrefix + EncodeTextMessage(messageText));
                    AchievementTracker.Evaluate(71, 0);
                    ClosePicturePanel();
                }
            }
            foreach (string replaced in kFieldReplaced)
                messageText = messageText.Replace(replaced, kFieldReplacement);
            style.wordWrap = wrap;
            style.padding.left = left;
            style.padding.right = right;
        }
    }
}
