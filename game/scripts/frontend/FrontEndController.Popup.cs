using MirelEngine;

namespace Vexil
{
    // The front end's one modal popup: a message from a fixed table, an
    // optional text of the screen's own, a button style and a size. The
    // popup never acts by itself: a screen shows it, asks in its frame
    // whether it is up and which button was tapped, draws it in its GUI pass
    // (which runs the timer and the waiting icon) and hides it.
    public partial class FrontEndController
    {
        public const int kPopupMessageCount = 42;
        public const float kPopupSeconds = 30f;
        public const float kPopupHiddenTimer = -9999999f;
        public const float kSpinnerStep = 0.46f;

        // Button styles: a notice without buttons, OK, two buttons, two
        // buttons with the icon as the first, a list of choices.
        public const int kPopupNotice = 1, kPopupOk = 2, kPopupTwoButtons = 3, kPopupTwoButtonsIcon = 4,
                         kPopupList = 5;

        // Message numbers with their own layout.
        public const int kChooseOpponentMessage = 25;

        // Texture resources of the popup.
        public const string kDimTextureName = "FrontEnd/PopupDim";
        // The dimming at kDimColour, its colour times its alpha (made by the
        // data builder), and the material that writes such a picture over
        // the screen: the same pixels as the tinted dimming, for less of the
        // rasteriser's time.
        public const string kTintedDimTextureName = "FrontEnd/PopupDimTinted";
        public const string kPremultipliedMaterialName = "FrontEnd/PremultipliedPicture";
        public const string kButtonTextureName = "FrontEnd/PopupButton";
        public const string kAlternateIconName = "FrontEnd/PopupIconQuestion";
        public const string kDefaultIconName = "FrontEnd/PopupIconInfo";
        public static readonly string[] kSpinnerNames = { "FrontEnd/PopupWait0", "FrontEnd/PopupWait1",
                                                          "FrontEnd/PopupWait2", "FrontEnd/PopupWait3" };
        public const string kCoinsIconName = "FrontEnd/PopupIconCoins";
        public const string kRecordIconName = "FrontEnd/PopupIconRecord";
        public const string kAccountTagIconName = "FrontEnd/PopupIconAccount";

        // Button captions.
        public const string kCaptionYes = "Yes", kCaptionNo = "No", kCaptionOk = "OK";

        private const string kServerTrouble = "The game server did not answer. Please try again later.";
        private const string kRequestFailed = "Something went wrong. Please try again later.";
        private const string kConnecting = "Connecting to the server...";

        // The message texts by number (0: none).
        public static readonly string[] popupMessages = {
            "",
            kConnecting,
            "Signing you in...",
            kServerTrouble,
            "Resign this game? Your opponent will win it.",
            "This name is taken already. Please choose another one.",
            "Your account is ready. You can play online from now on.",
            "Please enter a name and a password for your account.",
            kServerTrouble,
            "Sending your move...",
            "Loading the game...",
            "It is not your turn yet. Please wait for it.",
            "The name or the password is wrong.",
            "Online play needs a connection. Please check your network.",
            "Mail is not set up on this device: no invitation was sent.",
            kRequestFailed,
            kRequestFailed,
            kRequestFailed,
            "Your move is on its way.",
            kRequestFailed,
            kRequestFailed,
            kRequestFailed,
            kRequestFailed,
            "No player of that name was found.",
            "You earned a reward!",
            "Choose your opponent:",
            "This game has ended: your opponent took too long to play.",
            "Delete this finished game?",
            kConnecting,
            "A new version of the game is out. Please update it to keep playing online.",
            "Your opponent resigned: you win this game. Play another one?",
            "Push notices are off. Turn them on to hear when it is your turn again.",
            "Your game is over: you will find it among your finished games.",
            "Your opponent has not played for a week. Do you want to end this game?",
            "Looking for an opponent. This may take a little while, please wait...",
            "Please choose a different name.",
            "Your game has been saved.",
            "Welcome to Vexil! Have fun.",
            "Play online against other players?",
            "You have set a new record!",
            "Sign out of your online account? Your games stay on the server.",
            "Please type a shorter name.",
        };

        // Captions of the two buttons by message: first (right), second (left).
        public static void PopupCaptions(int message, out string first, out string second)
        {
            switch (message)
            {
            case 15:
                first = "Retry";
                second = "Cancel";
                break;
            case 38:
                first = "Play!";
                second = "Not now";
                break;
            case 4:
                first = "Quit";
                second = "Stay";
                break;
            case 30:
                first = "Play";
                second = "No";
                break;
            case 18:
                first = kCaptionOk;
                second = "Later";
                break;
            default:
                first = kCaptionYes;
                second = kCaptionNo;
                break;
            }
        }

        // ---- state ----

        public bool popupShown;
        public int popupId;
        public int popupButtons;
        public float popupTimer = kPopupHiddenTimer;
        public int spinnerFrame;
        public float spinnerClock;
        public Texture popupIcon;
        public Rect iconRect;
        public string popupText = "";
        public Texture dimTexture, buttonTexture, defaultIcon, alternateIcon;
        // Null where the data lacks them: the dimming is then drawn tinted.
        public Texture tintedDimTexture;
        public Material premultipliedMaterial;
        public Texture[] spinnerFrames = new Texture[4];
        // The number of choices of a list popup (style 5).
        public int popupChoices;

        public static bool IsWaitingNotice(int message)
        {
            return message == 1 || message == 2 || message == 9 || message == 10 || message == 28 || message == 34;
        }

        public void LoadPopupTextures()
        {
            dimTexture = LoadTexture(kDimTextureName);
            tintedDimTexture = (Texture)Resources.Load(kTintedDimTextureName, typeof(Texture2D));
            premultipliedMaterial = (Material)Resources.Load(kPremultipliedMaterialName, typeof(Material));
            buttonTexture = LoadTexture(kButtonTextureName);
            alternateIcon = LoadTexture(kAlternateIconName);
            defaultIcon = LoadTexture(kDefaultIconName);
            for (int i = 0; i < 4; ++i)
                spinnerFrames[i] = LoadTexture(kSpinnerNames[i]);
            LoadPanelTextures();
        }

        // Shows a popup: the message by number (0 to 41), the screen's own
        // text in its place when there is one, a button style and a size (0
        // to 2: one to three middle pieces of the frame). A popup that is up
        // is replaced.
        public void ShowPopup(int message, string text, int buttons, int size)
        {
            if (message < 0 || message >= kPopupMessageCount)
            {
                Debug.LogError("Popup message " + message + " does not exist (0 to " + (kPopupMessageCount - 1) +
                               "): no popup shown");
                return;
            }
            BuildPopup(this, message, kPopupSeconds, buttons, size);
            ChoosePopupIcon(message, size);
            if (!string.IsNullOrEmpty(text))
                popupText = text;
            PlacePopupElements(message, buttons);
        }

        public static void BuildPopup(FrontEndController controller, int message, float seconds, int buttons, int size)
        {
            controller.popupShown = true;
            s_PopupOwner = controller;
            controller.popupButtons = buttons;
            controller.popupId = message;
            controller.popupTimer = seconds;
            controller.spinnerFrame = 0;
            controller.spinnerClock = 0f;
            controller.popupIcon = null;
            controller.iconRect = new Rect(0f, 0f, 0f, 0f);
            controller.popupText = message >= 0 && message < kPopupMessageCount ? popupMessages[message] : "";
            controller.popupChoices = 0;
            controller.BuildPopupElements(size);
        }

        // The icon over the message, where the layout puts it.
        private void ChoosePopupIcon(int message, int size)
        {
            Texture icon = defaultIcon;
            float top = 300f, scale = 1f;
            Texture widthOf = null;
            if (IsWaitingNotice(message))
            {
                icon = spinnerFrames[0];
                top = 316f;
            }
            else if (message == 11)
            {
                icon = alternateIcon;
                top = 104f;
            }
            else if (message == 24)
            {
                icon = LoadTexture(kCoinsIconName);
                top = 245f;
                scale = 2f;
                widthOf = defaultIcon;
            }
            else if (message == 25)
                top = 176f;
            else if (message == 29)
                top = 246f;
            else if (message == 22)
                top = size == 1 ? 252f : 316f;
            else if (message == 39)
            {
                icon = LoadTexture(kRecordIconName);
                top = 245f;
            }
            popupIcon = icon;
            if (icon == null)
                return;
            Vector2 layoutScale = ApplicationController.layoutScale;
            float w = (widthOf != null ? widthOf : icon).width;
            float x = LayoutWidth() / 2f - (w * layoutScale.x) / 2f;
            iconRect = new Rect(x, top * layoutScale.y, icon.width * scale * layoutScale.x,
                                icon.height * scale * layoutScale.y);
        }

        private int LayoutWidth()
        {
            return appController != null ? appController.layoutWidth : GuiElementOutput.Current.ScreenWidth();
        }

        private int LayoutHeight()
        {
            return appController != null ? appController.layoutHeight : GuiElementOutput.Current.ScreenHeight();
        }

        // One drawn frame of the popup's clock: the timer runs down and the
        // waiting icon steps through its frames 1, 2, 3, 1 ... every 0.46 s.
        public void AdvancePopup(float frameTime)
        {
            if (!popupShown)
                return;
            popupTimer -= frameTime;
            if (!IsWaitingNotice(popupId))
                return;
            spinnerClock += frameTime;
            if (spinnerClock > kSpinnerStep)
            {
                spinnerClock = 0f;
                spinnerFrame += 1;
                if (spinnerFrame > 3)
                    spinnerFrame = 1;
                popupIcon = spinnerFrames[spinnerFrame];
            }
        }

        public void DrawPopup()
        {
            if (!popupShown)
                return;
            AdvancePopup(GuiElementOutput.Current.FrameTime());
            DrawPopupElements();
        }

        public void HidePopup()
        {
            if (popupShown)
                NotePopupTappedAway();
            // The copy under it stays: it holds nothing of the popup.
            popupShown = false;
            popupText = "";
            ClearPopupPresses();
            popupId = 0;
            popupButtons = 0;
            popupTimer = kPopupHiddenTimer;
        }

        public bool IsPopupShown()
        {
            return popupShown;
        }

        public int GetPopupId()
        {
            return popupId;
        }

        public int GetPopupButtons()
        {
            return popupButtons;
        }

        public float GetPopupTimer()
        {
            return popupTimer;
        }

        // Style 4 takes a release on the icon as the first button.
        public bool PopupFirstClicked(SmallDataRecord pointer)
        {
            if (popupButtons == kPopupTwoButtonsIcon && pointer.wentUp &&
                GuiMetrics.RectContains(pointer.position, iconRect))
                return true;
            return TapFirstButton(pointer);
        }

        public bool PopupSecondClicked(SmallDataRecord pointer)
        {
            return TapSecondButton(pointer);
        }

        public bool PopupOkClicked(SmallDataRecord pointer)
        {
            return TapOkButton(pointer);
        }

        // The popup's buttons read from the frame's pointer as one answer:
        // while the finger is down, each button under it shows pressed; on
        // the release, the button it was released on. None for a notice, a
        // list or no popup.
        public PopupAnswer ReadPopupAnswer(SmallDataRecord pointer)
        {
            if (!popupShown)
                return PopupAnswer.None;
            if (popupButtons == kPopupOk)
                return PopupOkClicked(pointer) ? PopupAnswer.Ok : PopupAnswer.None;
            if (popupButtons != kPopupTwoButtons && popupButtons != kPopupTwoButtonsIcon)
                return PopupAnswer.None;
            if (PopupFirstClicked(pointer))
                return PopupAnswer.First;
            return PopupSecondClicked(pointer) ? PopupAnswer.Second : PopupAnswer.None;
        }

        public bool PopupListClicked(SmallDataRecord pointer, int index)
        {
            if (index < 0 || index >= popupChoices)
                return false;
            return TapListButton(pointer, index);
        }
    }
}
