using MirelEngine;

namespace Vexil
{
    // Where the friends panel's parts stand, in the layout's units (the
    // 640 x 960 design, scaled by the layout's scale), and how it looks.
    public sealed class SocialFriendsLayout
    {
        // The list's top in pixels; the panel's left edge; a tile of the
        // panel holds two rows; the scrolled list reaches ListSlack past the
        // frame.
        public readonly float ListTop = 10f;
        public readonly int PanelLeft = 26;
        public readonly float TileHeight = 230f, ListSlack = 1.1f;
        public readonly int ListItems = 20, RowsPerTile = 2;
        // A row's picture square and the gap above each, shares of a tile;
        // the pictures stand RowLeft in, their names PictureToName right of
        // them in a column the width of the panel less two pictures; a row's
        // button is ButtonInset narrower than the panel.
        public float PictureSize
        {
            get { return TileHeight * 0.425f; }
        }
        public float PictureGap
        {
            get { return TileHeight * 0.075f; }
        }
        public readonly float RowLeft = 70f, PictureToName = 10f;
        public readonly int ButtonInset = 70;
        // The title badge (its lean) rises TitleRise over the list's top;
        // the page caption and the arrows stand CaptionDrop under it, the
        // arrows' left edges PreviousFromCentre left and NextFromCentre
        // right of the panel's middle.
        public readonly float TitleRise = 15f, TitleHeight = 70f, TitleLean = -2.2f;
        public readonly float CaptionDrop = 70f;
        public readonly Vector2 Caption = new Vector2(240f, 70f), Arrow = new Vector2(70f, 70f);
        public readonly int PreviousFromCentre = 200, NextFromCentre = 130;
        // The confirmation box: a panel of one tile at ConfirmTop, its text
        // below, Cancel and OK centred on the first and second of the
        // panel's tile's thirds.
        public readonly float ConfirmTop = 200f, ConfirmTextTop = 260f, ConfirmTextHeight = 230f;
        public readonly int ConfirmTiles = 1, Thirds = 3, CancelThird = 1, OkThird = 2;
        public readonly float ChoiceTop = 450f;
        public readonly Vector2 Choice = new Vector2(160f, 50f);
        // Buttons pop in at PopInSpeed after PopInDelay from PopInScale; the
        // box's buttons show at once at full size.
        public readonly float PopInSpeed = 12f, PopInDelay = 0.423f, ChoiceDelay = 1f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f), ChoiceScale = new Vector2(1f, 1f);
        // Label styles and alignments: names on the left of their row, the
        // captions and the box's text centred.
        public readonly int NameStyle = 1, CaptionStyle = 2;
        public readonly int NameAlignment = 3, CaptionAlignment = 4;
        // The rule between rows: RuleHeight high, from RuleLeft of the
        // frame's width across RuleWidth of it, in the shade's colour.
        public readonly float RuleHeight = 4f, RuleLeft = 0.3f, RuleWidth = 0.4f;
        public readonly Color Shade = new Color(1f, 1f, 1f, 0.3f);
        // The shade's and the pictures' textures: their sizes and formats.
        public readonly int ShadeWidth = 2, ShadeHeight = 1, ShadeFormat = 3;
        public readonly int PictureTexels = 2, PictureFormat = 5;
    }

    // The player's social-network friends as a paged list: fourteen rows a
    // page, each a button with the friend's picture and name, two arrows and
    // a page caption above the column. Pictures are fetched one at a time
    // through the social module from one second after a page is shown, and
    // fitted into their square without changing their shape. A tap selects a
    // friend for one frame; built with confirmation, the tap opens a box that
    // names the friend and the selection stands only once it is confirmed.
    public partial class SocialFriendsPanel : GuiWidget, ISocialFriendChooser
    {
        public const string kPlaceholderName = "FrontEnd/PopupIconAccount", kPreviousName = "FrontEnd/SetupLeftArrow",
                            kNextName = "FrontEnd/SetupRightArrow", kChoiceName = "FrontEnd/PopupButton";
        public const string kPanelTopName = "FrontEnd/PanelTop", kPanelTileName = "FrontEnd/PanelTile",
                            kPanelBottomName = "FrontEnd/PanelBottom", kPanelBadgeName = "FrontEnd/PanelBadge";
        public const string kTitleText = "Friends", kCaptionText1 = "", kCaptionText2 = " of ",
                            kNamePlaceholder = "<name>", kConfirmText = "OK", kCancelText = "Cancel";

        public GuiButton[] FriendButtons;
        public Texture2D[] Pictures;
        public bool[] PictureDone;
        public Texture2D PlaceholderTexture;
        public GuiScrollList List;
        public ApplicationController Controller;
        public GuiImageStrip Frame;
        public GuiButton PreviousButton;
        public GuiButton NextButton;
        public GuiLabel PageCaption;
        public Texture2D PreviousTexture, NextTexture;
        public Texture2D ChoiceTexture;
        public string MessageTemplate;
        public string Message;
        public GuiImageStrip ConfirmFrame;
        public GuiLabel ConfirmLabel;
        public GuiButton ConfirmButton, CancelButton;
        public Texture2D ShadeTexture;
        public GuiIconLabel Title;
        public float FrameLeft;
        public float FrameWidth;
        public float FrameHeight;
        public float PictureSize;
        public float PictureGap;
        public int FriendCount;
        public int PageCount;
        public int Page;
        public int PageSize;
        public int PageFirst;
        public int PageEnd;
        public bool PageDirty;
        public float PictureDelay;
        public int MaxRequests;
        public int RequestsInFlight;
        public float PageDelay;
        public int Selected;
        public bool ConfirmEnabled;
        public bool Confirming;
        public float TileHeight;

        // The shared panel pictures (top cap, tile, bottom cap, title badge).
        public Texture2D PanelTop, PanelTile, PanelBottom, PanelBadge;
        // Where friends and their pictures come from: the social module.
        public IFriendSource Friends;

        public const int kRows = 14;
        public static readonly SocialFriendsLayout Layout = new SocialFriendsLayout();

        // Loads the panel's pictures by resource name.
        public static System.Func<string, Texture2D> LoadPicture;

        static SocialFriendsPanel()
        {
            ResetClassState();
        }

        // Pictures from the front end's resources.
        public static void ResetClassState()
        {
            LoadPicture = FrontEndController.LoadTexture;
        }

        public SocialFriendsPanel(bool confirmOnSelect, string messageTemplate)
            : this(confirmOnSelect, messageTemplate, new SocialModuleFriends())
        {
        }

        public SocialFriendsPanel(bool confirmOnSelect, string messageTemplate, IFriendSource friends)
        {
            Friends = friends;
            MaxRequests = 1;
            PageDelay = 1f;
            SocialFriendsLayout l = Layout;
            ShadeTexture = new Texture2D(l.ShadeWidth, l.ShadeHeight, l.ShadeFormat, false);
            ShadeTexture.SetPixels(new Color[] { new Color(0f, 0f, 0f, 1f), new Color(0f, 0f, 0f, 1f) }, 0);
            ShadeTexture.Apply();
            ShadeTexture.name = "FriendsShade";
            Selected = -1;
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
                Controller = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            PlaceholderTexture = LoadPicture(kPlaceholderName);
            PreviousTexture = LoadPicture(kPreviousName);
            NextTexture = LoadPicture(kNextName);
            ChoiceTexture = LoadPicture(kChoiceName);
            PanelTop = LoadPicture(kPanelTopName);
            PanelTile = LoadPicture(kPanelTileName);
            PanelBottom = LoadPicture(kPanelBottomName);
            PanelBadge = LoadPicture(kPanelBadgeName);
            TileHeight = l.TileHeight;
            PageSize = kRows;
            PictureSize = l.PictureSize;
            PictureGap = l.PictureGap;
            Page = 0;
            FriendCount = Mathf.Max(0, Friends.Count());
            PageCount = (FriendCount + kRows - 1) / kRows;

            Vector2 s = ApplicationController.layoutScale;
            Vector2 o = ApplicationController.layoutOffset;
            int tw = W(PanelTop), th = H(PanelTop);
            int tiles = TileCountFor(kRows);
            // The frame as drawn, in pixels: its texture's width at the
            // layout's scale, centred like the frame itself.
            FrameWidth = tw * s.x;
            FrameLeft = (GuiElementOutput.Current.ScreenWidth() - FrameWidth) / 2f;
            FrameHeight = th + tiles * TileHeight + H(PanelBottom);
            PictureDone = new bool[kRows];
            Pictures = new Texture2D[kRows];
            List = new GuiScrollList(0f, 0f, GuiElementOutput.Current.ScreenWidth(), FrameHeight * s.y * l.ListSlack,
                                     l.ListItems);
            Frame = new GuiImageStrip(l.PanelLeft * s.x, l.ListTop, tw * s.x, th * s.y, tiles, 0f, PanelTop, PanelTile,
                                      PanelBottom, true);
            Frame.SetTileHeight(TileHeight * s.y);
            List.AddItem(Frame);

            float cx = (l.PanelLeft + tw / 2) * s.x;
            Title = new GuiIconLabel(cx - W(PanelBadge) * s.x / 2f, l.ListTop - l.TitleRise * s.y, W(PanelBadge) * s.x,
                                     l.TitleHeight * s.y, l.TitleLean, PanelBadge, kTitleText);
            List.AddItem(Title);
            float captionY = l.ListTop + l.CaptionDrop * s.y;
            PageCaption = new GuiLabel(cx - l.Caption.x / 2f * s.x, captionY, l.Caption.x * s.x, l.Caption.y * s.y, "",
                                       l.CaptionStyle, false);
            PageCaption.Alignment = l.CaptionAlignment;
            List.AddItem(PageCaption);
            PreviousButton = ArrowButton((l.PanelLeft + tw / 2 - l.PreviousFromCentre) * s.x, captionY, l.Arrow.x * s.x,
                                         l.Arrow.y * s.y, PreviousTexture);
            List.AddItem(PreviousButton);
            NextButton = ArrowButton((l.PanelLeft + tw / 2 + l.NextFromCentre) * s.x, captionY, l.Arrow.x * s.x,
                                     l.Arrow.y * s.y, NextTexture);
            List.AddItem(NextButton);

            FriendButtons = new GuiButton[kRows];
            for (int k = 0; k < kRows; ++k)
            {
                Rect r = RowRect(k);
                GuiButton b = new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y - o.y, (tw - l.ButtonInset) * s.x,
                                            PictureSize * s.y, 0f, "", l.NameStyle, PlaceholderTexture, l.PopInSpeed,
                                            l.PopInDelay, l.PopInScale);
                b.ShowNow();
                b.Label.Area.x += (PictureSize + l.PictureToName) * s.x;
                b.Label.Area.y -= o.y;
                b.Label.Area.width = (tw - 2f * PictureSize) * s.x;
                b.Label.Alignment = l.NameAlignment;
                FriendButtons[k] = b;
                List.AddItem(b);
                Pictures[k] = new Texture2D(l.PictureTexels, l.PictureTexels, l.PictureFormat, false);
            }

            int mw = W(PanelTile);
            ConfirmFrame = new GuiImageStrip(l.PanelLeft * s.x, l.ConfirmTop * s.y, tw * s.x, th * s.y, l.ConfirmTiles,
                                             0f, PanelTop, PanelTile, PanelBottom, true);
            ConfirmLabel = new GuiLabel(l.PanelLeft * s.x, l.ConfirmTextTop * s.y, mw * s.x, l.ConfirmTextHeight * s.y,
                                        "", l.CaptionStyle, false);
            ConfirmLabel.Alignment = l.CaptionAlignment;
            ConfirmButton = ChoiceButton((l.PanelLeft + (mw / l.Thirds) * l.OkThird) * s.x - l.Choice.x / 2f * s.x,
                                         l.ChoiceTop * s.y, l.Choice.x * s.x, l.Choice.y * s.y, kConfirmText);
            CancelButton = ChoiceButton((l.PanelLeft + (mw / l.Thirds) * l.CancelThird) * s.x - l.Choice.x / 2f * s.x,
                                        l.ChoiceTop * s.y,
                                        l.Choice.x * s.x, l.Choice.y * s.y, kCancelText);
            ConfirmEnabled = confirmOnSelect;
            Confirming = false;
            MessageTemplate = messageTemplate;
            ShowPage(0);
        }

        private static int W(Texture t)
        {
            return t != null ? t.width : 0;
        }

        private static int H(Texture t)
        {
            return t != null ? t.height : 0;
        }

        private static GuiButton ArrowButton(float x, float y, float w, float h, Texture texture)
        {
            SocialFriendsLayout l = Layout;
            GuiButton b = new GuiButton(x, y, w, h, x, y, w, h, 0f, "", l.CaptionStyle, texture, l.PopInSpeed,
                                        l.PopInDelay, l.PopInScale);
            b.ShowNow();
            return b;
        }

        private GuiButton ChoiceButton(float x, float y, float w, float h, string text)
        {
            SocialFriendsLayout l = Layout;
            GuiButton b = new GuiButton(x, y, w, h, x, y, w, h, 0f, text, l.CaptionStyle, ChoiceTexture, l.PopInSpeed,
                                        l.ChoiceDelay, l.ChoiceScale);
            b.ShowNow();
            return b;
        }

        // The square of row k, in pixels, where the list stands now.
        public Rect RowRect(int k)
        {
            Vector2 s = ApplicationController.layoutScale;
            Vector2 o = ApplicationController.layoutOffset;
            float y =
                Layout.ListTop + List.Offset.y + (H(PanelTop) + PictureGap + (PictureSize + PictureGap) * k) * s.y;
            return new Rect(o.x + Layout.RowLeft * s.x, y, PictureSize * s.x, PictureSize * s.y);
        }

        public virtual void Activate()
        {
        }

        public virtual bool IsConfirming()
        {
            return Visible && Confirming;
        }

        public virtual int GetSelectedFriend()
        {
            return ConfirmEnabled && Confirming ? -1 : Selected;
        }

        public virtual int GetPageCount()
        {
            return PageCount;
        }

        public virtual int GetPage()
        {
            return Page;
        }

        public virtual void ShowPage(int page)
        {
            ReleasePagePictures();
            // With no friends there is only page 0, and it is empty.
            Page = PageCount > 0 ? (page < 0 ? 0 : page >= PageCount ? PageCount - 1 : page) : 0;
            PageFirst = Page * PageSize;
            PageEnd = Mathf.Min(PageFirst + PageSize, FriendCount);
            PictureDelay = PageDelay;
            PageDirty = true;
            RequestsInFlight = 0;
        }

        public virtual void NextPage()
        {
            ShowPage(Page < PageCount - 1 ? Page + 1 : 0);
        }

        public virtual void PreviousPage()
        {
            ShowPage(Page > 0 ? Page - 1 : PageCount - 1);
        }

        public virtual void ReleasePagePictures()
        {
            for (int i = PageFirst; i < PageEnd; ++i)
                Friends.ClearPicture(i);
        }

        public virtual int TileCountFor(int friends)
        {
            return (friends + Layout.RowsPerTile - 1) / Layout.RowsPerTile;
        }
    }
}
