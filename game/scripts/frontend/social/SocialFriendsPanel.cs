using MirelEngine;

namespace Vexil
{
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
            ShadeTexture = new Texture2D(2, 1, 3, false);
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
            TileHeight = 230f;
            PageSize = kRows;
            PictureSize = 230f * 0.425f;
            PictureGap = 230f * 0.075f;
            Page = 0;
            FriendCount = Mathf.Max(0, Friends.Count());
            PageCount = ((FriendCount + 13) / 14 * 14) / 14;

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
            List = new GuiScrollList(0f, 0f, GuiElementOutput.Current.ScreenWidth(), FrameHeight * s.y * 1.1f, 20);
            Frame = new GuiImageStrip(26f * s.x, 10f, tw * s.x, th * s.y, tiles, 0f, PanelTop, PanelTile, PanelBottom,
                                      true);
            Frame.SetTileHeight(TileHeight * s.y);
            List.AddItem(Frame);

            float cx = (26 + tw / 2) * s.x;
            Title = new GuiIconLabel(cx - W(PanelBadge) * s.x / 2f, 10f - 15f * s.y, W(PanelBadge) * s.x, 70f * s.y,
                                     -2.2f, PanelBadge, kTitleText);
            List.AddItem(Title);
            PageCaption = new GuiLabel(cx - 120f * s.x, 10f + 70f * s.y, 240f * s.x, 70f * s.y, "", 2, false);
            PageCaption.Alignment = 4;
            List.AddItem(PageCaption);
            PreviousButton = ArrowButton((26 + tw / 2 - 200) * s.x, 10f + 70f * s.y, 70f * s.x, 70f * s.y,
                                         PreviousTexture);
            List.AddItem(PreviousButton);
            NextButton = ArrowButton((26 + tw / 2 + 130) * s.x, 10f + 70f * s.y, 70f * s.x, 70f * s.y, NextTexture);
            List.AddItem(NextButton);

            FriendButtons = new GuiButton[kRows];
            for (int k = 0; k < kRows; ++k)
            {
                Rect r = RowRect(k);
                GuiButton b = new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y - o.y, (tw - 70) * s.x,
                                            PictureSize * s.y, 0f, "", 1, PlaceholderTexture, 12f, 0.423f,
                                            new Vector2(0.1f, 0.1f));
                b.ShowNow();
                b.Label.Area.x += (PictureSize + 10f) * s.x;
                b.Label.Area.y -= o.y;
                b.Label.Area.width = (tw - 2f * PictureSize) * s.x;
                b.Label.Alignment = 3;
                FriendButtons[k] = b;
                List.AddItem(b);
                Pictures[k] = new Texture2D(2, 2, 5, false);
            }

            int mw = W(PanelTile);
            ConfirmFrame = new GuiImageStrip(26f * s.x, 200f * s.y, tw * s.x, th * s.y, 1, 0f, PanelTop, PanelTile,
                                             PanelBottom, true);
            ConfirmLabel = new GuiLabel(26f * s.x, 260f * s.y, mw * s.x, 230f * s.y, "", 2, false);
            ConfirmLabel.Alignment = 4;
            ConfirmButton = ChoiceButton((26 + (mw / 3) * 2) * s.x - 80f * s.x, 450f * s.y, 160f * s.x, 50f * s.y,
                                         kConfirmText);
            CancelButton = ChoiceButton((26 + mw / 3) * s.x - 80f * s.x, 450f * s.y, 160f * s.x, 50f * s.y,
                                        kCancelText);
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
            GuiButton b =
                new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 2, texture, 12f, 0.423f, new Vector2(0.1f, 0.1f));
            b.ShowNow();
            return b;
        }

        private GuiButton ChoiceButton(float x, float y, float w, float h, string text)
        {
            GuiButton b =
                new GuiButton(x, y, w, h, x, y, w, h, 0f, text, 2, ChoiceTexture, 12f, 1f, new Vector2(1f, 1f));
            b.ShowNow();
            return b;
        }

        // The square of row k, in pixels, where the list stands now.
        public Rect RowRect(int k)
        {
            Vector2 s = ApplicationController.layoutScale;
            Vector2 o = ApplicationController.layoutOffset;
            float y = 10f + List.Offset.y + (H(PanelTop) + PictureGap + (PictureSize + PictureGap) * k) * s.y;
            return new Rect(o.x + 70f * s.x, y, PictureSize * s.x, PictureSize * s.y);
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
            return (friends + 1) / 2;
        }
    }
}
