using MirelEngine;

namespace Vexil
{
    // What the controller publishes for the GUI elements: layout values,
    // label styles and fonts, button resources.
    public partial class FrontEndController
    {
        // Text colours of label styles 0 to 5 where the level gives no style:
        // light text for the plain looks, dark for the alternative looks
        // (also the drop shadows) and the editable fields.
        private static readonly Color kLightText = new Color(1f, 0.97f, 0.9f, 1f);
        private static readonly Color kDarkText = new Color(0.2f, 0.13f, 0.08f, 1f);
        private static readonly bool[] kLightStyles = { true, false, false, false, true, false };

        // The scale of the design grid and the label paddings (the
        // application controller's text insets, truncated to whole pixels).
        public void PublishLayoutValues()
        {
            GuiMetrics.Scale = ApplicationController.layoutScale;
            if (appController == null)
                return;
            GuiMetrics.LabelPadding = (int)appController.GetTextInsetWide();
            GuiMetrics.SmallLabelPadding = (int)appController.GetTextInsetNarrow();
        }

        // The buttons' glow and face materials, the glow picture (the
        // application controller's button highlight) and the four poses of
        // the pop-in.
        public void PublishButtonResources()
        {
            GuiButton.GlowMaterial = buttonMaterialA;
            GuiButton.TintMaterial = buttonMaterialB;
            GuiButton.GlowTexture = appController != null ? appController.sharedTexture7 : null;
            GuiButton.SetAnimationScales(pressScaleKeys[0], pressScaleKeys[1], pressScaleKeys[2], pressScaleKeys[3]);
        }

        // A picture of the front end's by its resource name (none when the
        // data lacks it, which is said once). On views half the design's
        // size its half-size copy, where the data has one, comes with it
        // (HALF, null otherwise) and is drawn in its place where it lands at
        // exactly half its size (see GuiElementOutput).
        public static Texture2D LoadTexture(string name)
        {
            Texture2D half;
            return LoadTexture(name, out half);
        }

        public static Texture2D LoadTexture(string name, out Texture2D half)
        {
            Texture2D picture = (Texture2D)ApplicationController.LoadResource(name, typeof(Texture2D));
            half = DrawnTurned(name) ? null : LoadHalfCopy(name, picture);
            return picture;
        }

        // The popup's frame is drawn turned (kPanelTilt), where a copy is
        // never drawn in its picture's place: its copies would be held for
        // nothing.
        private static bool DrawnTurned(string name)
        {
            return kPanelTilt != 0f && (name == kPanelTopName || name == kPanelMiddleName || name == kPanelBottomName);
        }

        // The half-size copy of the picture loaded by that name, on views
        // half the design's size and where the data has one, made the one
        // drawn in its place; null otherwise.
        public static Texture2D LoadHalfCopy(string name, Texture2D picture)
        {
            Vector2 scale = ApplicationController.layoutScale;
            if (picture == null || scale.x != 0.5f || scale.y != 0.5f)
                return null;
            Texture2D half = (Texture2D)Resources.Load(name + kHalfCopySuffix, typeof(Texture2D));
            if (half != null)
                GuiElementOutput.AddHalfCopy(picture, half);
            return half;
        }

        public const string kHalfCopySuffix = "Half";

        // What every screen's buttons need before it builds them: the label
        // styles' fonts and the shared glow picture. Without the glow the
        // screen (named for the error line) cannot build, and false is the
        // answer.
        public bool PrepareScreen(string screen)
        {
            ApplyFonts();
            if (GuiButton.GlowTexture != null)
                return true;
            Debug.LogError(screen + " has no button glow picture: it cannot build its buttons");
            return false;
        }

        // The six label styles with the application controller's fonts (its
        // first skin's for the four normal looks, its second's for the two
        // small ones), its display class and its layout offset.
        public void ApplyFonts()
        {
            GUIStyle[] styles = new GUIStyle[6];
            for (int i = 0; i < 6; ++i)
            {
                GUIStyle style = frontEndStyles != null && i < frontEndStyles.Length ? frontEndStyles[i] : null;
                if (style == null)
                {
                    style = new GUIStyle();
                    style.normal.textColor = kLightStyles[i] ? kLightText : kDarkText;
                    style.Apply();
                }
                Font font = i < 4 ? SkinFont(true) : SkinFont(false);
                if (font != null)
                    style.font = font;
                styles[i] = style;
            }
            GuiMetrics.TextStyle = styles[0];
            GuiMetrics.TextStyleAlt = styles[1];
            GuiMetrics.FieldStyle = styles[2];
            GuiMetrics.FieldStyleAlt = styles[3];
            GuiMetrics.SmallStyle = styles[4];
            GuiMetrics.SmallStyleAlt = styles[5];
            if (appController == null)
                return;
            GuiMetrics.ResolutionMode = appController.resolutionMode;
            GuiMetrics.ScreenOffset = appController.GetLayoutOffset();
        }

        // The font of the application controller's first or second skin (its
        // chosen font where the skin has none).
        private Font SkinFont(bool primary)
        {
            if (appController == null)
                return null;
            GUISkin skin = primary ? appController.primarySkin : appController.secondarySkin;
            if (skin != null && skin.font != null)
                return skin.font;
            return primary ? appController.primaryFont : appController.secondaryFont;
        }
    }
}
