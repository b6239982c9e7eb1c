using MirelEngine;

namespace Vexil
{
    // The popup's elements: the dimmed screen, the panel, the message, the
    // icon and the buttons, laid out on the 640 x 960 design grid.
    public partial class FrontEndController
    {
        public const float kPanelTilt = 1.4f;
        public const float kButtonWidth = 160f, kButtonHeight = 66f;
        // Buttons stand this many button heights above the frame's bottom,
        // and the message keeps this far above them.
        public const float kButtonRise = 1.6f, kMessageGap = 8f;
        public static readonly Color kDimColour = new Color(0f, 0f, 0f, 0.35f);

        public const string kPanelTopName = "FrontEnd/PopupTop";
        public const string kPanelMiddleName = "FrontEnd/PopupMiddle";
        public const string kPanelBottomName = "FrontEnd/PopupBottom";

        public GuiImage dimImage;
        public GuiImageStrip popupPanel;
        public GuiLabel messageLabel;
        public GuiButton okButton, firstButton, secondButton;
        public GuiButton[] listButtons;
        public GuiImage[] listIcons;
        public Texture panelTop, panelMiddle, panelBottom;
        public Rect panelRect;
        public float panelHeight;

        private void LoadPanelTextures()
        {
            panelTop = LoadTexture(kPanelTopName);
            panelMiddle = LoadTexture(kPanelMiddleName);
            panelBottom = LoadTexture(kPanelBottomName);
        }

        // The dimming over the whole screen (its picture tinted, where the
        // data has it).
        private GuiImage MakeDimImage()
        {
            GuiElementOutput output = GuiElementOutput.Current;
            // Its rectangle is set after construction, which would move it
            // by the display class's offset.
            GuiImage dim = new GuiImage(0f, 0f, output.ScreenWidth(), output.ScreenHeight(), dimTexture);
            dim.Area = new Rect(0f, 0f, output.ScreenWidth(), output.ScreenHeight());
            if (dimTexture != null && tintedDimTexture != null && premultipliedMaterial != null)
            {
                dim.Texture = tintedDimTexture;
                dim.Material = premultipliedMaterial;
            }
            return dim;
        }

        private void BuildPopupElements(int size)
        {
            Vector2 scale = ApplicationController.layoutScale;
            Vector2 offset = ApplicationController.layoutOffset;
            dimImage = MakeDimImage();
            int middles = size == 2 ? 3 : size == 1 ? 2 : 1;
            int topWidth = panelTop != null ? panelTop.width : 0;
            int height = (panelTop != null ? panelTop.height : 0) + middles * (panelMiddle != null ? panelMiddle.height : 0) +
                         (panelBottom != null ? panelBottom.height : 0);
            panelHeight = height * scale.y;
            panelRect = new Rect((int)(LayoutWidth() / 2f - offset.x - (topWidth / 2f) * scale.x),
                                 (int)(LayoutHeight() / 2f - (height / 2f) * scale.y), (int)(topWidth * scale.x),
                                 (int)((panelTop != null ? panelTop.height : 0) * scale.y));
            popupPanel = panelTop != null && panelMiddle != null && panelBottom != null
                             ? new GuiImageStrip(panelRect.x, panelRect.y, panelRect.width, panelRect.height, middles,
                                                 kPanelTilt, panelTop, panelMiddle, panelBottom, true)
                             : null;
            Rect label = new Rect(panelRect.x, (int)(offset.y + panelRect.y + (height / 2f) * scale.y - 78f * scale.y),
                                  panelRect.width, (int)(156f * scale.y));
            messageLabel = new GuiLabel(label.x, label.y, label.width, label.height, popupText, 1, false);
            okButton = firstButton = secondButton = null;
            listButtons = null;
            listIcons = null;
            float margin = appController != null ? appController.GetLayoutMarginX() : 0f;
            if (popupButtons == kPopupTwoButtons || popupButtons == kPopupTwoButtonsIcon)
            {
                firstButton = PopupButton((480f + margin) * scale.x, kCaptionYes);
                secondButton = PopupButton((160f + margin) * scale.x, kCaptionNo);
            }
            else if (popupButtons == kPopupOk)
                okButton = PopupButton((320f + margin) * scale.x, kCaptionOk);
        }

        // A button of the popup centred at x, its top 1.6 button heights
        // above the frame's bottom.
        private GuiButton PopupButton(float centreX, string caption)
        {
            if (GuiButton.GlowTexture == null)
            {
                Debug.LogError("The popup's buttons need the button glow picture: popup " + popupId + " has none");
                return null;
            }
            Vector2 scale = ApplicationController.layoutScale;
            float w = kButtonWidth * scale.x, h = kButtonHeight * scale.y;
            float x = centreX - w / 2f, y = ButtonsTop();
            GuiButton button = new GuiButton(x, y, w, h, x, y, w, h, 0f, caption, 0, buttonTexture, 0f, 0f,
                                             new Vector2(1f, 1f));
            button.Image.UvRect = new Rect(0f, 0f, 1f, 1f);
            return button;
        }

        // The top of the popup's row of buttons.
        private float ButtonsTop()
        {
            return panelRect.y + panelHeight - kButtonRise * kButtonHeight * ApplicationController.layoutScale.y;
        }

        // After the icon: the message's own text and place, the captions, the
        // list of choices.
        private void PlacePopupElements(int message, int buttons)
        {
            Vector2 scale = ApplicationController.layoutScale;
            if (messageLabel == null)
                return;
            messageLabel.SetText(popupText);
            float top = 416f, labelHeight = messageLabel.Area.height;
            if (IsWaitingNotice(message) || message == 39)
                top = 470f;
            else if (message == kChooseOpponentMessage)
                top = 280f;
            else if (message == 21 || message == 30)
            {
                top = 450f;
                labelHeight = 200f * scale.y;
            }
            // The message (centred in its box) ends above the buttons, so that
            // no button covers its last line.
            if (popupButtons == kPopupOk || popupButtons == kPopupTwoButtons || popupButtons == kPopupTwoButtonsIcon)
                labelHeight = Mathf.Min(labelHeight, ButtonsTop() - kMessageGap * scale.y - top * scale.y);
            messageLabel.Area = new Rect(messageLabel.Area.x, top * scale.y, messageLabel.Area.width, labelHeight);
            string first, second;
            PopupCaptions(message, out first, out second);
            if (firstButton != null)
                firstButton.SetText(first);
            if (secondButton != null)
                secondButton.SetText(second);
            if (okButton != null)
                okButton.SetText(kCaptionOk);
            if (buttons == kPopupList && message == kChooseOpponentMessage)
                BuildPopupList();
        }

        private void BuildPopupList()
        {
            Vector2 scale = ApplicationController.layoutScale;
            int count = onlineClient != null ? onlineClient.CandidateCount() : 0;
            float row = 120f * scale.y;
            listButtons = new GuiButton[count];
            listIcons = new GuiImage[count];
            popupChoices = count;
            for (int i = 0; i < count && GuiButton.GlowTexture != null; ++i)
            {
                float y = panelRect.y + 300f * scale.y + i * row;
                listButtons[i] = new GuiButton(panelRect.x, y, panelRect.width, row, panelRect.x, y, panelRect.width, row,
                                               0f, onlineClient.GetCandidateDisplayName(i), 1, buttonTexture, 0f, 0f,
                                               new Vector2(1f, 1f));
                if (!AsyncPlayClient.HasAccountTag(onlineClient.GetCandidateName(i)))
                    continue;
                Texture tag = LoadTexture(kAccountTagIconName);
                if (tag == null)
                    continue;
                float iw = tag.width * 0.68f * scale.x, ih = tag.height * 0.68f * scale.y;
                listIcons[i] = new GuiImage(panelRect.x + panelRect.width - 2f * iw, panelRect.y + 320f * scale.y + i * row,
                                            iw, ih, tag);
            }
        }

        // Where the popup's frame is opaque, as fractions of its pictures:
        // the sides' inset of the width, and how far down the top cap and
        // the bottom cap it is (their rounded corners and rims are not).
        public const float kPanelOpaqueSide = 0.01f, kPanelOpaqueTop = 0.3f, kPanelOpaqueBottom = 0.7f;
        // Pixels held back from the opaque part's edges, where the turned
        // frame's filtered edge may let the dimming through.
        public const float kPanelOpaqueInset = 2f;

        // The screen rectangle (whole pixels) that the popup's frame, as it is
        // drawn turned, covers with opaque pixels; empty when it covers none.
        public Rect PanelOpaqueRect()
        {
            GuiImageStrip strip = popupPanel;
            if (strip == null || !strip.Visible || !strip.HasTopCap || !strip.HasBottomCap || strip.List.ItemCount < 2)
                return new Rect(0f, 0f, 0f, 0f);
            Rect top = strip.List.Items[0].Area, bottom = strip.List.Items[strip.List.ItemCount - 1].Area;
            // The pieces after the top cap are raised by one pixel more each
            // (the strip's seams): the bottom cap by as many as it is after.
            float raise = strip.SeamStep * (strip.List.ItemCount - 1);
            float x0 = top.x + kPanelOpaqueSide * top.width, x1 = top.x + (1f - kPanelOpaqueSide) * top.width;
            float y0 = top.y + kPanelOpaqueTop * top.height;
            float y1 = bottom.y + raise + kPanelOpaqueBottom * bottom.height;
            // The largest upright rectangle about the turned one's centre that
            // stays inside it.
            float a = (x1 - x0) / 2f, b = (y1 - y0) / 2f;
            double angle = strip.Angle * System.Math.PI / 180.0;
            float cos = (float)System.Math.Abs(System.Math.Cos(angle)), sin = (float)System.Math.Abs(System.Math.Sin(angle));
            float halfWidth = a * cos - b * sin - kPanelOpaqueInset, halfHeight = b * cos - a * sin - kPanelOpaqueInset;
            if (halfWidth <= 0f || halfHeight <= 0f)
                return new Rect(0f, 0f, 0f, 0f);
            Vector2 centre = new Vector2((x0 + x1) / 2f, (y0 + y1) / 2f) - strip.Pivot;
            Vector3 turned = Quaternion.AngleAxis(strip.Angle, new Vector3(0f, 0f, 1f)) * new Vector3(centre.x, centre.y, 0f);
            float cx = strip.Pivot.x + turned.x, cy = strip.Pivot.y + turned.y;
            float left = Mathf.Ceil(cx - halfWidth), right = Mathf.Floor(cx + halfWidth);
            float upper = Mathf.Ceil(cy - halfHeight), lower = Mathf.Floor(cy + halfHeight);
            if (right <= left || lower <= upper)
                return new Rect(0f, 0f, 0f, 0f);
            return new Rect(left, upper, right - left, lower - upper);
        }

        // The dimming over the screen but for the hole (which the popup's
        // frame covers anyway): the bands above and below it and the parts
        // beside it, each showing its part of the dimming picture.
        // (A dimming with a material of its own is its picture already
        // tinted, which the material writes as it is: the tint then changes
        // nothing that shows.)
        public static void DrawDimAround(GuiImage dim, Rect hole, Color tint)
        {
            Rect area = dim.Area;
            if (hole.width <= 0f || hole.height <= 0f || area.width <= 0f || area.height <= 0f)
            {
                DrawWholeDim(dim, tint);
                return;
            }
            float x0 = Mathf.Max(hole.x, area.x), x1 = Mathf.Min(hole.x + hole.width, area.x + area.width);
            float y0 = Mathf.Max(hole.y, area.y), y1 = Mathf.Min(hole.y + hole.height, area.y + area.height);
            if (x1 <= x0 || y1 <= y0)
            {
                DrawWholeDim(dim, tint);
                return;
            }
            DrawDimPart(dim, tint, new Rect(area.x, area.y, area.width, y0 - area.y));
            DrawDimPart(dim, tint, new Rect(area.x, y0, x0 - area.x, y1 - y0));
            DrawDimPart(dim, tint, new Rect(x1, y0, area.x + area.width - x1, y1 - y0));
            DrawDimPart(dim, tint, new Rect(area.x, y1, area.width, area.y + area.height - y1));
        }

        // A part of the dimming's area with the part of its picture that
        // lands there (the picture's v runs up the screen).
        private static void DrawDimPart(GuiImage dim, Color tint, Rect part)
        {
            if (part.width <= 0f || part.height <= 0f)
                return;
            Rect area = dim.Area, uv = dim.UvRect;
            Rect source = new Rect(uv.x + uv.width * (part.x - area.x) / area.width,
                                   uv.y + uv.height * (area.y + area.height - part.y - part.height) / area.height,
                                   uv.width * part.width / area.width, uv.height * part.height / area.height);
            GuiImage.DrawTexture(dim.Visible, part, part, dim.Texture, source, tint, 0f, dim.Material);
        }

        private static void DrawWholeDim(GuiImage dim, Color tint)
        {
            GuiImage.DrawTexture(dim.Visible, dim.Area, dim.Area, dim.Texture, dim.UvRect, tint, dim.Angle, dim.Material);
        }

        private void DrawPopupElements()
        {
            DrawUnderPopupDim();
            if (popupPanel != null)
                popupPanel.Draw();
            if (IsWaitingNotice(popupId) && spinnerFrames[0] != null)
                DrawIcon(spinnerFrames[0]);
            if (popupIcon != null)
                DrawIcon(popupIcon);
            if (messageLabel != null)
                messageLabel.Draw();
            if (popupButtons == kPopupTwoButtons || popupButtons == kPopupTwoButtonsIcon)
            {
                DrawButton(firstButton);
                DrawButton(secondButton);
            }
            else if (popupButtons == kPopupOk)
                DrawButton(okButton);
            else if (popupButtons == kPopupList && listButtons != null)
                for (int i = 0; i < listButtons.Length; ++i)
                {
                    DrawButton(listButtons[i]);
                    if (listIcons[i] != null)
                        listIcons[i].Draw();
                }
        }

        private static void DrawButton(GuiButton button)
        {
            if (button != null)
                button.Draw();
        }

        private void DrawIcon(Texture icon)
        {
            if (Event.current != null && Event.current.type == EventType.Repaint)
                GuiElementOutput.Current.DrawWholeTexture(iconRect, icon);
        }

        private void ClearPopupPresses()
        {
            if (firstButton != null)
                firstButton.Touched = false;
            if (secondButton != null)
                secondButton.Touched = false;
            if (okButton != null)
                okButton.Touched = false;
        }

        private static bool Tap(GuiButton button, SmallDataRecord pointer)
        {
            return button != null && button.HandlePointer(pointer.position, pointer.wentUp);
        }

        private bool TapFirstButton(SmallDataRecord pointer)
        {
            return Tap(firstButton, pointer);
        }

        private bool TapSecondButton(SmallDataRecord pointer)
        {
            return Tap(secondButton, pointer);
        }

        private bool TapOkButton(SmallDataRecord pointer)
        {
            return Tap(okButton, pointer);
        }

        private bool TapListButton(SmallDataRecord pointer, int index)
        {
            return listButtons != null && Tap(listButtons[index], pointer);
        }
    }
}
