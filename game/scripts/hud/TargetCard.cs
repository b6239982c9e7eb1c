using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The target game's rules card: what a pushed block scores by its
    // colour, that a streak multiplies it and that three alike on a layer
    // make a combo. It stands under the score panel when the game
    // starts and goes once the clock runs (the first block touched); a
    // tap on the score panel's block icon brings it back, and the next tap
    // puts it away. The points follow the rules' own table and the blocks' colours.
    public class TargetCard
    {
        public const string kPanelPath = "Hud/ResultsPanel";
        public const string kHeading = "Push a block out:";
        public const string kStreakLine = "A streak multiplies it;";
        public const string kComboLine = "3 alike on a layer: combo!";
        // The panel's bottom-left corner (reference pixels, y up) and its
        // lines' baselines from the top.
        public static readonly Vector3 kCorner = new Vector3(36f, 268f, 3f);
        public static readonly float[] kLineY = { 372f, 348f, 324f, 302f };
        // The colours' order on the card: highest points first.
        public static readonly int[] kColourOrder = { 0, 2, 3, 1 };
        public static readonly Color kInk = new Color(0.36f, 0.2f, 0.07f, 1f);
        public static readonly Color[] kBlockColours = { new Color(0.78f, 0.25f, 0.22f, 1f), new Color(0.2f, 0.55f, 0.3f, 1f),
                                                         new Color(0.5f, 0.22f, 0.62f, 1f), new Color(0.1f, 0.4f, 0.7f, 1f) };

        public ImageQuad panel;
        public TextQuad[] lines;
        public TextQuad[] points;
        public bool shown;

        public TargetCard(InfoTextDisplay style, RandomTargetMode rules, int layer)
        {
            Vector2 s = ApplicationController.layoutScale;
            Texture2D texture = (Texture2D)Resources.Load(kPanelPath, typeof(Texture2D));
            panel = QuadBuilder.CreateImageQuad(texture, layer, s.x, s.y);
            panel.gameObject.transform.position = QuadBuilder.ToScreenFraction(kCorner);
            string[] texts = { kHeading, kStreakLine, kComboLine };
            int[] rows = { 0, 2, 3 };
            lines = new TextQuad[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                lines[i] = Line(style, texts[i], kInk, 160f, kLineY[rows[i]], layer);
            points = new TextQuad[kColourOrder.Length];
            for (int i = 0; i < kColourOrder.Length; ++i)
            {
                int colour = kColourOrder[i];
                string value = ((int)rules.colourPoints[colour]).ToString(CultureInfo.InvariantCulture);
                points[i] = Line(style, value, kBlockColours[colour], 85f + 50f * i, kLineY[1], layer);
            }
            Show(true);
        }

        // A text in the HUD's style centred on x at a baseline.
        private static TextQuad Line(InfoTextDisplay style, string text, Color colour, float x, float y, int layer)
        {
            TextQuad quad = QuadBuilder.CreateTextQuad(text, layer);
            style.ApplyTextStyle(quad);
            quad.guiText.material.color = colour;
            float width = ApplicationController.referenceScale.x * quad.guiText.GetScreenRect().width;
            quad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(x - width / 2f, y, 4f));
            return quad;
        }

        public void Show(bool show)
        {
            shown = show;
            panel.gameObject.active = show;
            foreach (TextQuad line in lines)
                line.gameObject.active = show;
            foreach (TextQuad value in points)
                value.gameObject.active = show;
        }

        public void Destroy()
        {
            Object.Destroy(panel.gameObject);
            foreach (TextQuad line in lines)
                Object.Destroy(line.gameObject);
            foreach (TextQuad value in points)
                Object.Destroy(value.gameObject);
        }
    }
}
