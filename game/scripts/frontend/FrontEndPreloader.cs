using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // Brings the front end's pictures in before their screens open, so that a
    // screen's first frame does not pay for them: while the shown screen
    // idles, a few pictures a frame are loaded (read and uploaded) and held,
    // with the half-size copies that small views draw in their place, and
    // each is drawn once in the next GUI pass as the screens draw it (the
    // copy where there is one, point-sampled), just off the screen,
    // which has the driver make the drawing code for that picture's kind of
    // texture before a screen needs it. The materials that screens draw
    // their pictures with (the buttons' glow and tint, the other screens'
    // background) are drawn once the same way, and each kind of picture
    // once more in the other ways the screens draw it (as a button's tinted
    // face, texel for pixel), one such draw an idle frame.
    //
    // It sits on the front-end controller's object. What it holds stays
    // loaded for the rest of the run: the screens' own loads then find the
    // pictures in memory.
    public class FrontEndPreloader : MonoBehaviour
    {
        // The pictures, in the order a player is likely to meet them: the
        // screens one tap from the main menu first.
        public static readonly string[] kPictures = BuildPictureList();
        // The popup's frame, dimming, button and icon, which the menu's first
        // frame may show.
        public static readonly string[] kPopupPictures = {
            FrontEndController.kDimTextureName, FrontEndController.kButtonTextureName,
            FrontEndController.kDefaultIconName, FrontEndController.kPanelTopName,
            FrontEndController.kPanelMiddleName, FrontEndController.kPanelBottomName,
            FrontEndController.kTintedDimTextureName
        };
        // The materials drawn once with a picture of theirs.
        // (The other screens' background under the name it has on this view.)
        public static readonly string[] kMaterials = { MenuBackground.kMaterialNames[1], "FrontEnd/OpaquePicture" };
        // Frames a newly shown screen is left alone (its own first frames,
        // its pop-in), and the pictures or materials loaded in a frame after
        // that: a count, not a time, so that a run at a fixed frame rate
        // repeats (the engine's clock stands still within a frame there).
        public const int kQuietFrames = 60;
        public const int kLoadsPerFrame = 1;

        // What has been loaded so far, kept for the run; the next picture.
        private static readonly List<Object> s_Held = new List<Object>();
        private static int s_Next;
        private static int s_NextMaterial;

        // Drawn in the next GUI pass: pictures alone, and materials with a
        // picture each.
        private readonly List<Texture> m_ToDraw = new List<Texture>();
        private readonly List<Material> m_MaterialsToDraw = new List<Material>();
        // Pictures drawn once more in the ways the screens draw them (below),
        // one a repaint.
        private readonly List<WarmDraw> m_WarmDraws = new List<WarmDraw>();
        // This frame is one of the shown screen's idle ones.
        private bool m_WarmDue;
        private bool m_ButtonsDrawn;
        private FrontEndController m_FrontEnd;
        private int m_Screen = -1;
        private int m_ScreenFrames;
        private int m_FramesSinceTouch = kQuietFramesAfterTouch;

        private static bool PicturesDone
        {
            get { return s_Next >= kPictures.Length && s_NextMaterial >= kMaterials.Length; }
        }

        private static bool Done
        {
            get { return PicturesDone && s_ScreenScripts.Done && s_NextRequestStep >= kRequestSteps.Length; }
        }

        // The names come from the screens themselves (their picture lists
        // and the names they load by), so that a picture a screen gains is
        // preloaded without a second list to keep; each name once.
        private static string[] BuildPictureList()
        {
            var names = new List<string>();
            System.Action<string[]> add = list =>
            {
                foreach (string name in list)
                    if (!names.Contains(name))
                        names.Add(name);
            };
            // The game set-up screen and the shop behind it.
            add(GameSetupScreen.kTextureNames);
            add(new[] { GameSetupScreen.kBackButtonName, GameSetupScreen.kPanelTopName, GameSetupScreen.kPanelTileName,
                        GameSetupScreen.kPanelBottomName, GameSetupScreen.kPanelBadgeName,
                        GameSetupScreen.kLeaderboardIconName, ScreenBase.kPanelTilesHalfName });
            add(ItemShopScreen.kTextureNames);
            // The settings.
            add(SettingsScreen.kTextureNames);
            // The leaderboard and the achievements.
            add(LeaderboardScreen.kTextureNames);
            add(new[] { AchievementsScreen.kHeadingName, AchievementsScreen.kShadeName });
            // The online screens and the popup's other pictures.
            add(OnlineAccountScreen.kTextureNames);
            add(new[] { OnlineGamesScreen.kPanelTileName, OnlineGamesScreen.kPanelTilesSmallName });
            add(OnlineGamesScreen.kTextureNames);
            add(OpponentPickerScreen.kTextureNames);
            add(new[] { NewGamePanel.kOptionTextureName, FrontEndController.kAccountTagIconName,
                        FrontEndController.kAlternateIconName, FrontEndController.kCoinsIconName,
                        FrontEndController.kRecordIconName });
            add(FrontEndController.kSpinnerNames);
            // The achievements' icons.
            var icons = new string[AchievementsScreen.kCount];
            for (int i = 0; i < icons.Length; ++i)
                icons[i] = ProfileManager.AchievementIconPath(i);
            add(icons);
            return names.ToArray();
        }

        // Before the front end's level loads: the main menu's pictures, its
        // background (through its material) and the popup's, which its
        // first frame draws (the welcome notice). Only loaded here; the
        // start-up frame that follows draws one of them (DrawFirstPicture).
        public static void LoadMenuPictures()
        {
            HoldMenuPictures();
            s_FirstDrawDue = true;
        }

        private static void HoldMenuPictures()
        {
            foreach (string name in MainMenuScreen.kTextureNames)
            {
                Texture drawn = LoadPicture(name);
                if (s_FirstPicture == null && drawn != null)
                {
                    s_FirstPicture = drawn;
                    s_MenuFace = (Texture)Resources.Load(name, typeof(Texture2D));
                }
            }
            Hold(Resources.Load(MenuBackground.MaterialName(0, Screen.width, Screen.height), typeof(Material)));
            Hold(Resources.Load(MenuBackground.kTintedMaterialName, typeof(Material)));
            foreach (string name in kPopupPictures)
                LoadPicture(name);
            // What the popup's dimming is written with.
            Hold(Resources.Load(FrontEndController.kPremultipliedMaterialName, typeof(Material)));
        }

        private static bool s_FirstDrawDue;
        private static bool s_Released;
        // The first menu picture as the menu draws it (its half-size copy
        // where it has one) and as a button's face (the picture itself,
        // which a pressed button draws scaled).
        private static Texture s_FirstPicture;
        private static Texture s_MenuFace;

        // Play draws none of the front end's pictures: on the way to a game
        // they are let go, their half-size copies with them (the table that
        // draws each copy in its picture's place holds them too), and the
        // level change unloads what no screen holds. The way back loads the
        // menu's again (LoadMenuPicturesAgain) before the front end's level,
        // and the next preloader brings the other screens' in from the start
        // of its list while the menu idles; each load names its copy again.
        public static void Release()
        {
            s_Held.Clear();
            GuiElementOutput.ClearHalfCopies();
            s_Next = 0;
            s_NextMaterial = 0;
            s_FirstDrawDue = false;
            s_FirstPicture = s_MenuFace = null;
            s_Released = true;
        }

        // Before the front end's level comes back: the main menu's pictures,
        // when a game let them go (the driver's first set-up is behind us).
        public static void LoadMenuPicturesAgain()
        {
            if (!s_Released)
                return;
            s_Released = false;
            HoldMenuPictures();
        }

        // The application controller's GUI pass calls it: in the first
        // repaint after LoadMenuPictures, one picture is drawn beside the
        // screen in no colour, as the menu draws it. The process's first
        // draw is where the driver sets itself up (its code generator, its
        // scene and vertex memory); done in a start-up frame, which shows
        // nothing yet, that no longer falls on the menu's first frame.
        // Drawing every menu picture here as well was tried: the driver's
        // code for this draw's state is not what the menu's draws need, so
        // it cost start-up more than it saved the menu.
        public static void DrawFirstPicture()
        {
            if (!s_FirstDrawDue || Event.current.type != EventType.Repaint)
                return;
            s_FirstDrawDue = false;
            if (s_FirstPicture != null)
                Graphics.DrawTexture(new Rect(-4f, -4f, 2f, 2f), s_FirstPicture, new Rect(0f, 0f, 1f, 1f), 0, 0, 0, 0,
                                     new Color(0f, 0f, 0f, 0f));
        }

        // The scripts that the main menu's first frame wakes, lays out and
        // draws with, and the engine classes they call.
        public static readonly System.Type[] kMenuScripts = {
            typeof(FrontEndController), typeof(MainMenuScreen), typeof(ScreenBase), typeof(MenuBackground),
            typeof(MenuBackgroundCover), typeof(GuiButton), typeof(GuiWidget), typeof(GuiMetrics), typeof(PointerInput),
            typeof(FrontEndPreloader), typeof(GuiElementOutput), typeof(GuiLabel), typeof(GuiIconRow), typeof(GuiImage),
            typeof(GuiRoot), typeof(Dictionary<int, Texture>), typeof(Graphics), typeof(Material), typeof(Mesh),
            typeof(Texture), typeof(Input), typeof(Matrix4x4)
        };

        // The scripts that the other screens' and play's first frames run
        // (those the menu's list has are not compiled twice), in the order a
        // player is likely to meet them; what they call (the engine's
        // classes, generic code) comes with them.
        public static readonly System.Type[] kScreenScripts = {
            // The game set-up screen and the shop behind it.
            typeof(GameSetupScreen), typeof(GuiImageStrip), typeof(GuiButtonStrip), typeof(StaticStringList),
            typeof(GuiIconLabel), typeof(ItemShopScreen),
            // The settings, the leaderboard and the online screens, one tap
            // from the menu each.
            typeof(SettingsScreen), typeof(GuiScrollList), typeof(LeaderboardScreen), typeof(LeaderboardClient),
            typeof(OnlineAccountScreen), typeof(OnlineAccount), typeof(RequestRunner), typeof(ClientRoutine),
            typeof(SessionRenewal),
            // The achievements.
            typeof(AchievementsScreen), typeof(AchievementsLayout),
            // Play: the tower, its blocks and the game's interface.
            typeof(GameplayController), typeof(TowerBuilder), typeof(TowerBlock), typeof(BlockPicker),
            typeof(InGameInterface), typeof(CameraOrbit), typeof(QuadMarkerSpawner), typeof(QuadBuilder),
            typeof(SceneLighting), typeof(BlockImpactSound), typeof(HintOverlay), typeof(GameClock),
            typeof(BlockPushController), typeof(ContactDebugDrawer),
            // The engine's classes of the tower's blocks, whole: play's
            // set-up calls them from code that the calls followed from this
            // list do not reach.
            typeof(Rigidbody), typeof(GameObject), typeof(Component), typeof(Transform), typeof(PhysicMaterial),
            typeof(Renderer), typeof(Collider), typeof(Physics),
            // The other online screens and the requests they send.
            typeof(OnlineGamesScreen), typeof(OpponentPickerScreen), typeof(AsyncPlayClient)
        };
        // The compiler's work a frame while a screen idles, in code bytes
        // (ScriptWarmUp.Next's budget).
        public const int kCompileBudget = 4000;
        // Frames left alone after a touch: a pressed button plays out before
        // its screen opens, and the opening frame is not to pay for more.
        public const int kQuietFramesAfterTouch = 30;
        private static readonly ScriptWarmUp s_ScreenScripts = new ScriptWarmUp(kScreenScripts);

        // In a start-up frame before the front end's level loads: the menu's
        // scripts are compiled now, so that its first frame does not wait for
        // the runtime to compile each on its first call. What they call is
        // compiled while the menu idles, before the other screens' scripts
        // (every screen uses the buttons and labels): following their calls
        // here cost start-up more than it saved the menu's first frame.
        public static void CompileMenuScripts()
        {
            ScriptWarmUp.Compile(kMenuScripts);
        }

        // What the screens' first requests to a host run once a process and
        // the runtime does the first time, each in an idle frame of its own
        // before the pictures: the leaderboard sends its first request a
        // second after it opens, and its form and the device's digest would
        // otherwise have the runtime build its code-page table and compile
        // the digest's code then (a frame of some 35 ms).
        private static readonly System.Action[] kRequestSteps = {
            () => { string name = System.Text.Encoding.UTF8.WebName; },
            () => { ProfileManager.Md5Hex(""); },
        };
        private static int s_NextRequestStep;

        // One step, in an idle frame; false once all are done.
        private static bool WarmNextRequestStep()
        {
            if (s_NextRequestStep >= kRequestSteps.Length)
                return false;
            kRequestSteps[s_NextRequestStep++]();
            return true;
        }

        // A picture and, on views half the design's size, its half-size copy,
        // loaded as the screens load them, both held; what the screens draw
        // in its place (the copy where there is one), or null when the data
        // lacks the picture.
        private static Texture LoadPicture(string name)
        {
            Texture2D full;
            return LoadPicture(name, out full);
        }

        // The same, with the picture itself.
        private static Texture LoadPicture(string name, out Texture2D picture)
        {
            Texture2D half;
            picture = FrontEndController.LoadTexture(name, out half);
            if (picture == null)
                return null;
            Hold(picture);
            Hold(half);
            return half != null ? half : picture;
        }

        // Keeps what was loaded; a material's picture, which it reads only
        // when first drawn otherwise, is read now too.
        private static void Hold(Object loaded)
        {
            if (loaded == null || s_Held.Contains(loaded))
                return;
            s_Held.Add(loaded);
            Material material = loaded as Material;
            if (material != null && material.mainTexture != null)
                s_Held.Add(material.mainTexture);
        }

        void Start()
        {
            m_FrontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
        }

        void Update()
        {
            // Everything is in and drawn once: nothing is left to do, in
            // this pass or in the GUI's.
            if (Done && m_ToDraw.Count == 0 && m_MaterialsToDraw.Count == 0 && m_WarmDraws.Count == 0)
            {
                enabled = false;
                return;
            }
            int screen = m_FrontEnd != null ? m_FrontEnd.shownScreen : -1;
            if (screen != m_Screen)
            {
                m_Screen = screen;
                m_ScreenFrames = 0;
            }
            ++m_ScreenFrames;
            m_FramesSinceTouch = Input.touchCount > 0 ? 0 : m_FramesSinceTouch + 1;
            m_WarmDue = false;
            if (m_ScreenFrames <= kQuietFrames || m_FramesSinceTouch < kQuietFramesAfterTouch)
                return;
            m_WarmDue = true;
            if (WarmNextRequestStep())
                return;
            if (Done)
                return;
            for (int i = 0; i < kLoadsPerFrame && !PicturesDone; ++i)
                LoadNext();
            s_ScreenScripts.Next(kCompileBudget);
        }

        // One material (the other screens' background first: every screen
        // but the menu draws it), then one picture; a picture the data lacks
        // is said once, here, and passed over; a material, in silence (the
        // screen that uses it says so when it opens).
        private void LoadNext()
        {
            if (s_NextMaterial < kMaterials.Length)
            {
                string name = kMaterials[s_NextMaterial++];
                if (name == MenuBackground.kMaterialNames[1])
                    name = MenuBackground.MaterialName(1, Screen.width, Screen.height);
                Material material = (Material)Resources.Load(name, typeof(Material));
                if (material == null)
                    return;
                Hold(material);
                m_MaterialsToDraw.Add(material);
                return;
            }
            Texture2D full;
            Texture picture = LoadPicture(kPictures[s_Next++], out full);
            if (picture == null)
                return;
            m_ToDraw.Add(picture);
            QueueWarmDraws(full, picture != full ? picture : null);
        }

        // A picture drawn in one of the ways a screen draws it: with the GUI's
        // own material or as a button's tinted face (TintMaterial), scaled
        // (popping in, pressed) or texel for pixel (at rest, which the GUI
        // samples point by point).
        private struct WarmDraw
        {
            public Texture picture;
            public bool tinted, texelForPixel;
        }

        // The driver's drawing code differs with the material, the way the
        // picture is sampled (a half-size copy is point-filtered, the picture
        // itself is not; texel for pixel is point-sampled), and whether its
        // sides are powers of two; not from one picture to the next of the
        // same kind. Each kind is drawn once a run.
        private static readonly List<int> s_WarmedKinds = new List<int>();

        private static bool PowerOfTwo(int n)
        {
            return n > 0 && (n & (n - 1)) == 0;
        }

        private static int WarmKind(Texture picture, bool half, WarmDraw draw)
        {
            return (draw.tinted ? 1 : 0) | (draw.texelForPixel ? 2 : 0) | (half ? 4 : 0) |
                   (PowerOfTwo(picture.width) ? 8 : 0) | (PowerOfTwo(picture.height) ? 16 : 0);
        }

        private void QueueWarmDraws(Texture full, Texture half)
        {
            for (int way = 0; way < 8; ++way)
            {
                bool ofHalf = (way & 4) != 0;
                Texture picture = ofHalf ? half : full;
                if (picture == null)
                    continue;
                WarmDraw draw = new WarmDraw();
                draw.picture = picture;
                draw.tinted = (way & 1) != 0;
                draw.texelForPixel = (way & 2) != 0;
                int kind = WarmKind(picture, ofHalf, draw);
                if (s_WarmedKinds.Contains(kind))
                    continue;
                s_WarmedKinds.Add(kind);
                m_WarmDraws.Add(draw);
            }
        }

        // One waiting draw, off the screen's upper left corner in no colour;
        // texel for pixel at the picture's own size in the GUI's unscaled
        // matrix.
        private void DrawNextWarm(Rect beside, Rect whole, Color none)
        {
            if (m_WarmDraws.Count == 0 || !m_WarmDue)
                return;
            WarmDraw draw = m_WarmDraws[0];
            m_WarmDraws.RemoveAt(0);
            Material material = draw.tinted ? GuiButton.TintMaterial : null;
            if (draw.tinted && material == null)
                return;
            Rect rect = beside;
            if (draw.texelForPixel)
                rect = new Rect(-draw.picture.width - 4f, -draw.picture.height - 4f, draw.picture.width,
                                draw.picture.height);
            Matrix4x4 saved = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            if (material != null)
                Graphics.DrawTexture(rect, draw.picture, whole, 0, 0, 0, 0, none, material);
            else
                Graphics.DrawTexture(rect, draw.picture, whole, 0, 0, 0, 0, none);
            GUI.matrix = saved;
        }

        void OnGUI()
        {
            if (Event.current.type != EventType.Repaint)
                return;
            // Beside the screen's upper left corner, in no colour: the driver
            // makes its drawing code for the draw's state all the same, and
            // no pixel changes, whatever the material's blending.
            Color none = new Color(0f, 0f, 0f, 0f);
            Rect beside = new Rect(-4f, -4f, 2f, 2f), whole = new Rect(0f, 0f, 1f, 1f);
            foreach (Texture picture in m_ToDraw)
                Graphics.DrawTexture(beside, picture, whole, 0, 0, 0, 0, none);
            foreach (Material material in m_MaterialsToDraw)
                if (material.mainTexture != null)
                    Graphics.DrawTexture(beside, material.mainTexture, whole, 0, 0, 0, 0, none, material);
            if (!m_ButtonsDrawn && m_ToDraw.Count > 0)
            {
                m_ButtonsDrawn = true;
                Texture face = s_MenuFace != null ? s_MenuFace : m_ToDraw[0];
                Texture glow = GuiButton.GlowTexture != null ? GuiButton.GlowTexture : face;
                if (GuiButton.GlowMaterial != null)
                    Graphics.DrawTexture(beside, glow, whole, 0, 0, 0, 0, none, GuiButton.GlowMaterial);
                if (GuiButton.TintMaterial != null)
                    Graphics.DrawTexture(beside, face, whole, 0, 0, 0, 0, none, GuiButton.TintMaterial);
            }
            m_ToDraw.Clear();
            m_MaterialsToDraw.Clear();
            DrawNextWarm(beside, whole, none);
        }
    }
}
