using MirelEngine;

namespace Vexil
{
    // The game setup screen's frame: touch feedback, the variant selector,
    // the name fields' keyboard, the back key, the buttons' clicks, the leave
    // animation and the exits (back, play, leaderboards).
    public partial class GameSetupScreen
    {
        public const int kExitBack = 0, kExitPlay = 1, kExitLeaderboards = 2;
        public const int kEscapeKey = 27;

        // The field the on-screen keyboard types into: -1 none, 0 to 3 a
        // player's name, kRecordField the record's name.
        public const int kRecordField = 4;
        public int FocusedField = -1;

        // The buttons this page has, by index.
        private int[] PresentButtons()
        {
            return IsTwoPlayerGame() ? new int[] { kBackButton, kPlayButton, kAddButton, kRemoveButton }
                                     : new int[] { kBackButton, kPlayButton, kBoardButton, kBoardIconButton };
        }

        private bool PlayAvailable()
        {
            return VariantStrip.IsPageAvailable(VariantStrip.GetPage());
        }

        protected override bool IsBuilt()
        {
            return Buttons != null;
        }

        protected override void StepScreen()
        {
            Root.OnPointer(Pointer);
            if (!Closing)
                Pointer = FrontEnd.GetPointerState();
            bool message = FrontEnd.IsPopupShown();
            UpdateKeyboard();
            if (!message && (Pointer.wentDown || Pointer.isDown))
            {
                Buttons[kBackButton].HandlePointer(Pointer.position, false);
                if (PlayAvailable())
                    Buttons[kPlayButton].HandlePointer(Pointer.position, false);
                if (!IsTwoPlayerGame())
                {
                    Buttons[kBoardButton].HandlePointer(Pointer.position, false);
                    Buttons[kBoardIconButton].HandlePointer(Pointer.position, false);
                }
                else
                {
                    CommitNameFields();
                    Buttons[kAddButton].HandlePointer(Pointer.position, false);
                    Buttons[kRemoveButton].HandlePointer(Pointer.position, false);
                }
            }
            ProfileManager.UpdateNoticeTimers();
            // The leaderboard buttons pulse while a notice is due: the test
            // that starts the pulse is the test that keeps it.
            if (!IsTwoPlayerGame() && !MainMenuScreen.LeaderboardNoticeDue())
            {
                Buttons[kBoardButton].Pulsing = false;
                Buttons[kBoardIconButton].Pulsing = false;
            }
            if (!message)
                VariantStrip.HandleInput(Pointer, false);
            if (Input.GetKeyUp((KeyCode)kEscapeKey))
            {
                if (!message)
                {
                    CloseAction = kExitBack;
                    Closing = true;
                    GuiElementOutput.Current.StopSound(1);
                    GuiElementOutput.Current.PlaySound(GameAudio.kSound, 1, 1f, 1f, false);
                }
                else
                    FrontEnd.HidePopup();
            }
            if (message || !Pointer.wentUp)
            {
                if (message && Pointer.wentUp && FrontEnd.GetPopupId() == kNoticeMessage)
                {
                    FrontEnd.HidePopup();
                    Pointer.wentUp = false;
                }
            }
            else
                HandleRelease();
            if (!Closing)
            {
                foreach (int i in PresentButtons())
                {
                    Buttons[i].HandleInput(Pointer, false);
                    Buttons[i].ApplyShowStep();
                }
                return;
            }
            Root.OnClose();
            ButtonsAtRest = 0;
            Pointer.wentUp = false;
            VariantStrip.SetArrowsHiding(true);
            int[] present = PresentButtons();
            foreach (int i in present)
            {
                Buttons[i].SetHiding(true);
                Buttons[i].HandleInput(Pointer, false);
                Buttons[i].ApplyHideStep();
                if (Buttons[i].AnimState == 0)
                    ++ButtonsAtRest;
            }
            if (ButtonsAtRest == present.Length)
                Exit();
        }

        private void HandleRelease()
        {
            Pointer.wentUp = false;
            Vector3 p = Pointer.position;
            if (TapNameField(p))
                return;
            if (Buttons[kBackButton].HandlePointer(p, true))
            {
                CloseAction = kExitBack;
                Closing = true;
            }
            else if (PlayAvailable() && Buttons[kPlayButton].HandlePointer(p, true))
            {
                CloseAction = kExitPlay;
                Closing = true;
            }
            else if (!IsTwoPlayerGame())
            {
                if (Buttons[kBoardButton].HandlePointer(p, true) || Buttons[kBoardIconButton].HandlePointer(p, true))
                {
                    CloseAction = kExitLeaderboards;
                    Closing = true;
                }
            }
            else
            {
                if (Names.GetCount() < StaticStringList.Capacity && Buttons[kAddButton].HandlePointer(p, true))
                {
                    Names.AddPlayer();
                    RefreshNameFields();
                }
                else if (Names.GetCount() > kFewestPlayers && Buttons[kRemoveButton].HandlePointer(p, true))
                    Names.RemovePlayer();
            }
        }

        // A release on a name field gives it the keyboard.
        private bool TapNameField(Vector3 p)
        {
            if (Closing)
                return false;
            GuiLabel field = null;
            int index = -1;
            if ((NewRecordA || NewRecordB) && EntryField != null && EntryField.HitTest(p))
            {
                field = EntryField;
                index = kRecordField;
            }
            else if (IsTwoPlayerGame())
            {
                for (int i = 0; i < Names.GetCount(); ++i)
                    if (NameFields[i].HitTest(p))
                    {
                        field = NameFields[i];
                        index = i;
                        break;
                    }
            }
            if (field == null)
                return false;
            if (SysInfoLibPlugin.IsKeyboardOpen())
                SysInfoLibPlugin.CloseKeyboard();
            FocusedField = index;
            if (index == kRecordField)
                EntryFocused = true;
            SysInfoLibPlugin.OpenKeyboard(field.GetText(), 0, index == kRecordField ? PlaceholderName : "", false,
                                          false, false, false);
            return true;
        }

        // The keyboard's text goes into the focused field, cut to the
        // field's limit; Done closes it.
        private void UpdateKeyboard()
        {
            if (FocusedField < 0 || !SysInfoLibPlugin.IsKeyboardOpen())
                return;
            string text = SysInfoLibPlugin.GetKeyboardText();
            if (text != null)
            {
                if (text.Length > kNameLimit)
                    text = text.Substring(0, kNameLimit);
                if (FocusedField == kRecordField)
                {
                    EntryField.SetText(text);
                    EnteredName = EntryField.GetText();
                }
                else
                    NameFields[FocusedField].SetText(text);
            }
            if (SysInfoLibPlugin.IsKeyboardDone())
            {
                SysInfoLibPlugin.CloseKeyboard();
                FocusedField = -1;
            }
        }

        private void Exit()
        {
            if (SysInfoLibPlugin.IsKeyboardOpen())
                SysInfoLibPlugin.CloseKeyboard();
            if (CloseAction == kExitPlay && !PlayAvailable())
                CloseAction = kExitBack;
            switch (CloseAction)
            {
            case kExitPlay:
                PlayExit();
                break;
            case kExitLeaderboards:
                Close();
                FrontEnd.OpenScreen(FrontEndController.kLeaderboardScreen);
                break;
            default:
                Close();
                FrontEnd.ReturnToPreviousScreen();
                break;
            }
        }

        private void PlayExit()
        {
            int page = VariantStrip.GetPage();
            Controller.SetSelectedVariant(page);
            if (IsTwoPlayerGame())
            {
                Controller.SetSessionPlayerCount(Names.GetCount());
                for (int i = 0; i < Names.GetCount(); ++i)
                    Controller.SetPlayerName(i, Names.GetName(i));
            }
            int selected = Controller.session.selectedVariant;
            if (ProfileManager.lastVariant != selected)
            {
                if (IsGameA())
                    AchievementTracker.Evaluate(18, 0);
                else if (IsGameB())
                    AchievementTracker.Evaluate(19, 0);
            }
            AchievementTracker.Evaluate(44, selected);
            ProfileManager.lastVariant = selected;
            if (IsGameB())
            {
                Close();
                FrontEnd.OpenScreen(FrontEndController.kItemShopScreen);
                return;
            }
            Close();
            FrontEnd.OpenScreen(ApplicationController.kGameScreen);
            Controller.StartCoroutine_Auto(Controller.LoadGameLevel());
        }

        public void SaveRecord(int board)
        {
            if (string.IsNullOrEmpty(EnteredName) || ProfileManager.IsBlank(EnteredName))
                EnteredName = GetRecordHolderName(board);
            if (NewRecordB)
            {
                ProfileManager.SubmitScore(1, EnteredName, LastCount(), LastTime());
                if (RecordRankB == 2 || RecordRankB == 4)
                    AchievementTracker.Evaluate(64, 0);
            }
            else if (NewRecordA)
            {
                ProfileManager.SubmitScore(0, EnteredName, LastCount(), LastTime());
                if (RecordRankA == 2 || RecordRankA == 4)
                    AchievementTracker.Evaluate(64, 0);
            }
            if (NewRecordA || NewRecordB)
            {
                ProfileManager.recordSaved = true;
                AchievementTracker.Evaluate(9, 0);
                // The new best and the game's awards go to the game centre
                // now, not at the next launch.
                ProfileManager.RequestSubmission();
            }
        }

        public void Close()
        {
            if (NewRecordA)
                SaveRecord(0);
            else if (NewRecordB)
                SaveRecord(1);
            if (Controller != null)
            {
                Controller.ResetGameOption();
                Controller.SetResultCountA(0);
                Controller.SetResultValueA(0f);
                Controller.SetResultCountB(0);
                Controller.SetResultValueB(0f);
            }
            LeftArrowTexture = RightArrowTexture = GameBEmblemTexture = GameBTitleTexture = null;
            GameAEmblemTexture = GameATitleTexture = LeaderboardTexture = DividerTexture = SeparatorTexture = null;
            TwoPlayerTitleTexture = AddPlayerTexture = RemovePlayerTexture = TwoPlayerEmblemTexture = null;
            PlayTexture = VariantLockTexture = HighlightTexture = null;
            PanelTopTexture = PanelTileTexture = PanelBottomTexture = PanelBadgeTexture = null;
            BackButtonTexture = LeaderboardIconTexture = null;
            VariantPageTextures = new Texture2D[2];
            VariantCaptionTextures = new Texture2D[2];
            VariantNoteTextures = new Texture2D[2];
            LeaveScreen();
        }
    }
}
