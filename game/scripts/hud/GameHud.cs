using System;
using MirelEngine;
using Random = MirelEngine.Random;

namespace Vexil
{
    // The heads-up display of the target game: a mesh of seven atlas quads
    // (score panel, clock panel that pauses when tapped, coin panel,
    // motion-camera button, three stacked history sprites), the slanted
    // streak bar, up to five coins that fly down to the coin counter, seven
    // texts (score, clock, coin counter, multiplier, three bonus texts) and
    // the pop-up banner. The game rules drive it through the operations
    // below and it reads their getters every frame. Quads are hidden by
    // mirroring them, which turns them away from the camera.
    public class GameHud : MonoBehaviour
    {
        public const int kMaxCoins = 5;
        // Coins land at this height; a launch below it starts from it, since
        // a coin thrown up from there would never come down to it.
        public const float kLandingY = 64f;
        public const float kThrowSpeed = 30f;
        public const string kBonusPrefix = "+";
        public const string kMultiplierInfix = " x";
        public const string kMultiplierPrefix = "x";

        public static Camera hudCamera;
        public static int hudLayer = 9;
        public static bool[] buttonVisible = new bool[7];
        public static InfoTextDisplay infoTextDisplay;
        public static float coinGravity = 700f;

        // Corners of the full streak bar: top-left, top-right, bottom-left, bottom-right.
        public static readonly Vector3 kBarTopLeft = new Vector3(20f, 453f, 5f);
        public static readonly Vector3 kBarTopRight = new Vector3(77f, 453f, 5f);
        public static readonly Vector3 kBarBottomLeft = new Vector3(24f, 446f, 5f);
        public static readonly Vector3 kBarBottomRight = new Vector3(81f, 446f, 5f);

        public ApplicationController applicationController;
        public RandomTargetMode targetMode;
        public GameplayController gameplayController;
        public GameClock gameClock;
        public TowerBuilder towerBuilder;
        public BlockPicker blockPicker;
        public BlockPushController pushController;
        public DeviceAttitudeReader attitudeReader;
        public PointerInput pointerInput;
        public GameAudio audio;
        public HudMeshEffect meshEffect;
        public QuadMesh buttonMesh;
        public QuadMesh barMesh;
        public QuadMesh coinMesh;
        public TextQuad scoreText, clockText, coinText, multiplierText, bonusTextA, bonusTextB, bonusTextC;
        public CoinSprite[] coins;
        public int coinCount;
        public bool coinsFlying;
        public int coinsLaunched;
        public Vector3 coinOrigin;
        public float halfGravity;
        public int shownScore = -1, shownMultiplier = -1, shownSeconds = -1;
        public int pressedButton, releasedButton;
        public float barFraction;
        public Vector3 bonusAnchor;
        public bool bonusAShown, bonusBShown, bonusCShown;
        public int bonusMultiplierA, bonusMultiplierB, bonusMultiplierC;
        // What a target is: shown as the game starts and on a tap of the
        // score panel's block icon.
        public TargetCard targetCard;
        public bool clockHasRun;

        public GameHud()
        {
            halfGravity = coinGravity * 0.5f;
        }

        private static Vector2 HalfSize(int entry)
        {
            return InfoTextDisplay.atlasHalfSizes[entry];
        }

        void Start()
        {
            for (int i = 0; i < buttonVisible.Length; ++i)
                buttonVisible[i] = true;
            GameObject hud = GameObject.Find(GameplayController.kHudObject);
            meshEffect = (HudMeshEffect)hud.AddComponent(typeof(HudMeshEffect));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            applicationController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            GameObject gameplay = GameObject.Find(BlockPicker.kPlayFieldObject);
            gameplayController = (GameplayController)gameplay.GetComponent(typeof(GameplayController));
            gameClock = (GameClock)gameplay.GetComponent(typeof(GameClock));
            towerBuilder = (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder));
            pointerInput = (PointerInput)gameplay.GetComponent(typeof(PointerInput));
            targetMode = (RandomTargetMode)gameplay.GetComponent(typeof(RandomTargetMode));
            blockPicker = (BlockPicker)gameplay.GetComponent(typeof(BlockPicker));
            pushController = (BlockPushController)gameplay.GetComponent(typeof(BlockPushController));
            attitudeReader = (DeviceAttitudeReader)Camera.main.gameObject.GetComponent(typeof(DeviceAttitudeReader));

            scoreText = QuadBuilder.CreateTextQuad("Score", hudLayer);
            clockText = QuadBuilder.CreateTextQuad("Clock", hudLayer);
            coinText = QuadBuilder.CreateTextQuad("Coins", hudLayer);
            bonusTextA = QuadBuilder.CreateTextQuad("BonusA", hudLayer);
            bonusTextB = QuadBuilder.CreateTextQuad("BonusB", hudLayer);
            bonusTextC = QuadBuilder.CreateTextQuad("BonusC", hudLayer);
            multiplierText = QuadBuilder.CreateTextQuad("Multiplier", hudLayer);

            hudCamera = (Camera)hud.GetComponent(typeof(Camera));
            infoTextDisplay = (InfoTextDisplay)hud.GetComponent(typeof(InfoTextDisplay));
            TextQuad[] texts = { scoreText, clockText, coinText, bonusTextA, bonusTextB, bonusTextC, multiplierText };
            foreach (TextQuad text in texts)
                infoTextDisplay.ApplyTextStyle(text);
            multiplierText.guiText.material.color = new Color(0f, 0f, 0f, 1f);

            Material atlas = infoTextDisplay.atlasMaterial;
            buttonMesh = QuadBuilder.BuildQuadMesh(7, atlas);
            barMesh = QuadBuilder.BuildQuadMesh(1, atlas);
            QuadBuilder.SetUvFromTexture(barMesh, 0, InfoTextDisplay.atlasRects[11]);
            int[] entries = { 2, 1, ProfileManager.fullMotionEnabled ? 8 : 7, 3, 4, 5, 6 };
            for (int i = 0; i < entries.Length; ++i)
                QuadBuilder.SetUvFromTexture(buttonMesh, i, InfoTextDisplay.atlasRects[entries[i]]);
            PlaceButtons();
            QuadBuilder.SetQuadCorners(barMesh, 0, kBarTopLeft, kBarTopRight, kBarBottomLeft, kBarBottomRight);

            float s = QuadBuilder.horizontalScale;
            Place(scoreText, new Vector3(27f / s, 454f, 4f));
            Place(clockText, new Vector3(220f, 446f, 4f));
            Place(coinText, CoinTextPosition(0, s));
            Place(bonusTextA, new Vector3(27f, 468f, 4f));
            Place(bonusTextB, new Vector3(220f, 468f, 4f));
            Place(bonusTextC, new Vector3(20f, 48f, 4f));
            Place(multiplierText, new Vector3(85f / s, 440f, 4f));
            QuadBuilder.HideTextQuad(bonusTextA);
            QuadBuilder.HideTextQuad(bonusTextB);
            QuadBuilder.HideTextQuad(bonusTextC);
            QuadBuilder.HideTextQuad(multiplierText);

            if (!MotLibPlugin.MotLib_IsFullMotionSupported())
                HideButton(2);
            QuadBuilder.UpdateVertices(buttonMesh);
            QuadBuilder.UpdateVertices(barMesh);
            BuildCoinMesh();
            coinCount = targetMode.GetCoinTotal();
            shownScore = shownMultiplier = shownSeconds = -1;
            coinText.guiText.text = "";
            targetCard = new TargetCard(infoTextDisplay, targetMode, hudLayer);
        }

        private static void Place(TextQuad text, Vector3 referencePixels)
        {
            text.gameObject.transform.position = QuadBuilder.ToScreenFraction(referencePixels);
        }

        // The seven button quads where the layout puts them (z 5).
        public void PlaceButtons()
        {
            Vector2 h = HalfSize(2);
            QuadBuilder.SetQuadLeft(buttonMesh, 0, new Vector3(0f, 480f - h.y, 5f), Size(2));
            h = HalfSize(1);
            QuadBuilder.SetQuadRight(buttonMesh, 1, new Vector3(320f - h.x, 480f - h.y, 5f), Size(1));
            h = HalfSize(8);
            QuadBuilder.SetQuadRight(buttonMesh, 2, new Vector3(315f - h.x, 45f - h.y, 5f), Size(8));
            h = HalfSize(3);
            QuadBuilder.SetQuadLeft(buttonMesh, 3, new Vector3(143f - h.x, 464f - h.y, 5f), Size(3));
            h = HalfSize(4);
            QuadBuilder.SetQuadLeft(buttonMesh, 4, new Vector3(141f - h.x, 472f - h.y, 5f), Size(4));
            h = HalfSize(5);
            QuadBuilder.SetQuadLeft(buttonMesh, 5, new Vector3(139f - h.x, 480f - h.y, 5f), Size(5));
            QuadBuilder.SetQuadLeft(buttonMesh, 6, new Vector3(0f, 0f, 5f), Size(6));
        }

        // An atlas entry's size in reference pixels (half its atlas size).
        private static Vector3 Size(int entry)
        {
            Vector2 h = HalfSize(entry);
            return new Vector3(h.x, h.y, 0f);
        }

        public void BuildCoinMesh()
        {
            coinMesh = QuadBuilder.BuildQuadMesh(kMaxCoins, infoTextDisplay.atlasMaterial);
            for (int i = 0; i < kMaxCoins; ++i)
                QuadBuilder.SetUvFromTexture(coinMesh, i, InfoTextDisplay.atlasRects[18]);
            QuadBuilder.UpdateVertices(coinMesh);
            coins = new CoinSprite[kMaxCoins];
            for (int i = 0; i < kMaxCoins; ++i)
                coins[i] = new CoinSprite();
        }

        void Update()
        {
            if (ProfileManager.fullMotionEnabled != attitudeReader.enabled)
                SyncMotionButton();
            int score = targetMode.GetScore();
            if (score != shownScore)
            {
                scoreText.guiText.text = score.ToString();
                shownScore = score;
            }
            int seconds = (int)gameClock.GetTotalSeconds();
            if (seconds != shownSeconds)
            {
                clockText.guiText.text = gameClock.FormatTime();
                shownSeconds = seconds;
            }
            Graphics.DrawMesh(buttonMesh.mesh, Matrix4x4.identity, buttonMesh.material, hudLayer, hudCamera);
            if (targetMode.IsTimerRunning())
            {
                Graphics.DrawMesh(barMesh.mesh, Matrix4x4.identity, buttonMesh.material, hudLayer, hudCamera);
                ShowMultiplier(targetMode.GetMultiplier());
                barFraction = targetMode.GetTimeFraction();
                PlaceBar(barFraction);
            }
            PlaceBonusTexts();

            Vector3 p = pointerInput.GetPosition(0);
            Vector2 scale = ApplicationController.referenceScale;
            p = new Vector3(p.x * scale.x, p.y * scale.y, p.z);
            if (Input.GetKeyUp(KeyCode.Escape) || Input.GetKeyUp(KeyCode.Menu))
                gameplayController.TogglePause();
            else if (pointerInput.WasPressed(0))
                pressedButton = QuadBuilder.HitTestQuads(buttonMesh, p);
            else if (pointerInput.WasReleased(0))
            {
                releasedButton = QuadBuilder.HitTestQuads(buttonMesh, p);
                bool onIcon = releasedButton >= 3 && releasedButton <= 5;
                if (releasedButton == pressedButton)
                {
                    if (releasedButton == 1)
                        PauseAction();
                    else if (releasedButton == 2)
                        MotionAction();
                    else if (onIcon && PanelsAllowAction())
                        targetCard.Show(!targetCard.shown);
                }
                // Brought back during play, a tap elsewhere puts it away.
                if (!onIcon && targetCard.shown && clockHasRun)
                    targetCard.Show(false);
            }
            // The card that opens the game goes as the clock starts.
            if (gameClock.IsRunning() && !clockHasRun)
            {
                clockHasRun = true;
                targetCard.Show(false);
            }
            if (buttonVisible[2] && !ProfileManager.GetFlag0())
            {
                Vector2 h = HalfSize(8);
                QuadBuilder.SetQuadCentred(buttonMesh, 2, new Vector3(315f - h.x / 2f, 45f - h.y / 2f, 5f), Size(8));
                QuadBuilder.UpdateVertices(buttonMesh);
            }
            if (coinsFlying)
                AnimateCoins(Time.deltaTime);
            meshEffect.DrawEffect();
            infoTextDisplay.UpdateHint(p);
        }

        // The multiplier text: hidden and empty below 2, else the prefix and the number.
        public void ShowMultiplier(int multiplier)
        {
            if (multiplier == shownMultiplier)
                return;
            string text = MultiplierText(multiplier);
            if (text == null)
                QuadBuilder.HideTextQuad(multiplierText);
            else
                QuadBuilder.ShowTextQuad(multiplierText);
            multiplierText.guiText.text = text ?? "";
            shownMultiplier = multiplier;
        }

        // The multiplier's text, or null while it is hidden (below 2).
        public static string MultiplierText(int multiplier)
        {
            return multiplier < 2 ? null : kMultiplierPrefix + multiplier;
        }

        // The bar's right end moves in with the fraction; its texture is
        // squeezed, not cut.
        public void PlaceBar(float fraction)
        {
            Vector3 topRight = kBarTopLeft + (kBarTopRight - kBarTopLeft) * fraction;
            Vector3 bottomRight = kBarBottomLeft + (kBarBottomRight - kBarBottomLeft) * fraction;
            QuadBuilder.SetQuadCorners(barMesh, 0, kBarTopLeft, topRight, kBarBottomLeft, bottomRight);
            QuadBuilder.UpdateVertices(barMesh);
        }

        private void PlaceBonusTexts()
        {
            if (bonusAShown)
            {
                bonusAnchor = targetMode.GetBonusAnchor();
                Place(bonusTextA, new Vector3(bonusAnchor.x, bonusAnchor.y, 3f));
            }
            if (bonusCShown)
            {
                bonusAnchor = targetMode.GetBonusAnchor();
                Place(bonusTextC, new Vector3(bonusAnchor.x + 80f, bonusAnchor.y, 3f));
            }
            if (bonusBShown)
            {
                bonusAnchor = targetMode.GetBonusAnchor();
                Place(bonusTextB, new Vector3(bonusCShown ? bonusAnchor.x - 40f : bonusAnchor.x, bonusAnchor.y, 3f));
            }
        }

        private bool PanelsAllowAction()
        {
            return !gameplayController.IsButtonPanelOpen() && !gameplayController.IsShareScreenOpen()
                   && !gameplayController.IsHintShown();
        }

        // The tutorial of the first game does not hold the pause back: it
        // stands for the whole game. Whether the game may pause now is the
        // gameplay controller's to say.
        public void PauseAction()
        {
            gameplayController.OpenButtonPanel();
        }

        public void MotionAction()
        {
            if (!PanelsAllowAction())
                return;
            ProfileManager.fullMotionEnabled = !ProfileManager.fullMotionEnabled;
            ProfileManager.changeCount += 1;
            AchievementTracker.Evaluate(46, 0);
            SyncMotionButton();
        }

        public void SyncMotionButton()
        {
            if (!ProfileManager.fullMotionEnabled)
            {
                QuadBuilder.SetUvFromTexture(buttonMesh, 2, InfoTextDisplay.atlasRects[7]);
                gameplayController.DisableDeviceMotion();
            }
            else
            {
                QuadBuilder.SetUvFromTexture(buttonMesh, 2, InfoTextDisplay.atlasRects[8]);
                gameplayController.EnableDeviceMotion();
                Vector2 h = HalfSize(8);
                QuadBuilder.SetQuadRight(buttonMesh, 2, new Vector3(315f - h.x, 45f - h.y, 5f), Size(8));
                ProfileManager.SetFlag0(true);
            }
            QuadBuilder.UpdateVertices(buttonMesh);
        }

        // ---- what the rules call ----

        public void SetStackCount(int count)
        {
            if (count == 1)
            {
                ShowButton(3);
                HideButton(4);
                HideButton(5);
            }
            else if (count == 2)
            {
                ShowButton(3);
                ShowButton(4);
                HideButton(5);
            }
            else if (count == 0 || count == 3)
            {
                ShowButton(3);
                ShowButton(4);
                ShowButton(5);
            }
            else
                return;
            if (buttonMesh != null)
                QuadBuilder.UpdateVertices(buttonMesh);
        }

        public void SetMultiplierTextShown(bool shown)
        {
            if (multiplierText == null)
                return;
            if (shown)
                QuadBuilder.ShowTextQuad(multiplierText);
            else
                QuadBuilder.HideTextQuad(multiplierText);
        }

        public void SetCoinCount(int n)
        {
            coinCount = n;
            if (coinText != null)
                coinText.guiText.text = n.ToString();
        }

        public void SetEffectLevel(int level)
        {
            // Before the HUD has started there is no banner to start.
            if (!ReferenceEquals(meshEffect, null))
                meshEffect.SetLevel(level);
        }

        public void SetBonusAShown(bool shown)
        {
            bonusAShown = shown;
            bonusMultiplierA = ShowBonus(bonusTextA, shown, targetMode.GetBonusA());
        }

        public void SetBonusBShown(bool shown)
        {
            bonusBShown = shown;
            bonusMultiplierB = ShowBonus(bonusTextB, shown, targetMode.GetBonusB());
        }

        public void SetBonusCShown(bool shown)
        {
            bonusCShown = shown;
            bonusMultiplierC = ShowBonus(bonusTextC, shown, targetMode.GetBonusC());
        }

        // Shows or hides a bonus text below the screen (the next frame moves
        // a shown one to its anchor); answers the multiplier it captured.
        private int ShowBonus(TextQuad text, bool shown, int value)
        {
            int multiplier = targetMode.GetMultiplier();
            if (text == null)
                return multiplier;
            if (shown)
                QuadBuilder.ShowTextQuad(text);
            else
                QuadBuilder.HideTextQuad(text);
            text.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(0f, -100f, 3f));
            if (shown)
                text.guiText.text = BonusText(value, multiplier);
            return multiplier;
        }

        public static string BonusText(int value, int multiplier)
        {
            string text = kBonusPrefix + value;
            return multiplier > 1 ? text + kMultiplierInfix + multiplier : text;
        }

        // At most five coins; a launch point below the landing height is
        // raised to it, so that every coin has a flight time.
        public void LaunchCoins(int n, Vector3 origin)
        {
            n = Math.Min(Math.Max(n, 0), kMaxCoins);
            if (origin.y < kLandingY)
                origin.y = kLandingY;
            coinOrigin = origin;
            coinsLaunched = n;
            float k = 1f / FlightTime(origin.y);
            coinsFlying = false;
            for (int i = 0; i < n; ++i)
            {
                CoinSprite coin = coins[i];
                coin.active = true;
                coin.position = new Vector3(coinOrigin.x, coinOrigin.y, 5f);
                coin.frame = Random.Range(0f, 8f);
                coin.velocity = new Vector3((kLandingY - origin.x - 10f * i) * k, kThrowSpeed + 60f * i, 0f);
                k -= 0.1f;
                coinsFlying = true;
            }
            for (int i = n; i < kMaxCoins; ++i)
            {
                QuadBuilder.SetQuadCentred(coinMesh, i, coins[i].position, new Vector3(32f, 32f, 0f));
                QuadBuilder.MirrorQuad(coinMesh, i);
                coins[i].active = false;
            }
        }

        // Seconds a coin thrown up at 30 from the height takes to fall to 64.
        public static float FlightTime(float height)
        {
            return ((float)Math.Sqrt(kThrowSpeed * kThrowSpeed + 2f * coinGravity * (height - kLandingY)) + kThrowSpeed)
                   / coinGravity;
        }

        // Where the coin counter stands: further left once it has three digits.
        public static Vector3 CoinTextPosition(int count, float horizontalScale)
        {
            return count > 99 ? new Vector3(15f, 22f, 4f) : new Vector3(25f / horizontalScale, 22f, 4f);
        }

        public void AnimateCoins(float dt)
        {
            StepCoins(dt);
            Graphics.DrawMesh(coinMesh.mesh, Matrix4x4.identity, buttonMesh.material, hudLayer, hudCamera);
        }

        // Moves the flying coins by a frame; a coin below the landing height
        // lands.
        public void StepCoins(float dt)
        {
            for (int i = 0; i < coinsLaunched; ++i)
            {
                CoinSprite coin = coins[i];
                if (!coin.active)
                    continue;
                coin.velocity.y -= coinGravity * dt;
                coin.position = coin.position + coin.velocity * dt;
                coin.position.y -= halfGravity * dt * dt;
                coin.frame += dt * 12f;
                if (coin.frame >= 8f)
                    coin.frame -= 8f;
                QuadBuilder.SetUvFromTexture(coinMesh, i, InfoTextDisplay.atlasRects[18 + (int)coin.frame]);
                QuadBuilder.SetQuadCentred(coinMesh, i, coin.position, new Vector3(32f, 32f, 0f));
                if (coin.position.y < kLandingY)
                    Land(i);
            }
            QuadBuilder.UpdateVertices(coinMesh);
        }

        private void Land(int i)
        {
            QuadBuilder.MirrorQuad(coinMesh, i);
            coins[i].active = false;
            if (audio != null)
                GameAudio.PlaySound(1, 13, 1f, 1f, false);
            if (coinCount >= targetMode.GetCoinTotal())
                return;
            coinCount += 1;
            if (coinText == null)
                return;
            if (coinCount > 99)
                Place(coinText, CoinTextPosition(coinCount, QuadBuilder.horizontalScale));
            coinText.guiText.text = coinCount.ToString();
        }

        public void HideBonusTexts()
        {
            if (bonusTextA != null)
                QuadBuilder.HideTextQuad(bonusTextA);
            if (bonusTextB != null)
                QuadBuilder.HideTextQuad(bonusTextB);
            if (bonusTextC != null)
                QuadBuilder.HideTextQuad(bonusTextC);
            if (multiplierText != null)
                QuadBuilder.HideTextQuad(multiplierText);
            coinsFlying = false;
        }

        // ---- buttons ----

        public void HideButton(int i)
        {
            if (!buttonVisible[i])
                return;
            if (buttonMesh != null)
                QuadBuilder.MirrorQuad(buttonMesh, i);
            buttonVisible[i] = false;
        }

        public void ShowButton(int i)
        {
            if (buttonVisible[i])
                return;
            if (buttonMesh != null)
                QuadBuilder.MirrorQuad(buttonMesh, i);
            buttonVisible[i] = true;
        }

        public void ToggleButton(int i)
        {
            QuadBuilder.MirrorQuad(buttonMesh, i);
            buttonVisible[i] = !buttonVisible[i];
        }

        public void HideFirstStackSprite()
        {
            HideButton(3);
            QuadBuilder.UpdateVertices(buttonMesh);
            QuadBuilder.HideTextQuad(scoreText);
        }

        public void RemoveHud()
        {
            enabled = false;
            TextQuad[] texts = { scoreText, clockText, coinText, bonusTextA, bonusTextB, bonusTextC, multiplierText };
            foreach (TextQuad text in texts)
                if (text != null)
                    text.gameObject.active = false;
            Destroy(meshEffect);
            if (targetCard != null)
                targetCard.Destroy();
            targetCard = null;
            foreach (TextQuad text in texts)
                if (text != null)
                    Destroy(text.gameObject);
            scoreText = clockText = coinText = bonusTextA = bonusTextB = bonusTextC = multiplierText = null;
            Destroy(this);
        }
    }
}
