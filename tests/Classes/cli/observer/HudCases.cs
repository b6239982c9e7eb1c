using System;
using System.Collections.Generic;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // The heads-up display's screen quads, atlas and information display in a
    // play run (VEXIL_HUD in a play run; the player quits after the cases
    // that need it):
    //   "1"     on the first frame of Ready: the goldens of the quad builder
    //           and the atlas ("hudGoldens"), the icon stack's layouts for 0,
    //           1, 2, 3 and 5 middle pieces and the show and hide switches
    //           ("hudStack"); then, every frame, a mesh of four test quads
    //           on the HUD camera (quad 2 mirrored), the icon stack with
    //           VEXIL_HUD_STACK middle pieces (default 3) and the badge panel
    //           with its caption; the start banner's state and screen
    //           rectangle every frame while it changes ("banner"); a
    //           frame after the cases' second set-up, whether the pictures
    //           of the first (hidden ones included) still exist
    //           ("hudResumed").
    //   "hint"  the drag hint: whether it shows in Ready and in Pushing with
    //           blocks of each friction class selected and with the button
    //           panel open ("hintShows"); then, with a slippery block held
    //           and the pointer at (200, 100), every frame its position and
    //           the real time of the frame ("hint") until it rests, a second
    //           showing, and the player quits ("hintDone").
    public class HudCases
    {
        private readonly string m_Mode;
        private readonly int m_StackCount = 3;
        private QuadMesh m_Quads;
        private Camera m_HudCamera;
        private InfoTextDisplay m_Info;
        private bool m_BannerActive;
        private Rect m_BannerRect;
        private int m_PushingFrames;
        private BlockRecord m_Slippery;
        private bool m_SecondShowing;
        private GUITexture[] m_KeptImages;
        private int m_ResumeFrame;

        public const int kHudLayer = 9;
        public static readonly Vector3 kHintAnchor = new Vector3(200f, 100f, 0f);

        public HudCases(string mode)
        {
            m_Mode = mode;
            string stack = Environment.GetEnvironmentVariable("VEXIL_HUD_STACK");
            if (!string.IsNullOrEmpty(stack))
                m_StackCount = int.Parse(stack);
        }

        public void Frame(int frame)
        {
            if (m_Info == null)
            {
                m_Info = HudSetup.infoTextDisplay;
                m_HudCamera = (Camera)GameObject.Find(HudSetup.kHudObject).GetComponent(typeof(Camera));
            }
            // These cases check the display's own quads and hint: the in-game
            // interface, which draws over the same corners and moves the hint
            // every frame, stays off.
            if (HudSetup.inGameInterface != null && HudSetup.inGameInterface.enabled)
                HudSetup.inGameInterface.enabled = false;
            if (m_Mode == "hint")
            {
                Hint(frame);
                return;
            }
            if (m_Quads == null && GameplayController.State == GameplayController.kReady)
            {
                Goldens(frame);
                Stack(frame);
                m_Quads = TestQuads();
                m_Info.ShowBadgePanel("Tower");
                m_Info.ShowIconStack(new Vector3(10f, 300f, 3f), m_StackCount, true);
            }
            if (m_Quads != null)
                Graphics.DrawMesh(m_Quads.mesh, Matrix4x4.identity, m_Quads.material, kHudLayer, m_HudCamera);
            if (m_KeptImages != null && frame > m_ResumeFrame)
                Resumed(frame);
            Banner(frame);
        }

        // The pictures that the set-up made (the pause panel's buttons, the
        // icon stack and the hint), shown or hidden.
        private GUITexture[] KeptImages()
        {
            System.Collections.Generic.List<GUITexture> images = new System.Collections.Generic.List<GUITexture>();
            foreach (ImageQuad quad in HudSetup.hudButtonPanel.buttonQuads)
                if (quad != null)
                    images.Add(quad.guiTexture);
            foreach (ImageQuad quad in m_Info.iconQuads)
                images.Add(quad.guiTexture);
            images.Add(m_Info.hintQuad.guiTexture);
            return images.ToArray();
        }

        // A frame after the second set-up (destruction waits for the frame's
        // delayed calls): every picture of the first still exists, hidden
        // ones included, and the panel still holds the same buttons.
        private void Resumed(int frame)
        {
            int alive = 0;
            foreach (GUITexture image in m_KeptImages)
                if (image != null)
                    ++alive;
            GUITexture[] now = KeptImages();
            bool same = now.Length == m_KeptImages.Length;
            for (int i = 0; same && i < now.Length; ++i)
                same = ReferenceEquals(now[i], m_KeptImages[i]);
            TowerObserver.Log(new Json("hudResumed").Add("frame", frame).Add("images", m_KeptImages.Length)
                                  .Add("alive", alive).Add("same", same));
            m_KeptImages = null;
        }

        private static float[] Flat(Vector3[] v)
        {
            float[] f = new float[v.Length * 3];
            for (int i = 0; i < v.Length; ++i)
            {
                f[3 * i] = v[i].x;
                f[3 * i + 1] = v[i].y;
                f[3 * i + 2] = v[i].z;
            }
            return f;
        }

        private static float[] Flat(Vector2[] v)
        {
            float[] f = new float[v.Length * 2];
            for (int i = 0; i < v.Length; ++i)
            {
                f[2 * i] = v[i].x;
                f[2 * i + 1] = v[i].y;
            }
            return f;
        }

        private static float[] Flat(Rect r)
        {
            return new float[] { r.x, r.y, r.width, r.height };
        }

        private static string Quote(string text)
        {
            return text.Replace("\\", "/").Replace("\"", "'");
        }

        private void Goldens(int frame)
        {
            Json line = new Json("hudGoldens").Add("frame", frame).Add("screen", new int[] { Screen.width, Screen.height })
                            .Add("halfScreenWidth", QuadBuilder.halfScreenWidth)
                            .Add("horizontalScale", QuadBuilder.horizontalScale)
                            .Add("guiScale", InfoTextDisplay.guiScale);
            float[] rects = new float[4 * InfoTextDisplay.kAtlasSize];
            for (int i = 0; i < InfoTextDisplay.kAtlasSize; ++i)
            {
                PixelRect r = InfoTextDisplay.atlasRects[i];
                rects[4 * i] = r.xMin;
                rects[4 * i + 1] = r.yMin;
                rects[4 * i + 2] = r.xMax;
                rects[4 * i + 3] = r.yMax;
            }
            line.Add("atlas", rects).Add("halfSizes", Flat(InfoTextDisplay.atlasHalfSizes));
            line.Add("halfSize17", Flat(new Vector2[] { InfoTextDisplay.GetAtlasHalfSize(17) }));

            QuadMesh three = QuadBuilder.BuildQuadMesh(3, m_Info.atlasMaterial);
            line.Add("threeQuads", new int[] { three.mesh.vertexCount, three.uv.Length, three.vertices.Length })
                .Add("threeTriangles", three.mesh.triangles);

            // The placements with the layout of a 2:3 and of a 3:4 screen.
            float half = QuadBuilder.halfScreenWidth, scale = QuadBuilder.horizontalScale;
            QuadBuilder.halfScreenWidth = 160f;
            QuadBuilder.horizontalScale = 1f;
            QuadBuilder.SetQuadLeft(three, 0, new Vector3(0f, 0f, 5f), new Vector3(32f, 16f, 0f));
            QuadBuilder.SetQuadCentred(three, 2, new Vector3(160f, 240f, 2f), new Vector3(20f, 10f, 0f));
            QuadBuilder.halfScreenWidth = 180f;
            QuadBuilder.horizontalScale = 1.125f;
            QuadBuilder.SetQuadRight(three, 1, new Vector3(288f, 448f, 5f), new Vector3(32f, 32f, 0f));
            int hitRight = QuadBuilder.HitTestQuads(three, new Vector3(300f, 460f, 0f));
            QuadBuilder.halfScreenWidth = half;
            QuadBuilder.horizontalScale = scale;
            line.Add("placed", Flat(three.vertices)).Add("hitRight", hitRight);

            // Hit tests at 160 / 1: edges are outside, the higher index wins
            // where two overlap, a mirrored quad is never found.
            QuadBuilder.halfScreenWidth = 160f;
            QuadBuilder.horizontalScale = 1f;
            QuadMesh hits = QuadBuilder.BuildQuadMesh(3, m_Info.atlasMaterial);
            QuadBuilder.SetQuadLeft(hits, 0, new Vector3(100f, 100f, 1f), new Vector3(50f, 50f, 0f));
            QuadBuilder.SetQuadLeft(hits, 1, new Vector3(120f, 120f, 1f), new Vector3(50f, 50f, 0f));
            QuadBuilder.SetQuadLeft(hits, 2, new Vector3(200f, 100f, 1f), new Vector3(20f, 20f, 0f));
            int[] found = new int[] {
                QuadBuilder.HitTestQuads(hits, new Vector3(110f, 110f, 0f)),
                QuadBuilder.HitTestQuads(hits, new Vector3(130f, 130f, 0f)),
                QuadBuilder.HitTestQuads(hits, new Vector3(100f, 110f, 0f)),
                QuadBuilder.HitTestQuads(hits, new Vector3(110f, 150f, 0f)),
                QuadBuilder.HitTestQuads(hits, new Vector3(210f, 110f, 0f)),
                QuadBuilder.HitTestQuads(hits, new Vector3(10f, 10f, 0f)),
            };
            QuadBuilder.MirrorQuad(hits, 2);
            int mirrored = QuadBuilder.HitTestQuads(hits, new Vector3(210f, 110f, 0f));
            QuadBuilder.MirrorQuad(hits, 2);
            int back = QuadBuilder.HitTestQuads(hits, new Vector3(210f, 110f, 0f));
            QuadBuilder.halfScreenWidth = half;
            QuadBuilder.horizontalScale = scale;
            line.Add("hits", found).Add("mirroredHit", mirrored).Add("unmirroredHit", back);

            // UVs of atlas entry 0 on the 512 x 512 atlas, and without a
            // material (the rectangle's values as they are).
            QuadBuilder.SetUvFromTexture(three, 0, InfoTextDisplay.atlasRects[0]);
            QuadBuilder.SetFullUv(three, 1);
            line.Add("uv", Flat(three.uv)).Add("meshUv", Flat(three.mesh.uv));
            line.Add("uvRect", Flat(QuadBuilder.UvRectFromPixels(m_Info.atlasMaterial, InfoTextDisplay.atlasRects[0])))
                .Add("uvRectBare", Flat(QuadBuilder.UvRectFromPixels(null, InfoTextDisplay.atlasRects[0])));
            line.Add("screenFraction", Flat(new Vector3[] { QuadBuilder.ToScreenFraction(new Vector3(160f, 240f, 4f)) }));

            // The atlas icon: its screen rectangle and entry.
            Vector3 centre = new Vector3(Screen.width * 0.5f, Screen.height * 0.5f, 0f);
            line.Add("iconRect", Flat(InfoTextDisplay.AtlasIconScreenRect(centre, 20f)))
                .Add("iconEntries", new int[] { InfoTextDisplay.AtlasIconEntry(0), InfoTextDisplay.AtlasIconEntry(3),
                                                InfoTextDisplay.AtlasIconEntry(4), InfoTextDisplay.AtlasIconEntry(9),
                                                InfoTextDisplay.AtlasIconEntry(-1) });
            line.Add("centeredLeft", m_Info.CenteredLeft(256f));

            // A text quad without a prefab.
            GameObject prefab = QuadBuilder.textPrefab;
            QuadBuilder.textPrefab = null;
            string error = "";
            try
            {
                QuadBuilder.CreateTextQuad("Unmade", kHudLayer);
            }
            catch (Exception e)
            {
                error = e.GetType().Name + ": " + e.Message;
            }
            QuadBuilder.textPrefab = prefab;
            TextQuad made = QuadBuilder.CreateTextQuad("Made", kHudLayer);
            Vector3 madeScale = made.gameObject.transform.localScale;
            line.Add("unsetPrefab", Quote(error))
                .Add("textQuad", Quote(made.gameObject.name + "|" + made.guiText.text + "|" + made.guiText.anchor + "|"
                                       + made.gameObject.layer))
                .Add("textScale", new float[] { madeScale.x, madeScale.y, madeScale.z });
            DestroyMade(made.gameObject);

            Texture2D badge = GameplayController.AppControl.sharedTexture1;
            ImageQuad image = QuadBuilder.CreateImageQuad(badge, kHudLayer, 0.5f, 0.25f);
            Vector3 imageScale = image.gameObject.transform.localScale;
            line.Add("imageQuad", Flat(image.guiTexture.pixelInset))
                .Add("imageScale", new float[] { imageScale.x, imageScale.y, imageScale.z })
                .Add("imageName", image.gameObject.name).Add("imageLayer", image.gameObject.layer);
            DestroyMade(image.gameObject);
            TowerObserver.Log(line);
        }

        private static void DestroyMade(GameObject made)
        {
            MirelEngine.Object.Destroy(made);
        }

        private static int[] Active(ImageQuad[] quads)
        {
            int[] a = new int[quads.Length];
            for (int i = 0; i < quads.Length; ++i)
                a[i] = quads[i].gameObject.active ? 1 : 0;
            return a;
        }

        private static float[] Positions(ImageQuad[] quads)
        {
            Vector3[] p = new Vector3[quads.Length];
            for (int i = 0; i < quads.Length; ++i)
                p[i] = quads[i].gameObject.transform.position;
            return Flat(p);
        }

        // The stack for 0, 1, 2, 3 and 5 middle pieces (5 is refused with
        // nothing changed), the text count, and the switches called twice.
        private void Stack(int frame)
        {
            Json line = new Json("hudStack").Add("frame", frame);
            int[] counts = { 0, 1, 2, 3, 5 };
            foreach (int count in counts)
            {
                string error = "";
                try
                {
                    m_Info.ShowIconStack(new Vector3(10f, 300f, 3f), count, count != 0);
                }
                catch (Exception e)
                {
                    error = e.GetType().Name;
                }
                line.Add("active" + count, Active(m_Info.iconQuads)).Add("positions" + count, Positions(m_Info.iconQuads))
                    .Add("error" + count, error);
            }
            m_Info.HideIcons();
            m_Info.HideIcons();
            int[] hidden = Active(m_Info.iconQuads);
            m_Info.ShowIcons();
            m_Info.ShowIcons();
            int[] shown = Active(m_Info.iconQuads);
            m_Info.SetInfoTextCount(4);
            bool[] four = TextsActive();
            m_Info.SetInfoTextCount(1);
            bool[] one = TextsActive();
            m_Info.HideInfoTexts();
            m_Info.HideInfoTexts();
            bool[] none = TextsActive();
            m_Info.ShowHint();
            m_Info.ShowHint();
            bool hintShown = m_Info.IsHintVisible();
            m_Info.HideHint();
            m_Info.HideHint();
            bool hintHidden = m_Info.IsHintVisible();
            line.Add("iconsHidden", hidden).Add("iconsShown", shown).Add("texts4", four).Add("texts1", one)
                .Add("textsHidden", none).Add("hintShown", hintShown).Add("hintHidden", hintHidden)
                .Add("textNames", Quote(string.Join("|", TextNames())));
            m_Info.ShowFourLinePanel("a", "b", "c", "d");
            line.Add("fourLine", TextsActive()).Add("fourLineStack", Positions(m_Info.iconQuads));

            // Set up again, as a resume from the in-game menu does: the
            // display keeps its quads and nothing new is made.
            int texts = MirelEngine.Object.FindObjectsOfType(typeof(GUIText)).Length;
            int images = MirelEngine.Object.FindObjectsOfType(typeof(GUITexture)).Length;
            TextQuad caption = m_Info.infoTexts[0];
            ImageQuad badge = m_Info.iconQuads[0];
            ImageQuad hint = m_Info.hintQuad;
            m_KeptImages = KeptImages();
            m_ResumeFrame = frame;
            HudSetup.SetUp();
            line.Add("resumeCounts", new int[] { texts, MirelEngine.Object.FindObjectsOfType(typeof(GUIText)).Length,
                                                 images, MirelEngine.Object.FindObjectsOfType(typeof(GUITexture)).Length })
                .Add("resumeKeeps", HudSetup.infoTextDisplay == m_Info && m_Info.infoTexts[0] == caption
                                        && m_Info.iconQuads[0] == badge && m_Info.hintQuad == hint)
                .Add("resumeTexts", TextsActive());
            TowerObserver.Log(line);
        }

        private bool[] TextsActive()
        {
            bool[] a = new bool[4];
            for (int i = 0; i < 4; ++i)
                a[i] = m_Info.infoTexts[i].gameObject.active;
            return a;
        }

        private string[] TextNames()
        {
            List<string> names = new List<string>();
            foreach (TextQuad t in m_Info.infoTexts)
                names.Add(t.gameObject.name + "=" + t.guiText.text);
            return names.ToArray();
        }

        // Four quads of the atlas on the HUD camera: entry 7 left-anchored
        // at (20, 20), entry 2 right-anchored ending at x 300, entry 6
        // centred at (160, 400) but mirrored, entry 4 by its corners.
        private QuadMesh TestQuads()
        {
            QuadMesh q = QuadBuilder.BuildQuadMesh(4, m_Info.atlasMaterial);
            int[] entries = { 7, 2, 6, 4 };
            for (int i = 0; i < 4; ++i)
                QuadBuilder.SetUvFromTexture(q, i, InfoTextDisplay.atlasRects[entries[i]]);
            QuadBuilder.SetQuadLeft(q, 0, new Vector3(20f, 20f, 5f), new Vector3(40f, 41f, 0f));
            QuadBuilder.SetQuadRight(q, 1, new Vector3(200f, 100f, 5f), new Vector3(100f, 30f, 0f));
            QuadBuilder.SetQuadCentred(q, 2, new Vector3(160f, 400f, 5f), new Vector3(60f, 40f, 0f));
            QuadBuilder.MirrorQuad(q, 2);
            QuadBuilder.SetQuadCorners(q, 3, new Vector3(100f, 200f, 5f), new Vector3(140f, 200f, 5f),
                                       new Vector3(100f, 170f, 5f), new Vector3(140f, 170f, 5f));
            QuadBuilder.UpdateVertices(q);
            TowerObserver.Log(new Json("hudQuads").Add("vertices", Flat(q.vertices))
                                  .Add("hitMirrored", QuadBuilder.HitTestQuads(q, new Vector3(160f, 400f, 0f)))
                                  .Add("hitCorners", QuadBuilder.HitTestQuads(q, new Vector3(120f, 185f, 0f))));
            return q;
        }

        private void Banner(int frame)
        {
            ImageQuad banner = GameplayController.StartBanner.bannerQuad;
            if (banner == null)
                return;
            bool active = banner.gameObject.active;
            Rect rect = banner.guiTexture.GetScreenRect();
            if (active == m_BannerActive && rect == m_BannerRect)
                return;
            m_BannerActive = active;
            m_BannerRect = rect;
            TowerObserver.Log(new Json("banner").Add("frame", frame).Add("state", GameplayController.State)
                                  .Add("active", active).Add("rect", Flat(rect)));
        }

        // ---- the drag hint ----

        private bool HintShowsWith(BlockRecord block)
        {
            BlockPicker picker = GameplayController.Picker;
            if (block != null)
                picker.Select(block);
            else
                picker.Deselect();
            m_Info.UpdateHint(kHintAnchor);
            return m_Info.IsHintVisible();
        }

        private BlockRecord BlockOfClass(int frictionClass)
        {
            TowerBuilder builder = GameplayController.Builder;
            foreach (BlockRecord b in builder.blockRecords)
                if (b.frictionClass == frictionClass && b.layerIndex < builder.layerCount - 1)
                    return b;
            return null;
        }

        private void Hint(int frame)
        {
            int state = GameplayController.State;
            if (state == GameplayController.kReady && m_Slippery == null)
            {
                m_Slippery = BlockOfClass(InfoTextDisplay.kSlipperyClass);
                bool inReady = HintShowsWith(m_Slippery);
                GameplayController.Picker.Deselect();
                m_Info.UpdateHint(kHintAnchor);
                TowerObserver.Log(new Json("hintReady").Add("frame", frame).Add("shown", inReady)
                                      .Add("seen", ProfileManager.GetFlag8()));
            }
            if (state != GameplayController.kPushing)
                return;
            if (++m_PushingFrames == 2)
            {
                bool[] byClass = new bool[4];
                for (int c = 0; c < 3; ++c)
                    byClass[c] = HintShowsWith(BlockOfClass(c));
                HudSetup.hudButtonPanel.ShowPanel();
                bool withPanel = HintShowsWith(m_Slippery);
                HudSetup.hudButtonPanel.HidePanel();
                bool nothing = HintShowsWith(null);
                byClass[3] = HintShowsWith(m_Slippery);
                Vector2 start = m_Info.hintPosition;
                TowerObserver.Log(new Json("hintShows").Add("frame", frame).Add("byClass", byClass)
                                      .Add("withPanel", withPanel).Add("nothingHeld", nothing)
                                      .Add("start", new float[] { start.x, start.y })
                                      .Add("realDelta", GameplayController.AppControl.GetRealDeltaTime())
                                      .Add("seen", ProfileManager.GetFlag8()));
                return;
            }
            if (m_PushingFrames < 2)
                return;
            if (GameplayController.Picker.SelectedBlock() != m_Slippery)
                GameplayController.Picker.Select(m_Slippery);
            m_Info.UpdateHint(kHintAnchor);
            Vector2 p = m_Info.hintPosition;
            Vector3 at = m_Info.hintQuad.gameObject.transform.position;
            TowerObserver.Log(new Json("hint").Add("frame", frame).Add("visible", m_Info.IsHintVisible())
                                  .Add("position", new float[] { p.x, p.y }).Add("at", new float[] { at.x, at.y })
                                  .Add("realDelta", GameplayController.AppControl.GetRealDeltaTime()));
            bool resting = p.x == m_Info.hintRestPosition.x && p.y == m_Info.hintRestPosition.y;
            if (!resting)
                return;
            if (!m_SecondShowing)
            {
                // Hidden and shown again: it stays where it rests.
                m_SecondShowing = true;
                GameplayController.Picker.Deselect();
                m_Info.UpdateHint(kHintAnchor);
                bool hidden = !m_Info.IsHintVisible();
                GameplayController.Picker.Select(m_Slippery);
                m_Info.UpdateHint(new Vector3(250f, 50f, 0f));
                Vector2 again = m_Info.hintPosition;
                TowerObserver.Log(new Json("hintDone").Add("frame", frame).Add("hidden", hidden)
                                      .Add("visible", m_Info.IsHintVisible()).Add("again", new float[] { again.x, again.y }));
                Application.Quit();
            }
        }
    }
}
