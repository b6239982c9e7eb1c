using MirelEngine;

namespace Vexil
{
    // The game's 28 achievements (screen 12) as a scrolling grid of icon
    // buttons, three to a row: earned ones in their own colours, the others
    // tinted. A tap on an icon opens a detail box with the icon, its title
    // and its description (which differs once it is earned); the next tap
    // anywhere, the back key or a scroll closes it. The back button, or the
    // back key with no box open, lets every button shrink away and returns
    // to the screen the player came from.
    // Where the achievements screen's parts lie on the 640 x 960 design grid
    // (scaled by the layout scale as they are drawn), and its timing.
    public sealed class AchievementsLayout
    {
        // The scrolling list: the screen's height times this, and the
        // list's scroll mode.
        public readonly float ListHeights = 1.9f;
        public readonly int ListMode = 31;
        // The panel behind the grid: its top left corner, and how far it
        // reaches below the last row of icons (it takes as many middle pieces
        // as that needs).
        public readonly Vector2 GridPanel = new Vector2(26f, 153f);
        public readonly int GridPanelMargin = 40;
        public readonly int HeadingX = 12, HeadingY = 10;
        public readonly int BackX = 4, BackY = 865;
        // The detail box: its lean, the icon's top, the title's and the
        // description's boxes (the description as wide as the panel less
        // DescriptionInset), and the label styles.
        public readonly float DetailLean = 4.4f;
        public readonly float DetailLabelDrop = 200f;
        public readonly float DetailIconY = 371f;
        public readonly int DetailTitleX = 26, DetailTitleY = 300, DetailTitleHeight = 60;
        public readonly int DetailTextX = 56, DetailTextY = 450, DetailTextInset = 60, DetailTextHeight = 200;
        public readonly int TitleStyle = 2, TextStyle = 1;
        // Buttons pop in at this speed, from this scale; the icons one after
        // the other, IconDelay apart, the back button after BackDelay.
        public readonly float PopInSpeed = 12f, IconDelay = 0.09f, BackDelay = 0.423f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f);
        // The placeholder for a missing icon: its side and its wood colour.
        public readonly int MissingIconSize = 128;
        public readonly Color MissingIconColour = new Color(0.6f, 0.42f, 0.25f, 1f);
    }

    public class AchievementsScreen : ScreenBase
    {
        public static readonly AchievementsLayout Layout = new AchievementsLayout();
        public const int kCount = ProfileManager.achievementCount;
        public const int kEscapeKey = 27;
        public const string kHeadingName = "FrontEnd/AchievementsHeading", kShadeName = "FrontEnd/DetailShade";
        public const string kPanelTopName = "FrontEnd/PanelTop", kPanelTileName = "FrontEnd/PanelTile",
                            kPanelBottomName = "FrontEnd/PanelBottom", kBackButtonName = "FrontEnd/BackButton";
        // The icons' grid in the reference layout: first column and row, and
        // the steps between them.
        public const int kGridX = 99, kGridY = 232, kColumnStep = 174, kRowStep = 141, kColumns = 3;
        public static readonly Color kLockedTint = new Color(145f / 255f, 135f / 255f, 119f / 255f, 1f);
        public static readonly Color kShadeTint = new Color(0f, 0f, 0f, 0.35f);

        public ApplicationController Controller;
        public GuiImageStrip GridFrame;
        public GuiImage DetailShade;
        public GuiImageStrip DetailFrame;
        public GuiLabel DetailLabel;
        public GuiImage Heading;
        public GuiButton BackButton;
        public GuiButton[] AchievementButtons;
        public bool[] Earned;
        public GuiScrollList List;
        public Texture2D HeadingTexture;
        public Texture2D ShadeTexture;
        public Texture2D[] Icons;
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, BackButtonTexture;
        // Drawn in place of an icon that the data folder lacks.
        public Texture2D MissingIconTexture;
        public Rect BackHome;
        public Vector2 BackPosition;
        public bool DetailShown;
        public bool Closing;
        public int DetailIndex = -1;
        public Color LockedTint;

        // ---- start ----

        protected override void OpenScreen()
        {
            FindControllers();
            if (FrontEnd == null)
            {
                Debug.LogError("The achievements screen has no front-end controller on its object");
                return;
            }
            if (!FrontEnd.PrepareScreen("The achievements screen"))
                return;
            LoadTextures();
            if (PanelTopTexture == null || PanelTileTexture == null || PanelBottomTexture == null ||
                BackButtonTexture == null)
            {
                Debug.LogError("The achievements screen has no panel or back button picture: it cannot build");
                return;
            }
            Open();
        }

        // Built, and the notice of a newly earned achievement seen.
        public void Open()
        {
            BuildGui();
            ProfileManager.ClearNewAchievementNotice();
        }

        private void FindControllers()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
                Controller = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            FrontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (Controller == null && FrontEnd != null)
                Controller = FrontEnd.appController;
        }

        public void LoadTextures()
        {
            HeadingTexture = FrontEndController.LoadTexture(kHeadingName);
            ShadeTexture = FrontEndController.LoadTexture(kShadeName);
            PanelTopTexture = FrontEndController.LoadTexture(kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(kPanelBottomName);
            BackButtonTexture = FrontEndController.LoadTexture(kBackButtonName);
            Icons = new Texture2D[kCount];
            for (int i = 0; i < kCount; ++i)
            {
                string name = ProfileManager.AchievementIconPath(i);
                Icons[i] = FrontEndController.LoadTexture(name);
                if (Icons[i] == null)
                {
                    Debug.LogError("The achievements screen has no icon '" + name + "' for achievement " + i +
                                   ": a placeholder stands in");
                    Icons[i] = MissingIcon();
                }
            }
        }

        // A plain wooden square of the icons' size.
        private Texture2D MissingIcon()
        {
            if (MissingIconTexture != null)
                return MissingIconTexture;
            int size = Layout.MissingIconSize;
            MissingIconTexture = new Texture2D(size, size, 5, false);
            Color[] wood = new Color[size * size];
            for (int i = 0; i < wood.Length; ++i)
                wood[i] = Layout.MissingIconColour;
            MissingIconTexture.SetPixels(wood, 0);
            MissingIconTexture.Apply();
            return MissingIconTexture;
        }

        // The screen's size as the GUI elements see it.
        private static float ScreenWidth
        {
            get { return GuiElementOutput.Current.ScreenWidth(); }
        }

        private static float ScreenHeight
        {
            get { return GuiElementOutput.Current.ScreenHeight(); }
        }

        private static int W(Texture t)
        {
            return t != null ? t.width : 0;
        }

        private static int H(Texture t)
        {
            return t != null ? t.height : 0;
        }

        // ---- build ----

        public void BuildGui()
        {
            FindControllers();
            AchievementsLayout l = Layout;
            Vector2 s = ApplicationController.layoutScale;
            Vector2 offset = ApplicationController.layoutOffset;
            Root = new GuiRoot();
            List = new GuiScrollList(0f, 0f, ScreenWidth, ScreenHeight * l.ListHeights, l.ListMode);
            GridFrame = new GuiImageStrip(l.GridPanel.x * s.x, l.GridPanel.y * s.y, W(PanelTopTexture) * s.x,
                                          H(PanelTopTexture) * s.y, GridPanelMiddles(), 0f, PanelTopTexture,
                                          PanelTileTexture, PanelBottomTexture, true);
            DrawTilesFromHalfRun(GridFrame);
            List.AddItem(GridFrame);
            CoverBackground();
            float frameHeight = (H(PanelTopTexture) + H(PanelTileTexture) + H(PanelBottomTexture)) / 2f;
            DetailFrame = new GuiImageStrip(ScreenWidth / 2f - (W(PanelTopTexture) / 2f) * s.x - offset.x,
                                            ScreenHeight / 2f - frameHeight * s.y - offset.y,
                                            W(PanelTopTexture) * s.x, H(PanelTopTexture) * s.y, 1, l.DetailLean,
                                            PanelTopTexture, PanelTileTexture, PanelBottomTexture, true);
            DetailShade = new GuiImage(0f, 0f, ScreenWidth, ScreenHeight, ShadeTexture);
            DetailShade.Area = new Rect(0f, 0f, ScreenWidth, ScreenHeight);
            DetailLabel = new GuiLabel(ScreenWidth / 2f - (W(PanelTopTexture) / 2f) * s.x,
                                       DetailFrame.Area.y + l.DetailLabelDrop * s.y, W(PanelTopTexture) * s.x,
                                       H(PanelTopTexture) * s.y, "", l.TitleStyle, false);
            Rect r = GuiMetrics.ScaledRect(l.HeadingX, l.HeadingY, W(HeadingTexture), H(HeadingTexture));
            Heading = new GuiImage(r.x, r.y, r.width, r.height, HeadingTexture);
            Heading.Area = r;
            List.AddItem(Heading);
            BackHome = GuiMetrics.ScaledRect(l.BackX, l.BackY, W(BackButtonTexture), H(BackButtonTexture));
            BackHome.y += offset.y;
            BackButton = new GuiButton(BackHome.x, BackHome.y, BackHome.width, BackHome.height, BackHome.x, BackHome.y,
                                       BackHome.width, BackHome.height, 0f, "", 0, BackButtonTexture, l.PopInSpeed,
                                       l.BackDelay, l.PopInScale);
            BackButton.MoveTo(new Vector2(BackHome.x, BackHome.y));
            AchievementButtons = new GuiButton[kCount];
            Earned = new bool[kCount];
            int c = 0, row = 0;
            for (int i = 0; i < kCount; ++i)
            {
                Earned[i] = ProfileManager.GetAchievementEarned(i) > 0;
                Rect b = IconRect(c, row, Icons[i]);
                AchievementButtons[i] = new GuiButton(b.x, b.y, b.width, b.height, b.x, b.y, b.width, b.height, 0f, "", 0,
                                                      Icons[i], l.PopInSpeed, l.IconDelay * i, l.PopInScale);
                List.AddItem(AchievementButtons[i]);
                if (++c == kColumns)
                {
                    c = 0;
                    ++row;
                }
            }
            Pointer = FrontEnd.GetPointerState();
            HideDetail();
            Closing = false;
        }

        // The panel's middle pieces: enough for its body to reach past the
        // last row of icons by the layout's margin.
        public int GridPanelMiddles()
        {
            int rows = (kCount + kColumns - 1) / kColumns;
            int iconHeight = 0;
            if (Icons != null)
                foreach (Texture icon in Icons)
                    iconHeight = Mathf.Max(iconHeight, H(icon));
            int bottom = kGridY + kRowStep * (rows - 1) + iconHeight + Layout.GridPanelMargin;
            int caps = (int)Layout.GridPanel.y + H(PanelTopTexture) + H(PanelBottomTexture);
            int tile = Mathf.Max(H(PanelTileTexture), 1);
            return Mathf.Max((bottom - caps + tile - 1) / tile, 0);
        }

        // Icon (column, row) of the grid, at its texture's size.
        public static Rect IconRect(int column, int row, Texture icon)
        {
            Vector2 s = ApplicationController.layoutScale;
            return new Rect((kGridX + kColumnStep * column) * s.x, (kGridY + kRowStep * row) * s.y, W(icon) * s.x,
                            H(icon) * s.y);
        }

        // ---- detail box ----

        public void HideDetail()
        {
            DetailIndex = -1;
            DetailShown = false;
            DetailShade.SetVisible(false);
            DetailLabel.SetVisible(false);
            DetailFrame.SetVisible(false);
        }

        public void ShowDetail(int index)
        {
            DetailIndex = index;
            DetailShown = true;
            DetailShade.SetVisible(true);
            DetailLabel.SetVisible(true);
            DetailFrame.SetVisible(true);
        }

        // ---- frame ----

        protected override bool IsBuilt()
        {
            return Root != null;
        }

        protected override void StepScreen()
        {
            Pointer = FrontEnd.GetPointerState();
            Root.OnPointer(Pointer);
            if (Closing)
            {
                Root.OnClose();
                bool idle = true;
                foreach (GuiButton b in AllButtons())
                {
                    b.ApplyHideStep();
                    b.HandleInput(Pointer, List.IsMoving());
                    if (!b.IsIdle())
                        idle = false;
                }
                if (idle)
                    Back();
                return;
            }
            List.UpdateScroll(Pointer);
            bool moving = List.IsMoving();
            if (moving)
            {
                BackPosition = new Vector2(BackHome.x - BackHome.width, BackHome.y);
                foreach (GuiButton b in AchievementButtons)
                    b.Touched = false;
                HideDetail();
            }
            else
                BackPosition = new Vector2(BackHome.x, BackHome.y);
            BackButton.GlideTo(BackPosition);
            BackButton.HandleInput(Pointer, moving);
            BackButton.ApplyShowStep();
            foreach (GuiButton b in AchievementButtons)
            {
                b.HandleInput(Pointer, moving);
                b.ApplyShowStep();
            }
            if ((Pointer.isDown || Pointer.wentUp) && !moving && !DetailShown)
            {
                BackButton.HandlePointer(Pointer.position, false);
                foreach (GuiButton b in AchievementButtons)
                    b.HandlePointer(Pointer.position, Pointer.wentUp);
            }
            else
                foreach (GuiButton b in AchievementButtons)
                    b.Touched = false;
            if (Input.GetKeyUp((KeyCode)kEscapeKey))
            {
                if (DetailShown)
                    HideDetail();
                else
                    StartLeaving();
            }
            if (!Pointer.wentUp)
                return;
            if (!moving && !DetailShown)
            {
                for (int i = 0; i < kCount; ++i)
                    if (AchievementButtons[i].HandlePointer(Pointer.position, true))
                        ShowDetail(i);
                if (BackButton.HandlePointer(Pointer.position, true))
                {
                    Closing = true;
                    foreach (GuiButton b in AllButtons())
                        b.SetHiding(true);
                }
                return;
            }
            HideDetail();
        }

        private void StartLeaving()
        {
            Closing = true;
            foreach (GuiButton b in AllButtons())
                b.SetHiding(true);
            GuiElementOutput.Current.StopSound(GuiButton.kClickSound);
            GuiElementOutput.Current.PlaySound(GameAudio.kSound, GuiButton.kClickSound, 1f, 1f, false);
        }

        // The 28 icon buttons, then the back button.
        private System.Collections.Generic.IEnumerable<GuiButton> AllButtons()
        {
            foreach (GuiButton b in AchievementButtons)
                yield return b;
            yield return BackButton;
        }

        // ---- drawing ----

        // The grid's panel, drawn in every repaint and scrolled with the
        // list (the detail's panel is turned).
        protected override GuiImageStrip CoveringStrip(int index)
        {
            return index == 0 ? GridFrame : null;
        }

        protected override void DrawPass(bool repaint)
        {
            DrawScreen();
        }

        public void DrawScreen()
        {
            if (Controller != null && Controller.primarySkin != null)
                GUI.skin = Controller.primarySkin;
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            Heading.Draw();
            GridFrame.Draw();
            LockedTint = kLockedTint;
            for (int i = 0; i < kCount; ++i)
            {
                if (Earned[i])
                    AchievementButtons[i].Draw();
                else
                    AchievementButtons[i].DrawTinted(LockedTint);
            }
            BackButton.Draw();
            if (DetailShown)
                DrawDetail();
        }

        private void DrawDetail()
        {
            AchievementsLayout l = Layout;
            Vector2 s = ApplicationController.layoutScale;
            GuiButton b = AchievementButtons[DetailIndex];
            DetailShade.DrawTinted(kShadeTint);
            DetailFrame.Draw();
            Vector2 saved = new Vector2(b.Area.x, b.Area.y);
            b.MoveTo(new Vector2(ScreenWidth * 0.5f - b.Image.Area.width * 0.5f,
                                 l.DetailIconY * s.y + ApplicationController.layoutOffset.y));
            if (Earned[DetailIndex])
                b.Draw();
            else
                b.DrawTinted(LockedTint);
            int panelWidth = W(PanelTopTexture);
            Rect title = GuiMetrics.ScaledRect(l.DetailTitleX, l.DetailTitleY, panelWidth, l.DetailTitleHeight);
            DetailLabel.SetRect(title.x, title.y, title.width, title.height);
            DetailLabel.Style = l.TitleStyle;
            DetailLabel.Text = ProfileManager.AchievementTitle(DetailIndex);
            DetailLabel.Draw();
            Rect text = GuiMetrics.ScaledRect(l.DetailTextX, l.DetailTextY, panelWidth - l.DetailTextInset,
                                              l.DetailTextHeight);
            DetailLabel.SetRect(text.x, text.y, text.width, text.height);
            DetailLabel.Style = l.TextStyle;
            DetailLabel.Text = ProfileManager.AchievementDescription(DetailIndex, Earned[DetailIndex]);
            DetailLabel.Draw();
            b.MoveTo(saved);
        }

        // ---- leaving ----

        public void Back()
        {
            Closing = false;
            Close();
            FrontEnd.ReturnToPreviousScreen();
        }

        public void Close()
        {
            HeadingTexture = null;
            Icons = null;
            LeaveScreen();
        }
    }
}
