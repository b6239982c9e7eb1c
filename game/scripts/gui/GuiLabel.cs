using System;
using MirelEngine;

namespace Vexil
{
    // A text in a rectangle in one of six looks, anchored, word-wrapped,
    // scaled and rotated about its anchor point. Looks: 0 normal, 1
    // alternative, 2 normal with a drop shadow, 3 small alternative, 4 small,
    // 5 small with a drop shadow; any other draws nothing. An editable label
    // is a text field of the immediate-mode GUI, or opens the on-screen
    // keyboard when tapped and copies its text back in every pass.
    //
    // The six styles are shared by every label: a draw sets their alignment,
    // word wrap and padding and puts them back afterwards.
    public class GuiLabel : GuiWidget
    {
        public string Text;
        public iPhoneKeyboard Keyboard;
        public int Style;
        public int Alignment;
        public bool Editable;
        public bool UseKeyboard;
        public bool KeyboardOpen;
        public Vector2 Scale;
        public float Angle;
        public int MaxLength;
        // A field to type into shows its box, and its placeholder while it
        // is empty, so that an empty field can be seen and tapped.
        public bool Boxed;
        public string Placeholder;

        public const int kMiddleLeft = 3, kMiddleCentre = 4;
        public const int kDefaultMaxLength = 80;
        public const int kClickSound = 1;
        // A typed text that is only this is no text.
        public const string kResetText = " ";
        // Line breaks and tabs have no place in a one-line entry.
        public static readonly string[] kRemovedTexts = {"\r", "\n", "\t"};

        private static string s_FitSuffix = "..";

        // What a fitted text ends with. The fitting takes away three
        // characters a pass and puts the suffix back: a suffix of three or
        // more would never shorten the text, so it is refused.
        public static string FitSuffix
        {
            get { return s_FitSuffix; }
            set
            {
                if (value == null || value.Length > 2)
                    throw new ArgumentException("the fitting suffix must be at most 2 characters");
                s_FitSuffix = value;
            }
        }

        public GuiLabel(float x, float y, float width, float height, string text, int style, bool editable)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
            Style = style;
            Editable = editable;
            Scale = new Vector2(1f, 1f);
            Angle = 0f;
            MaxLength = kDefaultMaxLength;
            UseKeyboard = false;
            Keyboard = null;
            KeyboardOpen = false;
            Alignment = editable ? kMiddleLeft : kMiddleCentre;
            SetText(text);
        }

        public override void Draw()
        {
            // An empty text shows nothing, unless the label is a field to
            // type into.
            if (Visible && Boxed)
                DrawBox();
            if (!Visible || (!Editable && string.IsNullOrEmpty(Text)))
                return;
            // Unscaled and unturned, the GUI matrix (whose setting sets the
            // device's viewport and projection again) is left alone.
            if (Scale.x == 1f && Scale.y == 1f && Angle == 0f)
            {
                DrawPasses();
                return;
            }
            Matrix4x4 saved = GUI.matrix;
            try
            {
                Vector2 pivot = GetPivot();
                GUIUtility.ScaleAroundPivot(Scale, pivot);
                GUIUtility.RotateAroundPivot(Angle, pivot);
                DrawPasses();
            }
            finally
            {
                GUI.matrix = saved;
            }
        }

        // Shows the label as a field: a box over its area and, while empty,
        // the placeholder in a faded ink.
        public virtual void ShowAsField(string placeholder)
        {
            Boxed = true;
            Placeholder = placeholder;
        }

        private static Texture2D s_BoxEdge, s_BoxFill;
        public static readonly Color kBoxEdgeColour = new Color(0.48f, 0.31f, 0.16f, 1f);
        public static readonly Color kBoxFillColour = new Color(1f, 0.98f, 0.93f, 1f);
        public static readonly Color kPlaceholderTint = new Color(1f, 1f, 1f, 0.45f);

        private static Texture2D Solid(Color colour)
        {
            Texture2D texture = new Texture2D(2, 1, GuiLevelBar.kTextureFormat, false);
            texture.SetPixels(new Color[] {colour, colour}, 0);
            texture.Apply();
            return texture;
        }

        private void DrawBox()
        {
            if (s_BoxEdge == null)
                s_BoxEdge = Solid(kBoxEdgeColour);
            if (s_BoxFill == null)
                s_BoxFill = Solid(kBoxFillColour);
            GuiElementOutput output = GuiElementOutput.Current;
            float edge = Mathf.Max(1f, Mathf.Round(Area.height / 24f));
            output.DrawWholeTexture(Area, s_BoxEdge);
            output.DrawWholeTexture(new Rect(Area.x + edge, Area.y + edge, Area.width - 2f * edge, Area.height - 2f * edge),
                                    s_BoxFill);
            if (!string.IsNullOrEmpty(Text) || string.IsNullOrEmpty(Placeholder) || KeyboardOpen)
                return;
            // The shared style is set for this one draw and put back as the
            // labels leave it (centred).
            GUIStyle style = Style >= 3 ? GuiMetrics.SmallStyleAlt : GuiMetrics.TextStyleAlt;
            Color saved = GUI.color;
            GUI.color = kPlaceholderTint;
            style.alignment = kMiddleLeft;
            try
            {
                output.DrawLabel(new Rect(Area.x + 4f * edge, Area.y, Area.width - 4f * edge, Area.height), Placeholder,
                                 style);
            }
            finally
            {
                style.alignment = kMiddleCentre;
                GUI.color = saved;
            }
        }

        private void DrawPasses()
        {
            PrepareStyles();
            try
            {
                DrawShadowPass();
                DrawMainPass();
            }
            finally
            {
                RestoreStyles();
            }
            if (Editable && Text != null)
            {
                foreach (string removed in kRemovedTexts)
                    Text = Text.Replace(removed, "");
            }
        }

        public virtual void UpdateKeyboard()
        {
            if (!KeyboardOpen || Keyboard == null)
                return;
            Text = Keyboard.text;
            if (Keyboard.done)
                Keyboard = null;
        }

        // Whether position lies on the visible label; a release over it also
        // clicks and, with the keyboard in use, opens the keyboard.
        public virtual bool HandleTap(Vector3 position, bool released)
        {
            if (!Visible)
                return false;
            bool result = HitTest(position);
            if (result && released)
            {
                GuiElementOutput.Current.StopSound(kClickSound);
                GuiElementOutput.Current.PlaySound(GameAudio.kSound, kClickSound, 1f, 1f, false);
                if (UseKeyboard)
                {
                    KeyboardOpen = true;
                    iPhoneKeyboard.autorotateToPortrait = true;
                    iPhoneKeyboard.autorotateToPortraitUpsideDown = false;
                    iPhoneKeyboard.autorotateToLandscapeLeft = false;
                    iPhoneKeyboard.autorotateToLandscapeRight = false;
                    Keyboard = iPhoneKeyboard.Open(Text, iPhoneKeyboardKind.EmailAddress, false, false, false, false,
                                                   "");
                }
            }
            return result;
        }

        public virtual bool HitTest(Vector3 position)
        {
            return GuiMetrics.RectContains(position, Area);
        }

        public virtual void SetRect(float x, float y, float width, float height)
        {
            Area = GuiMetrics.OffsetRect(x, y, width, height);
        }

        public virtual void SetText(string text)
        {
            Text = text;
        }

        public virtual void SetTextFitted(string text)
        {
            SetText(Fit(text, Area.width, Style));
        }

        public virtual Vector2 MeasureSize()
        {
            GUIStyle style = MeasuringStyle(Style);
            if (style == null)
                return new Vector2(0f, 0f);
            return GuiElementOutput.Current.MeasureSize(style, Text);
        }

        public virtual string GetText()
        {
            return Text;
        }

        public virtual void SetScale(Vector2 scale)
        {
            Scale = scale;
        }

        public virtual void SetMaxLength(int length)
        {
            MaxLength = length;
        }

        // The anchor point of Area for Alignment.
        public virtual Vector2 GetPivot()
        {
            int column = Alignment % 3, row = Alignment / 3;
            float x = column == 0 ? Area.x : column == 1 ? Area.x + Area.width * 0.5f : Area.x + Area.width;
            float y = row == 0 ? Area.y : row == 1 ? Area.y + Area.height * 0.5f : Area.y + Area.height;
            return new Vector2(x, y);
        }

        public virtual void SetUseKeyboard(bool use)
        {
            UseKeyboard = use;
        }

        public virtual void SetStyle(int style)
        {
            Style = style;
        }

        // The text shortened until it fits maxWidth whole pixels in the
        // style's measuring style.
        public static string FitText(string text, int maxWidth, int style)
        {
            return Fit(text, maxWidth, style);
        }

        // The normal styles measure in TextStyle, the small ones in
        // SmallStyle; other looks have none.
        private static GUIStyle MeasuringStyle(int style)
        {
            if (style >= 0 && style <= 2)
                return GuiMetrics.TextStyle;
            if (style >= 3 && style <= 5)
                return GuiMetrics.SmallStyle;
            return null;
        }

        // The first pass puts the suffix in place of the last character; each
        // further pass takes away the suffix and the characters before it,
        // three in all, and puts the suffix back. It stops once the text fits,
        // is too short to cut, or no longer gets shorter.
        private static string Fit(string text, float limit, int style)
        {
            if (text == null)
                return null;
            GUIStyle measuring = MeasuringStyle(style);
            string suffix = s_FitSuffix;
            float width = Measure(measuring, text);
            int cut = 1;
            while (width >= limit && text.Length > cut)
            {
                string shorter = text.Substring(0, text.Length - cut) + suffix;
                if (cut > 1 && shorter.Length >= text.Length)
                    break;
                text = shorter;
                cut = 3;
                width = Measure(measuring, text);
            }
            return text;
        }

        private static float Measure(GUIStyle style, string text)
        {
            return style != null ? GuiElementOutput.Current.MeasureMaxWidth(style, text) : 0f;
        }

        private static GUIStyle[] AllStyles()
        {
            return new GUIStyle[] {GuiMetrics.TextStyle,  GuiMetrics.TextStyleAlt, GuiMetrics.FieldStyle,
                                   GuiMetrics.FieldStyleAlt, GuiMetrics.SmallStyle, GuiMetrics.SmallStyleAlt};
        }

        // The styles a label that is no field draws with: its shadow's first.
        private static GUIStyle[] DrawnStyles(int style)
        {
            switch (style)
            {
            case 0: return new GUIStyle[] {GuiMetrics.TextStyle};
            case 1: return new GUIStyle[] {GuiMetrics.TextStyleAlt};
            case 2: return new GUIStyle[] {GuiMetrics.TextStyleAlt, GuiMetrics.TextStyle};
            case 3: return new GUIStyle[] {GuiMetrics.SmallStyleAlt};
            case 4: return new GUIStyle[] {GuiMetrics.SmallStyle};
            case 5: return new GUIStyle[] {GuiMetrics.SmallStyleAlt, GuiMetrics.SmallStyle};
            default: return new GUIStyle[0];
            }
        }

        // A style's setters hand the whole style to the GUI's cache each
        // time: a label that is no field sets only what differs, and the
        // alignment only on the styles it draws with. The styles end as
        // they would if all six were set and put back.
        private void PrepareStyles()
        {
            if (!Editable)
            {
                foreach (GUIStyle style in AllStyles())
                    if (!style.wordWrap)
                        style.wordWrap = true;
                foreach (GUIStyle style in DrawnStyles(Style))
                    if (style.alignment != Alignment)
                        style.alignment = Alignment;
                return;
            }
            foreach (GUIStyle style in AllStyles())
            {
                style.alignment = Alignment;
                style.wordWrap = true;
            }
            GuiMetrics.TextStyleAlt.padding.left = GuiMetrics.LabelPadding;
            GuiMetrics.TextStyle.padding.left = GuiMetrics.LabelPadding;
            GuiMetrics.FieldStyleAlt.padding.left = GuiMetrics.LabelPadding;
            GuiMetrics.FieldStyle.padding.left = GuiMetrics.LabelPadding;
            GuiMetrics.FieldStyleAlt.padding.right = GuiMetrics.LabelPadding;
            GuiMetrics.FieldStyle.padding.right = GuiMetrics.LabelPadding;
            GuiMetrics.SmallStyle.padding.left = GuiMetrics.SmallLabelPadding;
            GuiMetrics.SmallStyleAlt.padding.left = GuiMetrics.SmallLabelPadding;
            foreach (GUIStyle style in AllStyles())
                style.wordWrap = false;
        }

        private void RestoreStyles()
        {
            foreach (GUIStyle style in AllStyles())
            {
                if (Editable)
                {
                    style.padding.left = 0;
                    style.wordWrap = true;
                    style.alignment = kMiddleCentre;
                }
                else if (style.alignment != kMiddleCentre)
                    style.alignment = kMiddleCentre;
            }
        }

        private static Rect Shifted(Rect area, float by)
        {
            return new Rect(area.x + by, area.y + by, area.width, area.height);
        }

        private void DrawShadowPass()
        {
            GuiElementOutput output = GuiElementOutput.Current;
            if (Style == 2)
            {
                Rect shadow = Shifted(Area, 2f);
                if (!Editable)
                    output.DrawLabel(shadow, Text, GuiMetrics.TextStyleAlt);
                else
                {
                    if (UseKeyboard)
                    {
                        UpdateKeyboard();
                        output.DrawLabel(shadow, Text, GuiMetrics.FieldStyleAlt);
                    }
                    else
                        Text = output.DrawTextField(shadow, Text, -1, GuiMetrics.FieldStyleAlt);
                    if (Text == kResetText)
                        Text = "";
                }
            }
            else if (Style == 5)
                output.DrawLabel(Shifted(Area, 1f), Text, GuiMetrics.SmallStyleAlt);
        }

        private void DrawMainPass()
        {
            GuiElementOutput output = GuiElementOutput.Current;
            switch (Style)
            {
            case 0:
                DrawNormal(GuiMetrics.TextStyle, GuiMetrics.FieldStyle);
                break;
            case 1:
                DrawNormal(GuiMetrics.TextStyleAlt, GuiMetrics.FieldStyleAlt);
                break;
            case 2:
                output.DrawLabel(Area, Text, GuiMetrics.TextStyle);
                break;
            case 3:
                output.DrawLabel(Area, Text, GuiMetrics.SmallStyleAlt);
                break;
            case 4:
            case 5:
                output.DrawLabel(Area, Text, GuiMetrics.SmallStyle);
                break;
            }
        }

        private void DrawNormal(GUIStyle plain, GUIStyle field)
        {
            GuiElementOutput output = GuiElementOutput.Current;
            if (!Editable)
                output.DrawLabel(Area, Text, plain);
            else if (UseKeyboard)
            {
                UpdateKeyboard();
                output.DrawLabel(Area, Text, field);
            }
            else
                Text = output.DrawTextField(Area, Text, MaxLength, field);
        }
    }
}
