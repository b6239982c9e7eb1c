using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The results screen that opens over the play field when a game ends,
    // built of screen quads in the HUD's text style: in the tower and target
    // games the score against the player's records (a framed panel with a
    // caption, an optional coin bonus, two pictures and a fanfare on a new
    // record), in the local duel the winner, in the online duel both results
    // and no buttons. Retry records the score and starts a game of the same
    // type; exit leaves play.
    public class InGameMenu : MonoBehaviour
    {
        public const string kResultsPanelPath = "Hud/ResultsPanel", kOnlinePanelPath = "Hud/OnlinePanel";
        public const string kRetryPath = "Hud/RetryButton", kExitPath = "Hud/ExitButton";
        // The texts of the screen.
        public const string kCaptionA = "New record!", kCaptionB = "Best of the season!", kCaptionC = "On the board!";
        public const string kBonusTail = " coins";
        public const string kTargetLead = "You scored ", kTargetTail = " points";
        public const string kTowerLead = "Your tower: ", kTowerTail = " layers";
        public const string kWinnerCaption = "The winner is";
        public const string kWonLead = "You won ", kLostLead = "You lost ", kOnlineSeparator1 = " : ";
        public const string kOnlineSeparator2 = " : ", kOnlineTail = "";
        public const int kCoinBonus = 25;
        // The results panel's top edge and its lines (reference pixels, y
        // up): the caption over the picture, the score and the coins beside
        // it, right-aligned to the inset's edge.
        public const float kPanelTop = 352f, kCaptionY = 294f, kScoreY = 258f, kBonusY = 232f, kPanelRight = 262f;
        public static readonly Color kPanelInk = new Color(0.36f, 0.2f, 0.07f, 1f);
        public const int kTowerTable = 0, kTargetTable = 1;

        public ApplicationController applicationController;
        public AsyncPlayClient asyncClient;
        public GameplayController gameplayController;
        public RandomTargetMode randomTargetMode;
        public TowerBuilder towerBuilder;
        public PointerInput pointerInput;
        public TurnState turnState;
        public Camera hudCamera;
        public InfoTextDisplay infoTextDisplay;
        public TextQuad[] textItems;
        public Texture2D panelTexture;
        public ImageQuad panelQuad;
        public ImageQuad pictureQuad, smallPictureQuad;
        public Texture2D retryTexture, exitTexture;
        public ImageQuad retryButton, exitButton;
        public bool showsResultPanel;
        public int scoreClass;
        public int score;
        public float playTime;
        public int quadLayer = 9;
        public int pollFrames;
        // The coins the result panel gave (0 or kCoinBonus).
        public int bonus;

        private GameClock m_Clock;
        private GameAudio m_Audio;

        // ---- building ----

        void Awake()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                applicationController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                asyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
                m_Audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            }
            GameObject gameplay = GameObject.Find(BlockPicker.kPlayFieldObject);
            if (gameplay != null)
            {
                gameplayController = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
                randomTargetMode = (RandomTargetMode)gameplay.GetComponent(typeof(RandomTargetMode));
                towerBuilder = (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder));
                pointerInput = (PointerInput)gameplay.GetComponent(typeof(PointerInput));
                m_Clock = (GameClock)gameplay.GetComponent(typeof(GameClock));
                turnState = (TurnState)gameplay.GetComponent(typeof(TurnState));
            }
            GameObject hud = GameObject.Find(HudSetup.kHudObject);
            if (hud != null)
            {
                hudCamera = (Camera)hud.GetComponent(typeof(Camera));
                infoTextDisplay = (InfoTextDisplay)hud.GetComponent(typeof(InfoTextDisplay));
            }

            textItems = new TextQuad[3];
            textItems[0] = Text("", new Vector3(120f, 354f, 5f));
            playTime = m_Clock.GetTotalMinutes();
            if (applicationController.IsDuoModeB())
                BuildOnlineDuel();
            else if (applicationController.IsDuoModeA())
                BuildLocalDuel();
            else
                BuildScore();
            if (!applicationController.IsDuoModeB())
                BuildButtons();
        }

        // A text quad of the menu in the HUD's text style at a reference
        // position.
        private TextQuad Text(string text, Vector3 position)
        {
            TextQuad quad = QuadBuilder.CreateTextQuad(text, quadLayer);
            infoTextDisplay.ApplyTextStyle(quad);
            Place(quad.gameObject, position);
            return quad;
        }

        private static void Place(GameObject quad, Vector3 position)
        {
            quad.transform.position = QuadBuilder.ToScreenFraction(position);
        }

        private static void White(TextQuad quad)
        {
            quad.guiText.material.color = new Color(1f, 1f, 1f, 1f);
        }

        private ImageQuad Image(Texture2D texture, Vector3 position, float scale)
        {
            Vector2 s = ApplicationController.layoutScale;
            ImageQuad quad = QuadBuilder.CreateImageQuad(texture, quadLayer, s.x * scale, s.y * scale);
            Place(quad.gameObject, position);
            return quad;
        }

        private static Texture2D Load(string path)
        {
            return (Texture2D)Resources.Load(path, typeof(Texture2D));
        }

        private void BuildOnlineDuel()
        {
            textItems[0].gameObject.active = false;
            panelTexture = Load(kOnlinePanelPath);
            panelQuad = Image(panelTexture, new Vector3(130f, 335f, 5f), 1f);
            bool won = IsOnlineWin();
            string line = OnlineResultText(won, asyncClient.GetFirstResultValue(), asyncClient.GetSecondResultValue(),
                                           asyncClient.GetCurrentGameLabel(), asyncClient.GetCurrentGameCounter());
            textItems[1] = Text(line, new Vector3(0f, 230f, 7f));
            textItems[1].guiText.alignment = 1;
            White(textItems[1]);
            float width = ApplicationController.referenceScale.x * textItems[1].guiText.GetScreenRect().width;
            Place(textItems[1].gameObject, new Vector3(160f - width / 2f, 230f, 7f));
            AchievementTracker.Evaluate(won ? 60 : 61, 0);
            if (!ProfileManager.GetFlag3())
                asyncClient.QueueRequest(7, "", 0);
            pollFrames = 5;
            showsResultPanel = false;
        }

        // The online result line: the lead, the player's value, the game's
        // label and the opponent's value (the winner's first). A game that
        // ended before any move (resigned at once) has no values to show,
        // only the lead; an empty label is left out with its separator.
        public static string OnlineResultText(bool won, float first, float second, string label, int moves)
        {
            string lead = won ? kWonLead : kLostLead;
            if (moves <= 0)
                return lead.TrimEnd();
            string mine = (won ? first : second).ToString(CultureInfo.InvariantCulture);
            string theirs = (won ? second : first).ToString(CultureInfo.InvariantCulture);
            if (string.IsNullOrEmpty(label))
                return lead + mine + kOnlineSeparator1 + theirs + kOnlineTail;
            return lead + mine + kOnlineSeparator1 + label + kOnlineSeparator2 + theirs + kOnlineTail;
        }

        // The opponent ended the game: a menu built while the client shows
        // the end, or is about to, is built for a won game.
        private bool IsOnlineWin()
        {
            return asyncClient.IsShowingGameEnd();
        }

        private void BuildLocalDuel()
        {
            textItems[0].gameObject.active = false;
            BuildPanel();
            // The last player left; a game that nobody won (every player
            // removed) says so instead of showing an empty name.
            textItems[1] = Text(kWinnerCaption, new Vector3(0f, kCaptionY, 7f));
            InPanel(textItems[1], -1f);
            textItems[2] = Text(turnState.GetWinnerName(), new Vector3(0f, kScoreY, 6f));
            InPanel(textItems[2], -1f);
            BuildPictures();
            scoreClass = 0;
            showsResultPanel = true;
        }

        // The results panel hangs from its top edge, under the rest; the
        // caption, the pictures and the score lie on its inset, the buttons
        // below it.
        private void BuildPanel()
        {
            panelTexture = Load(kResultsPanelPath);
            Vector2 s = ApplicationController.layoutScale;
            float height = panelTexture.height * s.y * ApplicationController.referenceScale.y;
            panelQuad = Image(panelTexture, new Vector3(36f, kPanelTop - height, 4f), 1f);
        }

        // A text of the panel in its ink, centred (right < 0) or ending at
        // right, on its line.
        private void InPanel(TextQuad text, float right)
        {
            text.guiText.material.color = kPanelInk;
            Vector3 at = PanelPosition(text, right, ReferenceY(text));
            Place(text.gameObject, at);
        }

        private static float ReferenceY(TextQuad text)
        {
            return text.gameObject.transform.position.y * 480f;
        }

        private static Vector3 PanelPosition(TextQuad text, float right, float y)
        {
            float width = ApplicationController.referenceScale.x * text.guiText.GetScreenRect().width;
            float x = right < 0f ? 160f - width / 2f : right - width;
            return new Vector3(x, y, text.gameObject.transform.position.z);
        }

        private void BuildPictures()
        {
            pictureQuad = Image(applicationController.sharedTexture5, new Vector3(70f, 226f, 5f), 1f);
            smallPictureQuad = Image(applicationController.sharedTexture6, new Vector3(50f, 218f, 6f), 0.6f);
        }

        // The table of the profile's records the game's score belongs to.
        private int Table()
        {
            return applicationController.IsSoloModeA() ? kTargetTable : kTowerTable;
        }

        private void BuildScore()
        {
            int table = Table();
            if (applicationController.IsSoloModeA())
                score = randomTargetMode.totalScore;
            else if (applicationController.IsSoloModeB())
                score = towerBuilder.layerCount;
            scoreClass = ProfileManager.ClassifyScore(table, score, playTime);
            showsResultPanel = scoreClass > 0;
            if (!showsResultPanel)
            {
                textItems[0].gameObject.active = true;
                textItems[2] = Text("", new Vector3(120f, 354f, 5f));
                textItems[2].gameObject.active = true;
                if (applicationController.IsSoloModeA())
                    textItems[1] = Text(kTargetLead + score + kTargetTail, new Vector3(70f, 290f, 7f));
                else if (applicationController.IsSoloModeB())
                    textItems[1] = Text(kTowerLead + score + kTowerTail, new Vector3(80f, 290f, 7f));
                else
                    textItems[1] = Text("", new Vector3(80f, 290f, 7f));
                White(textItems[1]);
                return;
            }
            BuildPanel();
            textItems[0].gameObject.active = false;
            PMLeaderboardEntry record = ProfileManager.bestScores[table];
            bonus = !string.IsNullOrEmpty(record.name) || ProfileManager.stats[table] == 0 ? kCoinBonus : 0;
            string caption = scoreClass == 3 ? kCaptionB : scoreClass == 2 ? kCaptionC : kCaptionA;
            textItems[1] = Text(caption, new Vector3(0f, kCaptionY, 7f));
            InPanel(textItems[1], -1f);
            if (bonus != 0)
            {
                // The coins stand on a line of their own under the score:
                // beside the caption they ran off the screen's edge.
                textItems[0].guiText.text = "+" + bonus.ToString(CultureInfo.InvariantCulture) + kBonusTail;
                InPanel(textItems[0], kPanelRight);
                Place(textItems[0].gameObject, PanelPosition(textItems[0], kPanelRight, kBonusY));
                textItems[0].gameObject.active = true;
                ProfileManager.coins += bonus;
                ProfileManager.changeCount += 1;
            }
            textItems[2] = Text(score.ToString(CultureInfo.InvariantCulture), new Vector3(0f, kScoreY, 6f));
            InPanel(textItems[2], kPanelRight);
            BuildPictures();
        }

        private void BuildButtons()
        {
            retryTexture = Load(kRetryPath);
            exitTexture = Load(kExitPath);
            exitButton = Image(exitTexture, showsResultPanel ? new Vector3(60f, 140f, 5f) : new Vector3(60f, 220f, 5f), 1f);
            retryButton =
                Image(retryTexture, showsResultPanel ? new Vector3(150f, 138f, 5f) : new Vector3(150f, 218f, 5f), 1f);
        }

        // ---- showing ----

        public void Open()
        {
            float x = ApplicationController.GetResolutionMode() == 42 ? 34f : 10f;
            if (!applicationController.IsDuoModeB())
            {
                foreach (TextQuad item in textItems)
                    if (item != null)
                        item.gameObject.active = true;
                infoTextDisplay.ShowIconStack(new Vector3(x, 300f, 3f), showsResultPanel ? 2 : 1, false);
                if (showsResultPanel)
                    PlayEffect(7);
            }
            else
            {
                infoTextDisplay.ShowIconStack(new Vector3(x, 300f, 3f), 1, false);
                if (IsOnlineWin())
                    PlayEffect(7);
            }
            enabled = true;
        }

        public void Hide()
        {
            if (!applicationController.IsDuoModeB())
            {
                foreach (TextQuad item in textItems)
                    if (item != null)
                        item.gameObject.active = false;
                if (showsResultPanel)
                {
                    Deactivate(pictureQuad);
                    Deactivate(smallPictureQuad);
                }
                Deactivate(panelQuad);
                Deactivate(retryButton);
                Deactivate(exitButton);
            }
            else
            {
                textItems[1].gameObject.active = false;
                Deactivate(panelQuad);
            }
            infoTextDisplay.HideIcons();
            enabled = false;
        }

        private static void Deactivate(ImageQuad quad)
        {
            if (quad != null)
                quad.gameObject.active = false;
        }

        public void Dismiss()
        {
            Hide();
            enabled = false;
            panelTexture = null;
            retryTexture = null;
            exitTexture = null;
            Destroy(this);
        }

        private void PlayEffect(int clip)
        {
            if (m_Audio != null)
                GameAudio.PlaySound(1, clip, 1f, 1f, false);
        }

        // ---- buttons ----

        void Update()
        {
            Vector3 p = pointerInput.GetPosition(0);
            if (applicationController.IsDuoModeB())
            {
                // A tap confirms the end: a game the opponent ended is
                // confirmed (17 to 18), the player's own last move is sent
                // (8 to 12).
                if (pointerInput.WasReleased(0))
                    asyncClient.EndTurn();
                if (asyncClient.IsResultPending())
                {
                    if (pollFrames > 0)
                    {
                        asyncClient.ContinueAfterResult();
                        pollFrames -= 1;
                    }
                    else
                        asyncClient.RequestNextGameStep();
                }
                return;
            }
            if (!pointerInput.WasReleased(0))
                return;
            if (retryButton != null && retryButton.guiTexture.HitTest(p, hudCamera))
                Retry();
            else if (exitButton != null && exitButton.guiTexture.HitTest(p, hudCamera))
                Exit();
        }

        // Records the score where it counts and starts a new game of the
        // same type.
        public void Retry()
        {
            if (showsResultPanel && (applicationController.IsSoloModeA() || applicationController.IsSoloModeB()))
            {
                int table = Table();
                PMLeaderboardEntry record = ProfileManager.bestScores[table];
                if (!string.IsNullOrEmpty(record.name))
                {
                    ProfileManager.SubmitScore(table, record.name, score, playTime);
                    if (scoreClass == 2 || scoreClass == 4)
                        AchievementTracker.Evaluate(64, 0);
                }
            }
            AchievementTracker.Evaluate(65, 0);
            if (m_Audio != null)
            {
                GameAudio.StopSound(1);
                GameAudio.PlaySound(1, 1, 1f, 1f, false);
            }
            gameplayController.CloseInGameMenu();
            if (!applicationController.IsSoloModeA())
            {
                towerBuilder.ResetTower();
                m_Clock.Reset();
            }
            else
                randomTargetMode.RestartMode();
            gameplayController.EnterReady();
        }

        // Leaves play for the front end: back on the game setup screen that
        // led into the game (whose record entry takes the holder's name of a
        // result that ranks), or on the main menu when play was not entered
        // through it.
        public void Exit()
        {
            gameplayController.Restart();
            if (applicationController.IsInHistory(FrontEndController.kGameSetupScreen))
                applicationController.GoBackTo(FrontEndController.kGameSetupScreen);
            else
                applicationController.GoHome();
        }
    }
}
