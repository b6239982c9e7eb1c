using System;
using MirelEngine;

namespace Vexil
{
    // The heads-up display's shared resources and its own small elements.
    // It holds the HUD sprite atlas (38 pixel rectangles of one 512-wide
    // texture, their half sizes and the atlas material), the font and
    // material of every HUD text, and a few services (centring an image,
    // drawing an atlas picture during the GUI repaint). It also shows an
    // information panel of up to four texts with a stack of icon images
    // beside them, and the drag hint that glides from the finger to its
    // resting place the first time a slippery block is held.
    //
    // It sits on the HUD object; the HUD set-up calls Initialise before it
    // adds the other HUD components. Positions are reference pixels of the
    // 320 x 480 screen, y up, unless said otherwise.
    public class InfoTextDisplay : MonoBehaviour
    {
        public const string kAtlasMaterialPath = "Hud/AtlasMaterial";
        public const string kFontPath = "Hud/Font";
        public const string kTextMaterialPath = "Hud/TextMaterial";
        public const string kHintTexturePath = "Hud/DragHint";
        public const int kAtlasSize = 38;
        // The pictures that DrawAtlasIcon draws: atlas entries 13 to 17.
        public const int kFirstIcon = 13, kLastIconNumber = 4;
        public static readonly string[] kInfoTextNames = { "InfoCaption", "InfoLine1", "InfoLine2", "InfoLine3" };
        public const string kLineA = "Highest tower";
        public const string kLineB = "Blocks left";
        public const string kLineC = "Tap to continue";
        public const string kLineD = "Hold a block to move it";
        // Lower centre: how the panel layouts anchor their texts.
        public const int kAnchorLowerCentre = 7;
        public const int kResolutionModeTablet = 42;
        public const int kPushing = 5, kSlipperyClass = 3, kPushDragging = 2;
        public const float kHintSpeed = 200f;

        // The atlas: xMin, yMin, xMax, yMax in pixels, origin bottom-left.
        private static readonly float[,] kAtlas = {
            { 0, 210, 204, 296 },   { 0, 123, 204, 210 },   { 204, 210, 512, 296 }, { 280, 123, 356, 178 },
            { 280, 68, 356, 123 },  { 204, 123, 280, 178 }, { 356, 68, 512, 210 },  { 0, 40, 80, 122 },
            { 80, 40, 160, 122 },   { 202, 42, 282, 122 },  { 249, 187, 268, 206 }, { 280, 187, 299, 206 },
            { 313, 187, 332, 206 }, { 0, 360, 96, 454 },    { 103, 360, 199, 454 }, { 208, 360, 304, 454 },
            { 312, 360, 408, 454 }, { 416, 360, 511, 454 }, { 0, 296, 64, 360 },    { 64, 296, 128, 360 },
            { 128, 296, 192, 360 }, { 192, 296, 256, 360 }, { 256, 296, 320, 360 }, { 320, 296, 384, 360 },
            { 384, 296, 448, 360 }, { 448, 296, 512, 360 }, { 455, 453, 503, 512 }, { 5, 453, 51, 512 },
            { 54, 453, 102, 512 },  { 105, 453, 153, 512 }, { 154, 453, 202, 512 }, { 204, 453, 252, 512 },
            { 255, 453, 303, 512 }, { 307, 453, 354, 512 }, { 354, 453, 403, 512 }, { 406, 453, 454, 512 },
            { 299, 0, 455, 41 },    { 158, 0, 284, 41 },
        };

        public static PixelRect[] atlasRects;
        public static Vector2[] atlasHalfSizes;
        // Screen height / 480; 0 until Initialise finds the application.
        public static float guiScale;

        public ApplicationController appController;
        public GameplayController gameplay;
        public BlockPicker blockPicker;
        public BlockPushController pushController;
        public TowerBuilder towerBuilder;
        public Font textFont;
        public Material textMaterial;
        public Material atlasMaterial;
        public TextQuad[] infoTexts;
        public ImageQuad[] iconQuads;
        public Texture2D hintTexture;
        public ImageQuad hintQuad;
        public int quadLayer = 9;
        public Vector2 hintRestPosition = new Vector2(10f, 340f);
        public Vector2 hintPosition = new Vector2(0f, 0f);
        public Vector2 hintShake = new Vector2(0f, 0f);

        public void Initialise()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                guiScale = 1f / ApplicationController.referenceScale.y;
            }
            gameplay = (GameplayController)GameObject.Find(BlockPicker.kPlayFieldObject)
                           .GetComponent(typeof(GameplayController));
            towerBuilder = (TowerBuilder)GameObject.Find(BlockPicker.kPlayFieldObject).GetComponent(typeof(TowerBuilder));
            blockPicker = (BlockPicker)GameObject.Find(BlockPicker.kPlayFieldObject).GetComponent(typeof(BlockPicker));
            pushController = (BlockPushController)GameObject.Find(BlockPicker.kPlayFieldObject)
                                 .GetComponent(typeof(BlockPushController));
            BuildAtlasTables();
            LoadTextResources();
            // A resume from the in-game menu sets the HUD up again: the
            // quads of the first set-up are kept (new ones would leave the
            // old ones standing on the screen as they were).
            if (infoTexts != null)
                return;
            CreateIconQuads();
            CreateInfoTexts();
            CreateHintQuad();
        }

        public void BuildAtlasTables()
        {
            atlasRects = QuadBuilder.CreatePixelRects(kAtlasSize);
            atlasHalfSizes = new Vector2[kAtlasSize];
            for (int i = 0; i < kAtlasSize; ++i)
            {
                PixelRect r = atlasRects[i];
                r.xMin = kAtlas[i, 0];
                r.yMin = kAtlas[i, 1];
                r.xMax = kAtlas[i, 2];
                r.yMax = kAtlas[i, 3];
                atlasHalfSizes[i] = new Vector2((r.xMax - r.xMin) * 0.5f, (r.yMax - r.yMin) * 0.5f);
            }
            atlasMaterial = (Material)Resources.Load(kAtlasMaterialPath, typeof(Material));
        }

        public void LoadTextResources()
        {
            textFont = (Font)Resources.Load(kFontPath, typeof(Font));
            textMaterial = (Material)Resources.Load(kTextMaterialPath, typeof(Material));
        }

        // The HUD's font and text material on a text quad.
        public void ApplyTextStyle(TextQuad quad)
        {
            quad.guiText.font = textFont;
            quad.guiText.material = textMaterial;
        }

        // The left x at which an image quad of a texture w pixels wide is
        // centred on the screen's centre line.
        public float CenteredLeft(float w)
        {
            return 160f - w * ApplicationController.layoutScale.x * 0.5f * ApplicationController.referenceScale.x;
        }

        // One of the atlas pictures 13 to 17 (number 0 to 4; larger numbers
        // draw the last), tinted, centred on a screen point (pixels, y up),
        // size in 480-high reference units. Only while the GUI repaints.
        public void DrawAtlasIcon(Vector3 centre, float size, int number, Color tint)
        {
            Rect screen = AtlasIconScreenRect(centre, size);
            Rect source = QuadBuilder.UvRectFromPixels(atlasMaterial, atlasRects[AtlasIconEntry(number)]);
            Graphics.DrawTexture(screen, atlasMaterial.mainTexture, source, 0, 0, 0, 0, tint);
        }

        // Where DrawAtlasIcon draws: GUI pixels, y down.
        public static Rect AtlasIconScreenRect(Vector3 centre, float size)
        {
            size = size * guiScale;
            float half = size * 0.5f;
            float top = Screen.height - centre.y - half;
            float left = centre.x - half;
            return new Rect(left, top, size, size);
        }

        // The atlas entry of picture number n: no lower clamp.
        public static int AtlasIconEntry(int number)
        {
            return kFirstIcon + Math.Min(number, kLastIconNumber);
        }

        public static Vector2 GetAtlasHalfSize(int index)
        {
            return atlasHalfSizes[index];
        }

        // ---- info panel ----

        public void CreateInfoTexts()
        {
            infoTexts = new TextQuad[4];
            for (int i = 0; i < 4; ++i)
            {
                infoTexts[i] = QuadBuilder.CreateTextQuad(kInfoTextNames[i], quadLayer);
                ApplyTextStyle(infoTexts[i]);
            }
            SetInfoTextCount(0);
        }

        public void ShowInfoText(int i)
        {
            QuadBuilder.ShowTextQuad(infoTexts[i]);
        }

        public void HideInfoText(int i)
        {
            QuadBuilder.HideTextQuad(infoTexts[i]);
        }

        public void ShowInfoTexts()
        {
            for (int i = 0; i < 4; ++i)
                ShowInfoText(i);
        }

        public void HideInfoTexts()
        {
            for (int i = 0; i < 4; ++i)
                HideInfoText(i);
        }

        public void SetInfoTextCount(int n)
        {
            // A count above 4 is a caller's fault: index out of range.
            if (n > 4)
                throw new IndexOutOfRangeException("InfoTextDisplay.SetInfoTextCount: " + n + " texts of 4");
            int i = 0;
            for (; i < n; ++i)
                ShowInfoText(i);
            for (; i < 4; ++i)
                HideInfoText(i);
        }

        public void PlaceInfoText(int i, Vector3 position)
        {
            infoTexts[i].gameObject.transform.position = QuadBuilder.ToScreenFraction(position);
        }

        private void SetPanelText(int i, Vector3 position, string text)
        {
            infoTexts[i].guiText.anchor = kAnchorLowerCentre;
            infoTexts[i].guiText.text = text;
            PlaceInfoText(i, position);
        }

        private float StackX()
        {
            return ApplicationController.GetResolutionMode() == kResolutionModeTablet ? 34f : 10f;
        }

        public void ShowBadgePanel(string caption)
        {
            SetInfoTextCount(2);
            SetPanelText(0, new Vector3(160f, 356f, 5f), caption);
            SetPanelText(1, new Vector3(160f, 306f, 4f), kLineA);
            ShowIconStack(new Vector3(StackX(), 298f, 3f), 0, true);
        }

        public void ShowFourLinePanel(string a, string b, string c, string d)
        {
            const float kBase = 50f;
            ShowIconStack(new Vector3(StackX(), kBase - 48f, 3f), 0, true);
            SetInfoTextCount(4);
            SetPanelText(0, new Vector3(160f, kBase + 10f, 5f), a);
            SetPanelText(1, new Vector3(160f, kBase - 16f, 4f), b);
            SetPanelText(2, new Vector3(160f, kBase - 32f, 4f), c);
            SetPanelText(3, new Vector3(160f, kBase - 48f, 4f), d);
        }

        public void ShowStackPanel(string caption)
        {
            SetInfoTextCount(2);
            SetPanelText(0, new Vector3(164f, 354f, 5f), caption);
            SetPanelText(1, new Vector3(160f, 314f, 4f), kLineB);
            ShowIconStack(new Vector3(StackX(), 314f, 3f), 3, true);
        }

        public void ShowThreeLinePanel(string caption)
        {
            SetInfoTextCount(3);
            SetPanelText(0, new Vector3(160f, 354f, 5f), caption);
            SetPanelText(1, new Vector3(160f, 314f, 4f), kLineC);
            SetPanelText(2, new Vector3(160f, 284f, 4f), kLineD);
            ShowIcons();
        }

        // ---- icon stack ----

        public void CreateIconQuads()
        {
            Vector2 scale = ApplicationController.layoutScale;
            iconQuads = new ImageQuad[7];
            iconQuads[0] = QuadBuilder.CreateImageQuad(appController.sharedTexture1, quadLayer, scale.x, scale.y);
            iconQuads[0].gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(96f, 344f, 5f));
            Vector3 top = QuadBuilder.ToScreenFraction(new Vector3(13f, 290f, 4f));
            iconQuads[1] = QuadBuilder.CreateImageQuad(appController.sharedTexture2, quadLayer, scale.x, scale.y);
            iconQuads[1].gameObject.transform.position = top;
            Vector3 middleStep = new Vector3(0f, (appController.sharedTexture3.height / 2) / 480f, 0f);
            for (int i = 2; i < 6; ++i)
            {
                iconQuads[i] = QuadBuilder.CreateImageQuad(appController.sharedTexture3, quadLayer, scale.x, scale.y);
                iconQuads[i].gameObject.transform.position = top - middleStep;
            }
            Vector3 bottomStep = new Vector3(0f, (appController.sharedTexture4.height / 2) / 480f, 0f);
            iconQuads[6] = QuadBuilder.CreateImageQuad(appController.sharedTexture4, quadLayer, scale.x, scale.y);
            iconQuads[6].gameObject.transform.position = top - bottomStep;
            HideIcons();
        }

        public void ShowIcons()
        {
            for (int i = 0; i < 7; ++i)
                iconQuads[i].gameObject.active = true;
        }

        public void HideIcons()
        {
            for (int i = 0; i < 7; ++i)
                iconQuads[i].gameObject.active = false;
        }

        // The top piece at the position, count middle pieces below it (each
        // one piece lower), the bottom piece closing the stack, and the badge
        // beside the top when asked. A texture h pixels high counts h div 2
        // reference units (the textures are made at twice the reference
        // resolution), or 0.9375 of that on the tablet, where images are
        // drawn at their own size on a 1024-high screen.
        public void ShowIconStack(Vector3 position, int count, bool showBadge)
        {
            if (count > 4)
                throw new IndexOutOfRangeException("InfoTextDisplay.ShowIconStack: " + count + " middle pieces of 4");
            float f = ApplicationController.GetResolutionMode() == kResolutionModeTablet ? 0.9375f : 1f;
            iconQuads[0].gameObject.active = showBadge;
            iconQuads[1].gameObject.active = true;
            Vector3 p = QuadBuilder.ToScreenFraction(position);
            iconQuads[0].gameObject.transform.position = p + new Vector3(0.23f, 0.1f, 0f);
            iconQuads[1].gameObject.transform.position = p;
            Vector3 step = new Vector3(0f, ((appController.sharedTexture3.height / 2) * f) / 480f, 0f);
            int i = 2;
            for (; i < count + 2; ++i)
            {
                p = p - step;
                iconQuads[i].gameObject.active = true;
                iconQuads[i].gameObject.transform.position = p;
            }
            for (; i < 6; ++i)
                iconQuads[i].gameObject.active = false;
            step = new Vector3(0f, ((appController.sharedTexture4.height / 2) * f) / 480f, 0f);
            p = p - step;
            iconQuads[i].gameObject.active = true;
            iconQuads[i].gameObject.transform.position = p;
        }

        // ---- drag hint ----

        public void CreateHintQuad()
        {
            hintTexture = (Texture2D)Resources.Load(kHintTexturePath, typeof(Texture2D));
            Vector2 scale = ApplicationController.layoutScale;
            hintQuad = QuadBuilder.CreateImageQuad(hintTexture, quadLayer, scale.x, scale.y);
            if (ProfileManager.GetFlag8())
                hintPosition = hintRestPosition;
            hintQuad.gameObject.active = false;
        }

        public void ShowHint()
        {
            if (hintQuad != null)
                hintQuad.gameObject.active = true;
        }

        public void HideHint()
        {
            if (hintQuad != null)
                hintQuad.gameObject.active = false;
        }

        public bool IsHintVisible()
        {
            return hintQuad != null && hintQuad.gameObject.active;
        }

        // Every frame, with the pointer's position in reference pixels: the
        // hint shows while a slippery block is held in the pushing state and
        // no button panel is open; the first time it starts at the finger
        // and glides to its resting place at 200 units a second of real
        // time; it shakes while the tower wobbles under a drag.
        public void UpdateHint(Vector3 anchor)
        {
            bool visible = false;
            if (HudSetup.hudButtonPanel == null || !HudSetup.hudButtonPanel.enabled)
            {
                int state = GameplayController.State;
                bool hidden = state == 11 || state == 12 || state == 2 || state == 3 || state == 8 || state == 6
                              || state == 10;
                if (!hidden)
                {
                    BlockRecord held = blockPicker.SelectedBlock();
                    visible = held != null && held.frictionClass == kSlipperyClass && state == kPushing;
                }
            }
            GameObject quad = hintQuad.gameObject;
            if (quad.active != visible)
            {
                quad.active = visible;
                if (visible && !ProfileManager.GetFlag8())
                {
                    hintPosition = new Vector2(anchor.x - 32f, anchor.y - 32f);
                    ProfileManager.SetFlag8(true);
                }
            }
            if (!quad.active)
                return;
            if (hintPosition.x != hintRestPosition.x || hintPosition.y != hintRestPosition.y)
            {
                Vector2 d = hintRestPosition - hintPosition;
                float before = d.squaredLength;
                d.Normalize();
                hintPosition.x += d.x * kHintSpeed * appController.GetRealDeltaTime();
                hintPosition.y += d.y * kHintSpeed * appController.GetRealDeltaTime();
                float after = (hintPosition - hintRestPosition).squaredLength;
                if (after >= before)
                    hintPosition = hintRestPosition;
            }
            hintShake = new Vector2(0f, 0f);
            float wobble = Math.Abs(towerBuilder.wobble);
            if (pushController.state == kPushDragging && wobble > 0.25f)
            {
                float j = Math.Min(wobble, 5f) / 5f * 0.66f;
                hintShake.x = MirelEngine.Random.Range(-j, j) * appController.GetRealDeltaTime();
                hintShake.y = MirelEngine.Random.Range(-j, j) * appController.GetRealDeltaTime();
            }
            Vector3 p = QuadBuilder.ToScreenFraction(new Vector3(hintPosition.x, hintPosition.y, 5f));
            p.x += hintShake.x;
            p.y += hintShake.y;
            quad.transform.position = p;
        }

        // ---- messages of the local multi-player game ----
        // Drawn by the in-game interface over the play field, and read by
        // the turn overlays. The message shown (null for none) and whether
        // its backdrop stands.

        public static string message;
        public static bool backdropShown;

        public static void ShowMessage(string text)
        {
            message = text;
            backdropShown = true;
        }

        public static void HideMessage()
        {
            message = null;
        }

        public static void HideBackdrop()
        {
            backdropShown = false;
        }
    }
}
