using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The front end's home screen (screen 2): a title that slides in from
    // above, eight animated buttons (one never shown) and two number badges.
    // A tap on a play, leaderboard or settings button lets every button pop
    // out and then leaves through the front-end controller; the online button
    // signs in first and leaves once the sign-in has an answer. On a fresh
    // profile the welcome notice shows once, after every button has popped in.
    // Where the main menu's title and badges lie on the 640 x 960 design
    // grid, and how its parts move.
    public sealed class MainMenuLayout
    {
        // The title drops from above the screen to its place, TitleSpeed
        // times the way a second (a sixth of a second in all), starting a
        // tenth of the way in.
        public readonly float TitleX = 151f, TitleStartY = -300f, TitleFromY = -250f, TitleY = 26f;
        public readonly float TitleSpeed = 6f, TitleHeadStart = 0.1f;
        // The count badges: the cross-promotion's and the notifications',
        // their centres and heights.
        public readonly int CrossPromoBadgeX = 505, CrossPromoBadgeY = 780;
        public readonly float CrossPromoBadgeHeight = 46f;
        public readonly int NotificationBadgeX = 370, NotificationBadgeY = 286;
        public readonly float NotificationBadgeHeight = 43f;
        public readonly int BadgeStyle = 2;
        // The leaderboard button's pulse while a notice is due.
        public readonly float PulseAmount = 0.1f, PulsePeriod = 0.45f;
        // Buttons pop in at this speed from this scale.
        public readonly float PopInSpeed = 12f;
        public readonly Vector2 PopInScale = new Vector2(0.01f, 0.01f);
    }

    public partial class MainMenuScreen : ScreenBase
    {
        public static readonly MainMenuLayout Layout = new MainMenuLayout();

        // Texture resources, in the order they are loaded.
        public static readonly string[] kTextureNames = {
            "FrontEnd/MenuTitle",       "FrontEnd/MenuGameA",       "FrontEnd/MenuGameB", "FrontEnd/MenuOnline",
            "FrontEnd/MenuTwoPlayer",   "FrontEnd/MenuSpare",       "FrontEnd/MenuLeaderboard",
            "FrontEnd/MenuCrossPromo",  "FrontEnd/BadgeCap",        "FrontEnd/BadgeMiddle",
            "FrontEnd/MenuHidden",
        };
        public const string kBadgeText = "0";
        public const string kFirstVisitEvent = "WELCOME1";

        // Message ids of the front end's table that this screen shows.
        public const int kBusyMessage = 1, kNameProblemMessage = 7, kServerProblemMessage = 8,
                         kGameCentreBusyMessage = 27, kAccountProblemMessage = 26, kFirstVisitMessage = 37,
                         kOnlineQuestionMessage = 38;
        // What the leave ends in (NextAction) and where the online button
        // leads (OnlineDestination).
        public const int kActionOnline = 0, kActionGameA = 1, kActionGameB = 2, kActionTwoPlayer = 3,
                         kActionLeaderboards = 4, kActionSettings = 5;
        public const int kDestinationNone = 13, kDestinationAccount = 4, kDestinationGames = 3;
        // The busy notice stays at least 3 seconds of its 30.
        public const float kBusyNoticeShownBy = 27f;

        // Button table: image x, y (w, h: -1 texture-sized), hit x, y, w, h
        // (-1: texture-sized), angle, delay.
        private static readonly float[,] kButtonTable = {
            { 164, 296, -1, -1, 129, 301, 267, 92, -4f, 0.1f },
            { 308, 410, -1, -1, 251, 396, 317, 92, 0f, 0.2f },
            { 134, 512, -1, -1, 83, 495, 310, 92, 0f, 0.3f },
            { 316, 598, -1, -1, 313, 616, 288, 112, -1.75501f, 0.4f },
            { 140, 726, -1, -1, 135, 726, -1, -1, 4.490747f, 0.479f },
            { 260, 844, 100, 104, 260, 844, 100, 104, 4.490747f, 0.423f },
            { 464, 798, -1, -1, 464, 798, -1, -1, 0f, 0.479f },
            { 5, 880, -1, -1, -100, 865, 317, 92, 1f, 0.7f },
        };
        // The order in which taps are tested and buttons drawn.
        public static readonly int[] kTapOrder = { 1, 2, 3, 0, 5, 4, 6, 7 };
        public static readonly int[] kArrivalOrder = { 0, 2, 1, 3, 4, 5, 6, 7 };

        public AsyncPlayClient OnlineClient;
        public ApplicationController App;
        public MenuBackground Background;
        public GuiButton[] Buttons;
        public GuiIconRow CrossPromoBadge;
        public GuiIconRow NotificationBadge;
        public Texture2D TitleTexture, GameATexture, GameBTexture, OnlineTexture, TwoPlayerTexture, SpareTexture,
            LeaderboardTexture, CrossPromoTexture, BadgeCapTexture, BadgeMiddleTexture, HiddenButtonTexture;
        public Rect TitleFrom, TitleTo, TitleNow;
        public float TitleProgress;
        public float TitleSpeed = 6f;
        public int NextAction;
        public bool Leaving;
        public bool AwaitingSignIn;
        public int OnlineDestination = kDestinationNone;
        public float SuggestTimer;

        public static int SuggestInterval;

        static MainMenuScreen()
        {
            ResetClassState();
        }

        // The online suggestion every fifth visit, the game centre's own
        // answers.
        public static void ResetClassState()
        {
            SuggestInterval = 5;
            gameCentreSupported = GCLibPlugin.GCLib_CheckSupported;
            gameCentreSignInResult = GCLibPlugin.GCLib_GetAuthenticationResult;
        }

        // ---- start ----

        protected override void OpenScreen()
        {
            FrontEnd = FrontEndController.ForScreen(this, "The main menu", out App, out OnlineClient);
            Background = (MenuBackground)GetComponent(typeof(MenuBackground));
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The main menu"))
                return;
            LoadTextures();
            OnlineDestination = kDestinationNone;
            BuildGui();
            CopyUnderPopup();
            if (App != null)
                App.EndSession();
            HandleOpenURL();
        }

        public void LoadTextures()
        {
            Texture2D[] t = new Texture2D[kTextureNames.Length];
            for (int i = 0; i < t.Length; ++i)
                t[i] = FrontEndController.LoadTexture(kTextureNames[i]);
            TitleTexture = t[0];
            GameATexture = t[1];
            GameBTexture = t[2];
            OnlineTexture = t[3];
            TwoPlayerTexture = t[4];
            SpareTexture = t[5];
            LeaderboardTexture = t[6];
            CrossPromoTexture = t[7];
            BadgeCapTexture = t[8];
            BadgeMiddleTexture = t[9];
            HiddenButtonTexture = t[10];
        }

        private Texture ButtonTexture(int index)
        {
            switch (index)
            {
            case 0: return OnlineTexture;
            case 1: return GameATexture;
            case 2: return GameBTexture;
            case 3: return TwoPlayerTexture;
            case 4: return LeaderboardTexture;
            case 5: return SpareTexture;
            case 6: return CrossPromoTexture;
            case 7: return HiddenButtonTexture;
            default: return null;
            }
        }

        private static int Width(Texture t)
        {
            return t != null ? t.width : 0;
        }

        private static int Height(Texture t)
        {
            return t != null ? t.height : 0;
        }

        public void BuildGui()
        {
            Root = new GuiRoot();
            Buttons = new GuiButton[8];
            MainMenuLayout l = Layout;
            TitleProgress = l.TitleHeadStart;
            TitleSpeed = l.TitleSpeed;
            Vector2 s = ApplicationController.layoutScale;
            float w = Width(TitleTexture) * s.x, h = Height(TitleTexture) * s.y;
            TitleFrom = new Rect(l.TitleX * s.x, l.TitleFromY * s.y, w, h);
            TitleTo = new Rect(l.TitleX * s.x, l.TitleY * s.y, w, h);
            TitleNow = new Rect(l.TitleX * s.x, l.TitleStartY * s.y, w, h);
            TitleNow = GuiMetrics.OffsetRect(TitleNow.x, TitleNow.y, TitleNow.width, TitleNow.height);
            TitleTo = GuiMetrics.OffsetRect(TitleTo.x, TitleTo.y, TitleTo.width, TitleTo.height);
            foreach (int i in new int[] { 0, 1, 2, 3, 4, 5, 7, 6 })
                Buttons[i] = BuildButton(i);
            Buttons[7].Visible = false;
            Buttons[4].Pulsing = LeaderboardNoticeDue() && !ProfileManager.GetFlag5();
            if (Buttons[4].Pulsing)
            {
                Buttons[4].PulseAmount = l.PulseAmount;
                Buttons[4].PulsePeriod = l.PulsePeriod;
            }
            CrossPromoBadge = BuildBadge(l.CrossPromoBadgeX, l.CrossPromoBadgeY, l.CrossPromoBadgeHeight);
            NotificationBadge = BuildBadge(l.NotificationBadgeX, l.NotificationBadgeY, l.NotificationBadgeHeight);
            Pointer = FrontEnd.GetPointerState();
            Leaving = false;
            AwaitingSignIn = false;
            SuggestTimer = SuggestInterval;
        }

        private GuiButton BuildButton(int i)
        {
            Texture texture = ButtonTexture(i);
            int w = (int)kButtonTable[i, 2], h = (int)kButtonTable[i, 3];
            int hw = (int)kButtonTable[i, 6], hh = (int)kButtonTable[i, 7];
            Rect image = GuiMetrics.ScaledRect((int)kButtonTable[i, 0], (int)kButtonTable[i, 1], w < 0 ? Width(texture) : w,
                                               h < 0 ? Height(texture) : h);
            Rect hit = GuiMetrics.ScaledRect((int)kButtonTable[i, 4], (int)kButtonTable[i, 5],
                                             hw < 0 ? Width(texture) : hw, hh < 0 ? Height(texture) : hh);
            return new GuiButton(image.x, image.y, image.width, image.height, hit.x, hit.y, hit.width, hit.height,
                                 kButtonTable[i, 8], "", 0, texture, Layout.PopInSpeed, kButtonTable[i, 9],
                                 Layout.PopInScale);
        }

        private GuiIconRow BuildBadge(int x, int y, float height)
        {
            Rect centre = GuiMetrics.ScaledRect(x, y, 1, 1);
            Vector2 offset = ApplicationController.layoutOffset;
            return new GuiIconRow(kBadgeText, Layout.BadgeStyle, centre.x + offset.x, centre.y + offset.y,
                                  height * ApplicationController.layoutScale.y, BadgeCapTexture, BadgeMiddleTexture);
        }

        // Either notice is due: its flag set and its time running.
        public static bool LeaderboardNoticeDue()
        {
            return (ProfileManager.GetNewScoreNotice() && ProfileManager.GetNewScoreTimer() > 0f) ||
                   (ProfileManager.GetNewAchievementNotice() && ProfileManager.GetNewAchievementTimer() > 0f);
        }

        // ---- frame ----

        protected override bool IsBuilt()
        {
            return FrontEnd != null && Buttons != null;
        }

        protected override void StepScreen()
        {
            Pointer = FrontEnd.GetPointerState();
            Root.OnPointer(Pointer);
            ProfileManager.UpdateNoticeTimers();
            UpdateGameCentreNotice();
            if (FrontEnd.IsPopupShown())
                AnswerOnlineQuestion();
            if (!Leaving)
            {
                if (!FrontEnd.IsPopupShown())
                    StartCoroutine_Auto(MainMenuSequence());
                PollOnlineSignIn();
                if (FrontEnd.IsPopupShown() && Pointer.wentUp &&
                    FrontEnd.GetPopupButtons() == FrontEndController.kPopupOk && FrontEnd.PopupOkClicked(Pointer))
                    FrontEnd.HidePopup();
            }
            if (!Leaving)
            {
                bool idle = UpdateArrival();
                UpdateNotices(idle);
                UpdateNotifications();
            }
            else
            {
                Root.OnClose();
                UpdateLeaving();
            }
        }

        public bool UpdateArrival()
        {
            TitleProgress += TitleSpeed * GuiElementOutput.Current.FrameTime();
            if (TitleProgress >= 1f)
            {
                TitleProgress = 1f;
                TitleNow = TitleTo;
            }
            else
                TitleNow.y = TitleFrom.y + (TitleTo.y - TitleFrom.y) * TitleProgress;
            // The pulse ends with the last due notice: the test that starts
            // it is the test that keeps it.
            if (!LeaderboardNoticeDue())
                Buttons[4].Pulsing = false;
            foreach (int i in kArrivalOrder)
            {
                Buttons[i].HandleInput(Pointer, false);
                Buttons[i].ApplyShowStep();
            }
            for (int i = 0; i < Buttons.Length; ++i)
                if (!Buttons[i].IsIdle())
                    return false;
            return true;
        }

        private void UpdateNotices(bool idle)
        {
            if (!ProfileManager.GetFlag4())
            {
                if (idle && !FrontEnd.IsPopupShown())
                {
                    // Its OK only closes it.
                    ShowPopup(kFirstVisitMessage, "", FrontEndController.kPopupOk, 0, answer => {});
                    ProfileManager.SetFlag4(true);
                    AchievementTracker.LogEvent(kFirstVisitEvent, "", 0);
                }
            }
            else
                UpdateOnlineSuggestion();
        }

        public IEnumerator MainMenuSequence()
        {
            HandleTaps();
            yield break;
        }

        // Press feedback while the finger is down; on release the first
        // button in tap order that was clicked acts.
        public void HandleTaps()
        {
            if (Pointer.wentDown || Pointer.isDown)
            {
                foreach (int i in kTapOrder)
                    Buttons[i].HandlePointer(Pointer.position, false);
                return;
            }
            if (!Pointer.wentUp)
                return;
            Pointer.wentUp = false;
            foreach (int i in kTapOrder)
            {
                if (!Buttons[i].HandlePointer(Pointer.position, true))
                    continue;
                switch (i)
                {
                case 1: Leave(kActionGameA); break;
                case 2: Leave(kActionGameB); break;
                case 3: Leave(kActionTwoPlayer); break;
                case 0:
                    NextAction = kActionOnline;
                    StartOnlineSignIn(true);
                    break;
                case 5:
                    Leave(kActionSettings);
                    AchievementTracker.Evaluate(48, 0);
                    break;
                case 4: Leave(kActionLeaderboards); break;
                case 6:
                    AchievementTracker.Evaluate(53, 0);
                    SocialLibPlugin.SL_AcknowledgeCrossSell();
                    SocialLibPlugin.SL_LaunchCrossSell();
                    break;
                }
                return;
            }
        }

        private void Leave(int action)
        {
            Leaving = true;
            NextAction = action;
        }

        public void UpdateLeaving()
        {
            TitleProgress -= TitleSpeed * GuiElementOutput.Current.FrameTime();
            if (TitleProgress < 1f)
                TitleNow.y = TitleFrom.y + (TitleTo.y - TitleFrom.y) * TitleProgress;
            int atRest = 0;
            for (int i = 0; i < Buttons.Length; ++i)
            {
                Buttons[i].SetHiding(true);
                Buttons[i].HandleInput(Pointer, false);
                Buttons[i].ApplyHideStep();
                if (Buttons[i].AnimState == 0)
                    ++atRest;
            }
            if (atRest != Buttons.Length)
                return;
            switch (NextAction)
            {
            case kActionGameA:
                App.SetResultCountA(0);
                App.SetResultValueA(0f);
                CloseScreen();
                FrontEnd.StartSoloSessionB();
                AchievementTracker.Evaluate(55, 0);
                break;
            case kActionGameB:
                App.SetResultCountA(0);
                App.SetResultValueA(0f);
                CloseScreen();
                FrontEnd.StartSoloSessionA();
                AchievementTracker.Evaluate(56, 0);
                break;
            case kActionTwoPlayer:
                CloseScreen();
                FrontEnd.StartDuoSessionA();
                break;
            case kActionOnline:
                if (OnlineDestination == kDestinationAccount)
                {
                    CloseScreen();
                    OnlineDestination = kDestinationNone;
                    FrontEnd.OpenScreen(FrontEndController.kOnlineAccountScreen);
                }
                else if (OnlineClient != null && OnlineClient.IsSignedIn())
                {
                    CloseScreen();
                    OnlineDestination = kDestinationNone;
                    FrontEnd.StartDuoSessionB();
                }
                else
                {
                    // Nothing to leave for: the menu comes back rather than
                    // leaving an empty screen.
                    CloseScreen();
                    FrontEnd.ShowScreen(FrontEndController.kMainMenuScreen);
                }
                break;
            case kActionSettings:
                CloseScreen();
                FrontEnd.OpenScreen(FrontEndController.kSettingsScreen);
                break;
            case kActionLeaderboards:
                CloseScreen();
                FrontEnd.OpenScreen(FrontEndController.kLeaderboardScreen);
                break;
            default:
                CloseScreen();
                FrontEnd.ShowScreen(FrontEndController.kMainMenuScreen);
                break;
            }
        }

        // ---- online sign-in ----

        public void StartOnlineSignIn(bool adoptGameCentreName)
        {
            AwaitingSignIn = true;
            ProfileManager.SetFlag5(true);
            string hardwareId = SysInfoLibPlugin.SI_GetHardwareID();
            FrontEnd.ShowPopup(kBusyMessage, "", FrontEndController.kPopupNotice, 0);
            AdoptGameCentreName(adoptGameCentreName);
            if (OnlineClient == null)
                return;
            OnlineClient.StartCoroutine_Auto(OnlineClient.AsyncRequest03(ProfileManager.accountName,
                                                                          ProfileManager.accountPassword, hardwareId));
        }

        public void PollOnlineSignIn()
        {
            if (!AwaitingSignIn)
                return;
            if (FrontEnd.GetPopupTimer() > kBusyNoticeShownBy && FrontEnd.IsPopupShown())
                return;
            if (OnlineClient == null)
            {
                AwaitingSignIn = false;
                FrontEnd.ShowPopup(kServerProblemMessage, "", FrontEndController.kPopupOk, 0);
                return;
            }
            if (OnlineClient.IsSignedIn())
            {
                if (OnlineClient.IsPolling())
                    return;
                AwaitingSignIn = false;
                FrontEnd.HidePopup();
                Leaving = true;
                OnlineDestination = kDestinationGames;
                OnlineClient.PollNow();
                return;
            }
            switch (OnlineClient.GetErrorCode())
            {
            case 5:
                OnlineClient.ClearErrorCode();
                AwaitingSignIn = false;
                FrontEnd.ShowPopup(kServerProblemMessage, "", FrontEndController.kPopupOk, 0);
                break;
            case 2:
                AwaitingSignIn = false;
                OnlineClient.ClearErrorCode();
                // A name taken from the game centre that the server refuses
                // is for the player to change on the account screen.
                if (AsyncPlayClient.HasAccountTag(ProfileManager.accountName))
                {
                    FrontEnd.HidePopup();
                    Leaving = true;
                    OnlineDestination = kDestinationAccount;
                }
                else
                    FrontEnd.ShowPopup(kNameProblemMessage, "", FrontEndController.kPopupOk, 0);
                break;
            case 4:
                AwaitingSignIn = false;
                OnlineClient.ClearErrorCode();
                FrontEnd.HidePopup();
                Leaving = true;
                OnlineDestination = kDestinationAccount;
                break;
            case 12:
                OnlineClient.ClearErrorCode();
                AwaitingSignIn = false;
                FrontEnd.ShowPopup(kAccountProblemMessage, "", FrontEndController.kPopupOk, 0);
                break;
            }
        }

        // ---- drawing ----

        protected override void DrawPass(bool repaint)
        {
            DrawScreen(repaint);
        }

        // The title is a picture drawn at once: in the repaint pass only
        // (the layout pass would fill its pixels a second time).
        public void DrawScreen(bool repaint = true)
        {
            if (repaint && TitleTexture != null)
                GuiElementOutput.Current.DrawWholeTexture(TitleNow, TitleTexture);
            Root.OnAttach(ApplicationController.referenceWidth, App != null ? App.GetCurrentScreen() : 0);
            foreach (int i in kTapOrder)
                Buttons[i].Draw();
            if (Buttons[6].AnimState == GuiButton.kRestState)
            {
                int crossSell = SocialLibPlugin.SL_GetNewCrossSellCount();
                if (crossSell > 0)
                {
                    CrossPromoBadge.SetText(crossSell.ToString());
                    CrossPromoBadge.Draw();
                }
                int badge = PNSPlugin.PN_GetBadgeNumber();
                if (badge != 0)
                {
                    NotificationBadge.SetText(badge.ToString());
                    NotificationBadge.Draw();
                }
            }
            if (FrontEnd.IsPopupShown())
                FrontEnd.DrawPopup();
        }

        // Under a popup the menu stands still once its title and buttons
        // have arrived and none is pressed or pulsing: then what it draws
        // follows from the title's place, each button's picture, place,
        // scale, turn and tint, and the badges' numbers.
        protected override int UnderPopupKey(int[] into)
        {
            if (Leaving || TitleProgress < 1f || Buttons == null || 4 + 10 * Buttons.Length + 2 > into.Length)
                return -1;
            int n = 0;
            into[n++] = KeyOf(TitleNow.x);
            into[n++] = KeyOf(TitleNow.y);
            into[n++] = KeyOf(TitleNow.width);
            into[n++] = KeyOf(TitleNow.height);
            foreach (GuiButton b in Buttons)
                if (!AddButtonKey(b, into, ref n))
                    return -1;
            into[n++] = SocialLibPlugin.SL_GetNewCrossSellCount();
            into[n++] = PNSPlugin.PN_GetBadgeNumber();
            return n;
        }

        public void CloseScreen()
        {
            TitleTexture = GameATexture = GameBTexture = OnlineTexture = TwoPlayerTexture = SpareTexture = null;
            LeaderboardTexture = CrossPromoTexture = BadgeCapTexture = BadgeMiddleTexture = HiddenButtonTexture = null;
            LeaveScreen();
            if (Background != null)
                Background.SetMaterialVariant(1);
        }
    }
}
