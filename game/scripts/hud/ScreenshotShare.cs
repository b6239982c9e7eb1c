using System;
using System.IO;
using MirelEngine;

namespace Vexil
{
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
        // 0 idle, 1 waiting for the capture, 2 flash, 3 load the thumbnail,
        // 4 share panel.
        public static int shareState;
        public static float flashTime;
        public static float flashAlpha;
        // Button 1 to 4 under the held finger this frame; -1 none.
        public static int pressedButton;
        // 0 none, 1 mail is not available, 2 a post is already running, 3
        // the post's log-in failed.
        public static int messageKind;
        // A post waits for the social-network log-in.
        public static bool publishPending;
        // A mail is in the composer: its result is read and acknowledged.
        public static bool mailPending;
        public static float imageWidth = 480f, imageHeight = 960f;
        public static float thumbnailAspect = 0.5f;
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
            shareState = 0;
            flashTime = flashAlpha = 0f;
            pressedButton = -1;
            messageKind = 0;
            publishPending = mailPending = false;
            flashPeaks = 0;
        }

        // ---- resources ----
        public static Texture2D whiteTexture, thumbnailTexture;
        public static Texture2D mailIcon, socialIcon, albumIcon, closeIcon, messageButtonTexture;
        public static Material glowMaterial;
        public static GUIStyle labelStyle;

        // ---- layout ----
        public static float screenWidth = 320f, screenHeight = 480f;
        public static float panelWidth, panelHeight, panelX, panelY;
        public static float panelTopHeight, panelBottomHeight, panelMiddleHeight, buttonSize;
        // 0 thumbnail, 1 mail, 2 social network, 3 album, 4 close.
        public static Rect[] buttonRects;
        public static float messageHeight, messageMiddleHeight, messageCapHeight, messageY;
        public static Rect okButtonRect;

        void Awake()
        {
            whiteTexture = new Texture2D(2, 1, 3, false);
            whiteTexture.SetPixels(new Color[] { Color.white, Color.white }, 0);
            whiteTexture.Apply();
            thumbnailTexture = new Texture2D(2, 2, 3, false);
            thumbnailTexture.Apply();
            mailIcon = (Texture2D)Resources.Load(kMailIconPath, typeof(Texture2D));
            socialIcon = (Texture2D)Resources.Load(kSocialIconPath, typeof(Texture2D));
            albumIcon = (Texture2D)Resources.Load(kAlbumIconPath, typeof(Texture2D));
            closeIcon = (Texture2D)Resources.Load(kCloseIconPath, typeof(Texture2D));
            messageButtonTexture = (Texture2D)Resources.Load(kMessageButtonPath, typeof(Texture2D));
            glowMaterial = (Material)Resources.Load(kGlowMaterialPath, typeof(Material));
            shareState = 0;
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
            messageKind = 0;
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
            panelWidth = 0.9f * width;
            panelHeight = 0.9f * height;
            panelX = (width - panelWidth) / 2f;
            panelY = (height - panelHeight) / 2f;
            panelTopHeight = 0.15f * panelHeight;
            panelBottomHeight = 0.15f * panelHeight;
            panelMiddleHeight = 0.7f * panelHeight;
            buttonSize = 0.15f * panelHeight;
            buttonRects = new Rect[5];
            float rowY = panelY + 0.55f * panelHeight;
            buttonRects[1] = new Rect(panelX + panelWidth / 5f - buttonSize / 2f, rowY, buttonSize, buttonSize);
            buttonRects[2] = new Rect(panelX + panelWidth / 2f - buttonSize / 2f, rowY, buttonSize, buttonSize);
            buttonRects[3] = new Rect(panelX + panelWidth * 4f / 5f - buttonSize / 2f, rowY, buttonSize, buttonSize);
            buttonRects[4] = new Rect(panelX + panelWidth - 0.9f * buttonSize, panelY + panelHeight - 0.9f * buttonSize,
                                      buttonSize / 2f, buttonSize / 2f);
            SizeThumbnail(480f, 960f);
        }

        // Starts a share, unless a capture is still pending or a share runs.
        public void BeginShare()
        {
            if (SysInfoLibPlugin.SI_ScreenshotRequested() || shareState != 0)
                return;
            SysInfoLibPlugin.SI_RequestScreenshot();
            shareState = 1;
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
                shareState = 0;
                if (pointerInput != null)
                    pointerInput.Consume(0);
            }
        }

        // One frame of the share: dt the real frame time, the pointer's state
        // and position (pixels, y up). True when the close button was
        // released (the caller ends the share and consumes the pointer).
        public static bool Step(float dt, bool down, bool released, Vector3 p)
        {
            pressedButton = -1;
            switch (shareState)
            {
            case 1:
                if (!SysInfoLibPlugin.SI_ScreenshotRequested())
                    shareState = 2;
                return false;
            case 2:
                StepFlash(dt);
                return false;
            case 3:
                LoadThumbnail();
                shareState = 4;
                return false;
            case 4:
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
                flashTime += 25f * dt;
                if (flashTime >= 1f)
                {
                    flashTime = 1f;
                    ++flashPeaks;
                    GameAudio.StopSound(kShutterSound);
                    GameAudio.PlaySound(1, kShutterSound, 1f, 1f, false);
                }
                flashAlpha = flashTime;
            }
            else
            {
                flashTime += 15f * dt;
                if (flashTime >= 2f)
                    flashTime = 2f;
                flashAlpha = 1f - (flashTime - 1f);
            }
            flashAlpha = Mathf.Clamp(flashAlpha, 0f, 1f);
            if (flashTime >= 2f)
            {
                shareState = 3;
                flashTime = 0f;
            }
        }

        // The captured picture into the thumbnail; without one (or with one
        // that does not decode) the thumbnail stays blank, sized for 480 x 960.
        public static void LoadThumbnail()
        {
            float width = 480f, height = 960f;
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
            float h = 0.4f * panelHeight;
            float w = h * thumbnailAspect;
            buttonRects[0] = new Rect((screenWidth - w) / 2f, panelY + panelTopHeight - 20f, w, h);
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
                messageKind = 3;
            }
            if (mailPending)
            {
                int result = CLLibPlugin.CL_GetTriggerComposeMailResult();
                if (result == 0 || (result >= 2 && result <= 5))
                {
                    CLLibPlugin.CL_AcknowledgeTriggerComposeMailResult();
                    mailPending = false;
                }
            }
            if (messageKind != 0)
            {
                messageHeight = 0.4f * panelHeight;
                messageMiddleHeight = 0.5f * messageHeight;
                messageCapHeight = (messageHeight - messageMiddleHeight) / 2f;
                messageY = (Screen.height - messageHeight) / 2f;
                okButtonRect = new Rect(panelX, messageY + 0.66f * messageHeight * 3f / 4f, panelWidth,
                                        0.66f * messageHeight / 2f);
                if (released && HitTest(okButtonRect, p))
                    messageKind = 0;
                return false;
            }
            for (int i = 0; i <= 4; ++i)
            {
                if (!HitTest(buttonRects[i], p))
                    continue;
                if (i == 0)
                    return false;
                if (down)
                {
                    pressedButton = i;
                    return false;
                }
                if (!released)
                    return false;
                switch (i)
                {
                case 1:
                    if (CLLibPlugin.CL_IsComposeMailSupported() && CLLibPlugin.CL_CanComposeMail())
                        ComposeMail();
                    else
                        messageKind = 1;
                    return false;
                case 2:
                    if (SocialLibPlugin.SL_IsPublishingImageToFacebook())
                    {
                        messageKind = 2;
                        return false;
                    }
                    publishPending = true;
                    if (!SocialLibPlugin.SL_IsLoggedIntoFacebook())
                        SocialLibPlugin.SL_LoginToFacebook();
                    return false;
                case 3:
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
            if (shareState == 2)
            {
                Tint(new Rect(0f, 0f, W, H), whiteTexture, new Color(1f, 1f, 1f, flashAlpha));
                return;
            }
            if (shareState != 4)
                return;
            if (appController != null && appController.primarySkin != null)
                GUI.skin = appController.primarySkin;
            Color dim = new Color(0.2f, 0.2f, 0.2f, 0.4f);
            Tint(new Rect(0f, 0f, W, H), whiteTexture, dim);
            // The panel is one board: each of the stack's pieces is a whole
            // rounded board of its own, and stacked they showed as empty bars
            // with gaps between them.
            if (appController != null)
                Draw(new Rect(panelX, panelY, panelWidth, panelHeight), appController.sharedTexture3);
            Draw(buttonRects[0], thumbnailTexture);
            Texture2D[] icons = { null, mailIcon, socialIcon, albumIcon, closeIcon };
            string[] captions = { null, kMailCaption, kSocialCaption, kAlbumCaption, null };
            for (int i = 1; i <= 4; ++i)
            {
                Rect r = buttonRects[i];
                Draw(r, icons[i]);
                if (captions[i] != null)
                    DrawShadowedLabel(r.x - 0.2f * r.width, r.y + 1.1f * r.height, 1.4f * r.width, r.height, captions[i],
                                      labelStyle, kUpperCenter, true);
            }
            if (pressedButton != -1 && appController != null && appController.sharedTexture7 != null)
            {
                Rect r = buttonRects[pressedButton];
                Graphics.DrawTexture(new Rect(r.x - 0.25f * r.width, r.y - 0.25f * r.height, 1.5f * r.width,
                                              1.5f * r.height),
                                     appController.sharedTexture7, glowMaterial);
            }
            if (messageKind == 0)
                return;
            Tint(new Rect(0f, 0f, W, H), whiteTexture, dim);
            if (appController != null)
                Draw(new Rect(panelX, messageY, panelWidth, messageHeight), appController.sharedTexture3);
            DrawShadowedLabel(panelX, messageY, panelWidth, 0.66f * messageHeight,
                              messageKind == 1 ? kNoMailText : messageKind == 2 ? kUploadRunningText : kNoLoginText, labelStyle,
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
