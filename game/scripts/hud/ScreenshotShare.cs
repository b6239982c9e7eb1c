using System;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // Where the share panel's parts lie and how its flash runs: shares of
    // the logical screen and of the panel, so that the panel scales with the
    // screen.
    public sealed class ShareLayout
    {
        // The logical screen until Layout is given one, and the picture the
        // thumbnail is sized for until a capture comes in (a phone's 1:2
        // portrait screen).
        public readonly float ScreenWidth = 320f, ScreenHeight = 480f;
        public readonly float PictureWidth = 480f, PictureHeight = 960f;
        // The textures made at start: the white one (two pixels) and the
        // thumbnail's, before a picture is loaded into it; RGB, no mipmaps.
        public readonly int WhiteWidth = 2, WhiteHeight = 1, ThumbnailStartSize = 2, TextureFormat = 3;

        // The panel: a share of the screen each way, centred; its top and
        // bottom bands and its middle as shares of its height.
        public readonly float PanelShare = 0.9f;
        public readonly float PanelCapShare = 0.15f, PanelMiddleShare = 0.7f;
        // The thumbnail: a share of the panel's height, raised a little
        // into the top band.
        public readonly float ThumbnailShare = 0.4f, ThumbnailRaise = 20f;
        // The buttons: a share of the panel's height square, their row at a
        // share of the panel's height, the three at these fractions of its
        // width (numerator, denominator); the close button half as large,
        // inset by a share of a button from the panel's lower right corner.
        public readonly float ButtonShare = 0.15f, ButtonRowShare = 0.55f;
        public readonly Vector2[] ButtonColumns = { new Vector2(1f, 5f), new Vector2(1f, 2f), new Vector2(4f, 5f) };
        public readonly float CloseDivisor = 2f, CloseInset = 0.9f;
        // A button's caption under it: widened by a share of the button on
        // each side, a little below it; the glow of a held button reaches
        // out a quarter of it all round.
        public readonly float CaptionOverhang = 0.2f, CaptionWidthShare = 1.4f, CaptionDrop = 1.1f;
        public readonly float GlowOverhang = 0.25f, GlowShare = 1.5f;

        // The message box: a share of the panel's height, centred on the
        // screen, its middle piece half of it; the text over the upper share,
        // the OK button across the panel from three quarters of the text's
        // height, half the text's height high.
        public readonly float MessageShare = 0.4f, MessageMiddleShare = 0.5f, MessageTextShare = 0.66f;
        public readonly float OkTopShare = 3f / 4f, OkDivisor = 2f;
        // A message's OK takes no tap in its first tenth of a second, and
        // the panel's buttons none in the tenth after the OK closed it: the
        // OK lies over the panel's buttons, and the second tap of a doubled
        // tap must not undo or repeat what the first did.
        public readonly float MessageSettleSeconds = 0.1f;

        // The dimming over the game behind the panel and behind the box.
        public readonly Color Dim = new Color(0.2f, 0.2f, 0.2f, 0.4f);
        // The flash: rises at this rate a second of real time to full white
        // (1), falls at that rate to its end (2).
        public readonly float FlashRiseRate = 25f, FlashFallRate = 15f, FlashEnd = 2f;
    }

    // The share panel of the play screen: the system-information module
    // captures the next presented frame as a JPEG, a white flash and a
    // shutter sound follow, and a panel over the dimmed screen shows the
    // picture with buttons to mail it, post it to the social network, put it
    // in the photo album or close the panel. A message box with one OK
    // button tells when mail is not set up or a post is still running.
    //
    // The HUD set-up adds the component and hides it at once; the gameplay
    // controller's OpenShareScreen starts a share (BeginShare, time stopped)
    // and CloseShareScreen ends it (HideShare, time running again). While it
    // is disabled it neither draws nor reads input. One share panel per
    // process: its state is class-wide.
    public class ScreenshotShare : MonoBehaviour
    {
        public static readonly ShareLayout L = new ShareLayout();

        // The pictures, by resource name.
        public const string kMailIconPath = "Hud/ShareMail", kSocialIconPath = "Hud/ShareSocial",
                            kAlbumIconPath = "Hud/ShareAlbum", kCloseIconPath = "Hud/ShareClose",
                            kMessageButtonPath = "Hud/ShareMessageButton", kGlowMaterialPath = "Hud/ShareGlowMaterial";
        // The texts of the panel.
        public const string kMailCaption = "Mail", kSocialCaption = "Post", kAlbumCaption = "Album";
        public const string kNoMailText = "Mail is not set up on this device.";
        public const string kUploadRunningText = "Your last picture is still being posted. Try again in a moment.";
        public const string kNoLoginText = "No social network to post to: nothing was posted.";
        public const string kOkCaption = "OK";
        // The mail: subject, attachment and the fixed pieces of its body.
        public const string kMailSubject = "My Vexil tower";
        public const string kMimeType = "image/jpeg", kAttachmentName = "VexilTower.jpg";
        public const string kBodyOpening = "<html><body><p>Look at my tower in Vexil!</p>";
        public const string kOnlineBodyA = "<p>We are playing ", kOnlineBodyB = ".</p>",
                            kOnlineBodyC = "<p>Play me: my name in Vexil is <b>",
                            kOnlineBodyD = "</b>.</p>", kOnlineBodyE = "<p>Send me a challenge ",
                            kOnlineBodyF = "when you have the game.</p>";
        public const string kTowerBodyA = "<p>It stood ", kTowerBodyB = " layers high", kTowerBodyC = " before it fell.</p>";
        public const string kTailA = "<p>Get Vexil: ", kTailB = "<a href=\"", kTailC = "\">",
                            kTailD = "the game's page</a>", kTailE = "</p></body></html>";
        public const int kShareEvent = 45, kShutterSound = 33;
        // Text anchors of the GUI styles.
        public const int kUpperCenter = 1, kMiddleCenter = 4;
        public const string kGameplayObject = BlockPicker.kPlayFieldObject;

        // ---- links, found in Awake ----
        public static ApplicationController appController;
        public static AsyncPlayClient asyncClient;
        public static GameplayController gameplayController;
        public static PointerInput pointerInput;
        public static TowerBuilder towerBuilder;

        // ---- state ----
        // The share's states.
        public const int kIdle = 0, kWaitingForCapture = 1, kFlash = 2, kLoadThumbnail = 3, kPanel = 4;
        public static int shareState;
        public static float flashTime;
        public static float flashAlpha;
        // The panel's parts: the thumbnail and the four buttons.
        public const int kThumbnail = 0, kMailButton = 1, kSocialButton = 2, kAlbumButton = 3, kCloseButton = 4,
                         kPanelParts = 5;
        // The button under the held finger this frame; kNoButton none.
        public const int kNoButton = -1;
        public static int pressedButton;
        // The message box's message, if any.
        public const int kNoMessage = 0, kNoMailMessage = 1, kPostRunningMessage = 2, kNoLoginMessage = 3;
        public static int messageKind;
        // How long the message has shown, in real time.
        public static float messageShownFor;
        // How long the panel's buttons still wait after the message's OK.
        public static float buttonsSettleLeft;
        // A post waits for the social-network log-in.
        public static bool publishPending;
        // A mail is in the composer: its result is read and acknowledged.
        public static bool mailPending;
        public static float imageWidth = L.PictureWidth, imageHeight = L.PictureHeight;
        public static float thumbnailAspect = L.PictureWidth / L.PictureHeight;
        // Times the flash reached full white and the shutter played, for the
        // play log.
        public static int flashPeaks;

        static ScreenshotShare()
        {
            ResetClassState();
        }

        // The share's state as a fresh run has it: idle, no flash, no button
        // held, no message, nothing waiting. The links and resources follow
        // the objects that Awake finds and makes, and the layout is made
        // anew by Layout.
        public static void ResetClassState()
        {
            shareState = kIdle;
            flashTime = flashAlpha = 0f;
            pressedButton = kNoButton;
            messageKind = kNoMessage;
            buttonsSettleLeft = 0f;
            publishPending = mailPending = false;
            flashPeaks = 0;
        }

        // ---- resources ----
        public static Texture2D whiteTexture, thumbnailTexture;
        public static Texture2D mailIcon, socialIcon, albumIcon, closeIcon, messageButtonTexture;
        public static Material glowMaterial;
        public static GUIStyle labelStyle;

        // ---- layout ----
        public static float screenWidth = L.ScreenWidth, screenHeight = L.ScreenHeight;
        public static float panelWidth, panelHeight, panelX, panelY;
        public static float panelTopHeight, panelBottomHeight, panelMiddleHeight, buttonSize;
        // By part: the thumbnail, then the buttons.
        public static Rect[] buttonRects;
        public static float messageHeight, messageMiddleHeight, messageCapHeight, messageY;
        public static Rect okButtonRect;

        void Awake()
        {
            whiteTexture = new Texture2D(L.WhiteWidth, L.WhiteHeight, L.TextureFormat, false);
            whiteTexture.SetPixels(new Color[] { Color.white, Color.white }, 0);
            whiteTexture.Apply();
            thumbnailTexture = new Texture2D(L.ThumbnailStartSize, L.ThumbnailStartSize, L.TextureFormat, false);
            thumbnailTexture.Apply();
            mailIcon = (Texture2D)Resources.Load(kMailIconPath, typeof(Texture2D));
            socialIcon = (Texture2D)Resources.Load(kSocialIconPath, typeof(Texture2D));
            albumIcon = (Texture2D)Resources.Load(kAlbumIconPath, typeof(Texture2D));
            closeIcon = (Texture2D)Resources.Load(kCloseIconPath, typeof(Texture2D));
            messageButtonTexture = (Texture2D)Resources.Load(kMessageButtonPath, typeof(Texture2D));
            glowMaterial = (Material)Resources.Load(kGlowMaterialPath, typeof(Material));
            shareState = kIdle;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                asyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            GameObject gameplay = GameObject.Find(kGameplayObject);
            if (gameplay != null)
            {
                gameplayController = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
                pointerInput = (PointerInput)gameplay.GetComponent(typeof(PointerInput));
                towerBuilder = (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder));
            }
            if (appController != null)
                Layout(appController.layoutWidth, appController.layoutHeight);
            else
                Layout(Screen.width, Screen.height);
            messageKind = kNoMessage;
            labelStyle = new GUIStyle();
            labelStyle.normal.background = null;
            labelStyle.normal.textColor = Color.black;
            if (appController != null)
                labelStyle.font = appController.primaryFont;
            labelStyle.alignment = kMiddleCenter;
            labelStyle.wordWrap = true;
            publishPending = false;
            mailPending = false;
        }

        // The panel's geometry for a logical screen of width x height.
        public static void Layout(float width, float height)
        {
            screenWidth = width;
            screenHeight = height;
            panelWidth = L.PanelShare * width;
            panelHeight = L.PanelShare * height;
            panelX = (width - panelWidth) / 2f;
            panelY = (height - panelHeight) / 2f;
            panelTopHeight = L.PanelCapShare * panelHeight;
            panelBottomHeight = L.PanelCapShare * panelHeight;
            panelMiddleHeight = L.PanelMiddleShare * panelHeight;
            buttonSize = L.ButtonShare * panelHeight;
            buttonRects = new Rect[kPanelParts];
            float rowY = panelY + L.ButtonRowShare * panelHeight;
            for (int i = kMailButton; i <= kAlbumButton; ++i)
            {
                Vector2 column = L.ButtonColumns[i - kMailButton];
                buttonRects[i] = new Rect(panelX + panelWidth * column.x / column.y - buttonSize / 2f, rowY, buttonSize,
                                          buttonSize);
            }
            buttonRects[kCloseButton] =
                new Rect(panelX + panelWidth - L.CloseInset * buttonSize, panelY + panelHeight - L.CloseInset * buttonSize,
                         buttonSize / L.CloseDivisor, buttonSize / L.CloseDivisor);
            SizeThumbnail(L.PictureWidth, L.PictureHeight);
        }

        // Starts a share, unless a capture is still pending or a share runs.
        public void BeginShare()
        {
            if (SysInfoLibPlugin.SI_ScreenshotRequested() || shareState != kIdle)
                return;
            SysInfoLibPlugin.SI_RequestScreenshot();
            shareState = kWaitingForCapture;
            flashTime = 0f;
            AchievementTracker.Evaluate(kShareEvent, 0);
            enabled = true;
        }

        public void HideShare()
        {
            enabled = false;
        }

        // Never called by the game: takes the component apart.
        public void Dismantle()
        {
            HideShare();
            whiteTexture = null;
            thumbnailTexture = null;
            mailIcon = socialIcon = albumIcon = closeIcon = messageButtonTexture = null;
            glowMaterial = null;
            buttonRects = null;
            labelStyle = null;
            MirelEngine.Object.Destroy(this);
        }

        void Update()
        {
            float dt = appController != null ? appController.GetRealDeltaTime() : Time.deltaTime;
            bool released = pointerInput != null && pointerInput.WasReleased(0);
            bool down = pointerInput != null && pointerInput.IsHeld(0) && !released;
            Vector3 p = pointerInput != null ? pointerInput.GetPosition(0) : Vector3.zero;
            if (Step(dt, down, released, p))
            {
                if (gameplayController != null)
                    gameplayController.CloseShareScreen();
                shareState = kIdle;
                if (pointerInput != null)
                    pointerInput.Consume(0);
            }
        }

        // One frame of the share: dt the real frame time, the pointer's state
        // and position (pixels, y up). True when the close button was
        // released (the caller ends the share and consumes the pointer).
        public static bool Step(float dt, bool down, bool released, Vector3 p)
        {
            pressedButton = kNoButton;
            messageShownFor = messageKind == kNoMessage ? 0f : messageShownFor + dt;
            buttonsSettleLeft = Mathf.Max(0f, buttonsSettleLeft - dt);
            switch (shareState)
            {
            case kWaitingForCapture:
                if (!SysInfoLibPlugin.SI_ScreenshotRequested())
                    shareState = kFlash;
                return false;
            case kFlash:
                StepFlash(dt);
                return false;
            case kLoadThumbnail:
                LoadThumbnail();
                shareState = kPanel;
                return false;
            case kPanel:
                return StepPanel(down, released, p);
            }
            return false;
        }

        // The flash rises over 1/25 s of real time and falls over 1/15 s;
        // the shutter sounds once, when it reaches full white.
        public static void StepFlash(float dt)
        {
            if (flashTime < 1f)
            {
                flashTime += L.FlashRiseRate * dt;
                if (flashTime >= 1f)
                {
                    flashTime = 1f;
                    ++flashPeaks;
                    GameAudio.StopSound(kShutterSound);
                    GameAudio.PlaySound(GameAudio.kSound, kShutterSound, 1f, 1f, false);
                }
                flashAlpha = flashTime;
            }
            else
            {
                flashTime += L.FlashFallRate * dt;
                if (flashTime >= L.FlashEnd)
                    flashTime = L.FlashEnd;
                flashAlpha = 1f - (flashTime - 1f);
            }
            flashAlpha = Mathf.Clamp(flashAlpha, 0f, 1f);
            if (flashTime >= L.FlashEnd)
            {
                shareState = kLoadThumbnail;
                flashTime = 0f;
            }
        }

        // The captured picture into the thumbnail; without one (or with one
        // that does not decode) the thumbnail stays blank, sized for the
        // layout's picture.
        public static void LoadThumbnail()
        {
            float width = L.PictureWidth, height = L.PictureHeight;
            if (SysInfoLibPlugin.SI_HaveLastScreenshot())
            {
                string path = SysInfoLibPlugin.SI_GetLastScreenshotFilename();
                try
                {
                    byte[] bytes = File.ReadAllBytes(path);
                    if (thumbnailTexture != null && thumbnailTexture.LoadImage(bytes))
                    {
                        thumbnailTexture.Apply();
                        width = thumbnailTexture.width;
                        height = thumbnailTexture.height;
                    }
                    else
                    {
                        Debug.Log("ScreenshotShare: the screenshot '" + path + "' is not a picture; the thumbnail stays blank");
                    }
                }
                catch (Exception e)
                {
                    Debug.Log("ScreenshotShare: the screenshot '" + path + "' cannot be read (" + e.Message +
                              "); the thumbnail stays blank");
                }
            }
            SizeThumbnail(width, height);
        }

        public static void SizeThumbnail(float width, float height)
        {
            imageWidth = width;
            imageHeight = height;
            thumbnailAspect = imageWidth / imageHeight;
            float h = L.ThumbnailShare * panelHeight;
            float w = h * thumbnailAspect;
            buttonRects[kThumbnail] = new Rect((screenWidth - w) / 2f, panelY + panelTopHeight - L.ThumbnailRaise, w, h);
        }

        // The panel's frame: the pending post, the mail's result, the message
        // box, then the buttons. True when the close button was released.
        public static bool StepPanel(bool down, bool released, Vector3 p)
        {
            if (publishPending && SocialLibPlugin.SL_IsLoggedIntoFacebook())
            {
                SocialLibPlugin.SL_PublishImageToFacebook(SysInfoLibPlugin.SI_GetLastScreenshotFilename());
                publishPending = false;
            }
            else if (publishPending && !SocialLibPlugin.SL_IsLoggingIntoFacebook())
            {
                // The log-in ended without a session: say so, post nothing.
                publishPending = false;
                messageKind = kNoLoginMessage;
            }
            if (mailPending)
            {
                if (CLLibPlugin.ComposeMailEnded(CLLibPlugin.CL_GetTriggerComposeMailResult()))
                {
                    CLLibPlugin.CL_AcknowledgeTriggerComposeMailResult();
                    mailPending = false;
                }
            }
            if (messageKind != kNoMessage)
            {
                messageHeight = L.MessageShare * panelHeight;
                messageMiddleHeight = L.MessageMiddleShare * messageHeight;
                messageCapHeight = (messageHeight - messageMiddleHeight) / 2f;
                messageY = (Screen.height - messageHeight) / 2f;
                okButtonRect = new Rect(panelX, messageY + L.MessageTextShare * messageHeight * L.OkTopShare, panelWidth,
                                        L.MessageTextShare * messageHeight / L.OkDivisor);
                if (released && messageShownFor >= L.MessageSettleSeconds && HitTest(okButtonRect, p))
                {
                    messageKind = kNoMessage;
                    buttonsSettleLeft = L.MessageSettleSeconds;
                }
                return false;
            }
            for (int i = kThumbnail; i < kPanelParts; ++i)
            {
                if (!HitTest(buttonRects[i], p))
                    continue;
                if (i == kThumbnail)
                    return false;
                if (down)
                {
                    pressedButton = i;
                    return false;
                }
                if (!released || buttonsSettleLeft > 0f)
                    return false;
                switch (i)
                {
                case kMailButton:
                    if (CLLibPlugin.CL_IsComposeMailSupported() && CLLibPlugin.CL_CanComposeMail())
                        ComposeMail();
                    else
                        messageKind = kNoMailMessage;
                    return false;
                case kSocialButton:
                    if (SocialLibPlugin.SL_IsPublishingImageToFacebook())
                    {
                        messageKind = kPostRunningMessage;
                        return false;
                    }
                    publishPending = true;
                    if (!SocialLibPlugin.SL_IsLoggedIntoFacebook())
                        SocialLibPlugin.SL_LoginToFacebook();
                    return false;
                case kAlbumButton:
                    SysInfoLibPlugin.SI_PutLastScreenshotInAlbum();
                    return false;
                default:
                    // A post still waiting for the log-in goes with the
                    // panel: a later log-in must not post a picture the
                    // player has left.
                    publishPending = false;
                    return true;
                }
            }
            return false;
        }

        public static void ComposeMail()
        {
            CLLibPlugin.CL_TriggerComposeMail(null, null, null, kMailSubject, MailBody(), true,
                                              SysInfoLibPlugin.SI_GetLastScreenshotFilename(), kMimeType,
                                              kAttachmentName);
            mailPending = true;
        }

        // The mail's body by game mode: the online game names the game and
        // the player's public name, the tower game its height; other modes
        // send no body. Texts from the game are HTML-escaped.
        public static string MailBody()
        {
            string body;
            if (appController != null && appController.IsDuoModeB())
            {
                string label = asyncClient != null ? asyncClient.GetCurrentGameLabel() : null;
                body = kBodyOpening + kOnlineBodyA + EscapeHtml(label) + kOnlineBodyB + kOnlineBodyC +
                       EscapeHtml(ProfileManager.GetDisplayName()) + kOnlineBodyD + kOnlineBodyE + kOnlineBodyF;
            }
            else if (appController != null && appController.IsSoloModeB())
            {
                int layers = towerBuilder != null ? towerBuilder.layerCount : 0;
                body = kBodyOpening + kTowerBodyA + layers.ToString(System.Globalization.CultureInfo.InvariantCulture) +
                       kTowerBodyB + kTowerBodyC;
            }
            else
            {
                return null;
            }
            return body + kTailA + kTailB + EscapeHtml(SysInfoLibPlugin.SI_GetAppPurchaseLink()) + kTailC + kTailD +
                   kTailE;
        }

        public static string EscapeHtml(string text)
        {
            if (text == null)
                return "";
            return text.Replace("&", "&amp;").Replace("<", "&lt;").Replace(">", "&gt;").Replace("\"", "&quot;");
        }

        void OnGUI()
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            float W = Screen.width, H = Screen.height;
            if (shareState == kFlash)
            {
                Tint(new Rect(0f, 0f, W, H), whiteTexture, new Color(1f, 1f, 1f, flashAlpha));
                return;
            }
            if (shareState != kPanel)
                return;
            if (appController != null && appController.primarySkin != null)
                GUI.skin = appController.primarySkin;
            Color dim = L.Dim;
            Tint(new Rect(0f, 0f, W, H), whiteTexture, dim);
            // The panel is one board: each of the stack's pieces is a whole
            // rounded board of its own, and stacked they showed as empty bars
            // with gaps between them.
            if (appController != null)
                Draw(new Rect(panelX, panelY, panelWidth, panelHeight), appController.sharedTexture3);
            Draw(buttonRects[kThumbnail], thumbnailTexture);
            Texture2D[] icons = { null, mailIcon, socialIcon, albumIcon, closeIcon };
            string[] captions = { null, kMailCaption, kSocialCaption, kAlbumCaption, null };
            for (int i = kMailButton; i < kPanelParts; ++i)
            {
                Rect r = buttonRects[i];
                Draw(r, icons[i]);
                if (captions[i] != null)
                    DrawShadowedLabel(r.x - L.CaptionOverhang * r.width, r.y + L.CaptionDrop * r.height,
                                      L.CaptionWidthShare * r.width, r.height, captions[i], labelStyle, kUpperCenter, true);
            }
            if (pressedButton != kNoButton && appController != null && appController.sharedTexture7 != null)
            {
                Rect r = buttonRects[pressedButton];
                Graphics.DrawTexture(new Rect(r.x - L.GlowOverhang * r.width, r.y - L.GlowOverhang * r.height,
                                              L.GlowShare * r.width, L.GlowShare * r.height),
                                     appController.sharedTexture7, glowMaterial);
            }
            if (messageKind == kNoMessage)
                return;
            Tint(new Rect(0f, 0f, W, H), whiteTexture, dim);
            if (appController != null)
                Draw(new Rect(panelX, messageY, panelWidth, messageHeight), appController.sharedTexture3);
            string message = messageKind == kNoMailMessage       ? kNoMailText
                             : messageKind == kPostRunningMessage ? kUploadRunningText
                                                                  : kNoLoginText;
            DrawShadowedLabel(panelX, messageY, panelWidth, L.MessageTextShare * messageHeight, message, labelStyle,
                              kMiddleCenter, true);
            Draw(okButtonRect, messageButtonTexture);
            DrawShadowedLabel(okButtonRect.x, okButtonRect.y, okButtonRect.width, okButtonRect.height, kOkCaption,
                              labelStyle, kMiddleCenter, true);
        }

        private static void Draw(Rect r, Texture2D texture)
        {
            if (texture != null)
                Graphics.DrawTexture(r, texture);
        }

        private static void Tint(Rect r, Texture2D texture, Color color)
        {
            if (texture != null)
                Graphics.DrawTexture(r, texture, new Rect(0f, 0f, 1f, 1f), 0, 0, 0, 0, color);
        }

        // A label with a shadow: black one pixel down and right, then white.
        public static void DrawShadowedLabel(float x, float y, float width, float height, string text, GUIStyle style,
                                             int alignment, bool wordWrap)
        {
            if (style == null)
                return;
            int oldAlignment = style.alignment;
            bool oldWrap = style.wordWrap;
            Color oldColour = style.normal.textColor;
            style.alignment = alignment;
            style.wordWrap = wordWrap;
            style.normal.textColor = Color.black;
            GUI.Label(new Rect(x + 1f, y + 1f, width, height), text, style);
            style.normal.textColor = Color.white;
            GUI.Label(new Rect(x, y, width, height), text, style);
            style.wordWrap = oldWrap;
            style.alignment = oldAlignment;
            style.normal.textColor = oldColour;
        }

        // Whether a pointer point (pixels, y up) lies in a GUI rectangle (y
        // down); every edge belongs to the rectangle.
        public static bool HitTest(Rect r, Vector3 p)
        {
            float h = Screen.height;
            return p.x >= r.x && h - p.y >= r.y && r.x + r.width >= p.x && r.y + r.height >= h - p.y;
        }

        public static void Main()
        {
        }
    }
}
