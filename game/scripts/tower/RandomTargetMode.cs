using System;
using MirelEngine;
using Random = MirelEngine.Random;

namespace Vexil
{
    // The rules of the target game (game type 30): every block carries one of
    // four colours and maybe a power-up; pushing a block out scores its
    // colour times the streak, placing it on top scores a placement bonus and
    // applies its power-up, and a completed layer adds time and scores a
    // combo when its three blocks share a colour. A two-minute clock counts
    // down from the first touch; a streak bar drains between pushes.
    //
    // The gameplay controller begins, ends and enables it; the tower builder
    // asks it for the dealt colours; the picker, the push controller and the
    // placer report the turn's events; the game HUD reads its getters every
    // frame and shows what it is told to. The rules run without a HUD or a
    // clock as well (the neighbours are looked for, not required).
    public class RandomTargetMode : MonoBehaviour
    {
        public const int kBlocks = 54;
        public const int kLayers = 18;
        public const int kColours = 4;
        public const int kWildcard = 4;
        public const float kFullStreak = 540f;
        // The streak bar drains at 70 a second times the streak factor.
        public const float kDrainRate = 70f;
        public const float kStreakWarning = 210f;
        public const float kPopupLife = 10f;
        public const float kPopupSpeed = 15f;
        public const int kPlacementPoints = 50;
        public const int kNoComboPoints = 50;
        public const int kStartMinutes = 2;
        public const int kTimeBonusSeconds = 30;
        public const int kLayerBonusSeconds = 8;
        // A first game on an empty profile starts with these coins.
        public const int kStarterCoins = 60;
        public const int kStartRank = 7;
        public const int kShieldBadge = 6;

        // Powers of a block, and the profile's power-up count behind each.
        public const int kPowerStreak = 1, kPowerWildcard = 2, kPowerTime = 3, kPowerShield = 4;
        // Clip and event value of powers 1 to 4.
        private static readonly int[] kPowerClips = { 22, 19, 20, 21 };
        private static readonly int[] kPowerEvents = { 1, 0, 2, 3 };
        // Dealing gives out the powers in this order: profile count 2 (power
        // 3), count 3 (power 4), count 1 (power 2), count 0 (power 1).
        private static readonly int[] kDealOrder = { 2, 3, 1, 0 };
        private static readonly int[] kComboPoints = { 100, 250, 500, 1000 };

        public GameplayController gameplay;
        public TowerBuilder towerBuilder;
        public BlockRecord target;
        public GameHud hud;
        public GameClock clock;
        public TargetEntry[] entries;
        public int[] history = { -1, -1, -1 };
        public int[] chain = new int[4];
        public BlockTargetMarker marker;
        public float[] colourPoints = new float[kColours];
        public int[] colourDeck = new int[kBlocks];
        public int totalScore;
        public bool colourPopup, comboPopup, placementPopup, coinPopupPending;
        public Vector3 popupPosition;
        public float popupTimer;
        public int popupState;
        public float streakTime;
        public int streak;
        public bool streakRunning;
        public float clockMinutes, clockSeconds;
        public int lastComboColour;
        public int historyCount;
        public int coins;
        public int bonusCoins;
        public bool shieldPending, wildcardPending;
        public int wildcardIndex, shieldIndex;
        public int comboCount;
        public int rank;
        public int lastColourPoints, lastPlacementPoints, lastComboPoints;
        public bool running;
        public int turnPoints;
        // The profile's coin balance when the game's coins were last handed
        // back: results add what the game earned since then, so that coins
        // granted elsewhere during the game are kept.
        public int coinsBooked;
        public GameAudio audio;

        public RandomTargetMode()
        {
            // 9 of colour 0, 12 of colour 2, 15 of colour 3, 18 of colour 1.
            for (int i = 0; i < kBlocks; ++i)
                colourDeck[i] = i < 9 ? 0 : i < 21 ? 2 : i < 36 ? 3 : 1;
            FillColourPoints();
        }

        private void FillColourPoints()
        {
            colourPoints[0] = 100f;
            colourPoints[1] = 25f;
            colourPoints[2] = 75f;
            colourPoints[3] = 50f;
        }

        void Start()
        {
            // The engine starts the component the first time it is enabled,
            // which may be by the game's begin: a begun game is left alone.
            if (running)
                return;
            enabled = false;
            colourPopup = comboPopup = placementPopup = coinPopupPending = false;
            popupState = 2;
            popupPosition = Vector3.zero;
            popupTimer = 0f;
            streakTime = 0f;
            streak = 0;
            streakRunning = false;
            lastComboColour = -2;
        }

        // The neighbour is set. Its own presence test would also count a
        // component of no game object as missing, which the rules do not mind.
        private static bool Present(object neighbour)
        {
            return neighbour != null;
        }

        // ---- the game's course ----

        public void BeginMode()
        {
            running = false;
            GameObject hudObject = GameObject.Find(GameplayController.kHudObject);
            hud = hudObject != null ? (GameHud)hudObject.GetComponent(typeof(GameHud)) : null;
            gameplay = (GameplayController)GetComponent(typeof(GameplayController));
            towerBuilder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            audio = application != null ? (GameAudio)application.GetComponent(typeof(GameAudio)) : null;
            // A restarted game keeps the marker it already has.
            marker = (BlockTargetMarker)GetComponent(typeof(BlockTargetMarker));
            if (!Present(marker))
                marker = (BlockTargetMarker)gameObject.AddComponent(typeof(BlockTargetMarker));
            marker.enabled = false;
            clock = (GameClock)GetComponent(typeof(GameClock));
            ResetGame();
            // Both saved towers hold the start tower, so that a collapse
            // forgiven in the first turns has a tower to go back to.
            TowerSaveState saves = (TowerSaveState)GetComponent(typeof(TowerSaveState));
            if (saves != null)
            {
                saves.CaptureState(0);
                saves.CaptureState(1);
            }
        }

        // What a begin and a restart share; leaves the game running.
        public void ResetGame()
        {
            running = false;
            chain = new int[4];
            historyCount = 0;
            if (Present(hud))
                hud.SetStackCount(0);
            FillColourPoints();
            comboCount = 0;
            streak = 0;
            streakTime = 0f;
            streakRunning = false;
            if (Present(hud))
                hud.SetMultiplierTextShown(false);
            if (Present(clock))
                clock.Stop();
            SetClock(kStartMinutes, 0);
            shieldPending = wildcardPending = false;
            shieldIndex = wildcardIndex = -1;
            totalScore = 0;
            coinsBooked = ProfileManager.coins;
            coins = ProfileManager.coins;
            if (coins == 0 && ProfileManager.stats[1] == 0)
                coins = kStarterCoins;
            if (Present(hud))
                hud.SetCoinCount(coins);
            bonusCoins = 0;
            rank = kStartRank;
            ClearHistory();
            running = true;
        }

        public void RestartMode()
        {
            running = false;
            if (Present(towerBuilder))
                towerBuilder.ResetTower();
            if (Present(marker))
                marker.enabled = false;
            HidePopups();
            turnPoints = 0;
            ResetGame();
        }

        public void EndMode()
        {
            SaveResults();
            HidePopups();
        }

        // Hands the game's coins to the profile while the game runs.
        public void SaveResults()
        {
            if (!running)
                return;
            ProfileManager.coins += coins - coinsBooked;
            coinsBooked = coins;
            ProfileManager.changeCount += 1;
        }

        public void EndPopup()
        {
            popupTimer = 0f;
        }

        // The clock has run out (touches of its last frame and later do nothing).
        public bool IsTimeUp()
        {
            return Present(clock) && clock.GetTotalMinutes() <= 0f;
        }

        // ---- dealing ----

        // Deals colours and power-ups to the 54 blocks.
        public void DealTargets()
        {
            entries = new TargetEntry[kBlocks];
            for (int n = 0; n < 600; ++n)
            {
                int a = Random.Range(0, kBlocks), b = Random.Range(0, kBlocks);
                int swap = colourDeck[a];
                colourDeck[a] = colourDeck[b];
                colourDeck[b] = swap;
            }
            for (int i = 0; i < kBlocks; ++i)
            {
                entries[i] = new TargetEntry();
                entries[i].colour = colourDeck[i];
            }
            // At most one power-up a layer; the marks are shared by the passes,
            // and a pass ends when no free layer is left, whatever the count.
            bool[] layerTaken = new bool[kLayers];
            int freeLayers = kLayers;
            foreach (int count in kDealOrder)
            {
                int power = count + 1;
                int wanted = ProfileManager.counters[count];
                for (int placed = 0; placed < wanted && freeLayers > 0;)
                {
                    int b = Random.Range(0, kBlocks);
                    if (layerTaken[b / 3] || entries[b].power != 0)
                        continue;
                    entries[b].power = power;
                    layerTaken[b / 3] = true;
                    --freeLayers;
                    ++placed;
                }
            }
        }

        public int ColourOf(int index)
        {
            return index >= 0 && index < kBlocks && entries != null ? entries[index].colour : -1;
        }

        public int PowerOf(int index)
        {
            return index >= 0 && index < kBlocks && entries != null ? entries[index].power : 0;
        }

        // ---- the turn's events ----

        public void TargetTouched(BlockRecord record)
        {
            if (IsTimeUp())
                return;
            target = record;
            if (record != null && Present(clock))
                clock.Resume();
        }

        public void ScorePush()
        {
            if (IsTimeUp() || target == null)
                return;
            turnPoints = 0;
            colourPopup = true;
            popupState = 0;
            popupTimer = kPopupLife;
            streakTime = kFullStreak;
            streakRunning = true;
            streak += 1;
            if (Present(hud))
                hud.SetMultiplierTextShown(true);
            RollBonusCoins();
            int colour = entries[target.index].colour;
            if (colour <= 3)
                lastColourPoints = (int)colourPoints[colour];
            AchievementTracker.Evaluate(3, colour);
            AchievementTracker.Evaluate(6, streak);
            if (streak == 5)
                Badge(0, 29);
            else if (streak == 10)
                Badge(1, 30);
            else if (streak == 15)
                Badge(2, 31);
            else
            {
                StopClip(27);
                StopClip(3);
                StopClip(4);
                StopClip(5);
                PlayClip(3 + Math.Min(streak - 1, 2), 0.8f);
            }
            turnPoints = lastColourPoints * streak;
            totalScore += turnPoints;
            AchievementTracker.Evaluate(5, 0);
        }

        private void Badge(int badge, int clip)
        {
            if (Present(hud))
                hud.SetEffectLevel(badge);
            PlayClip(clip, 1f);
        }

        // 1 coin for a block of kind 0 or 1, 2 or 3 for kind 2, 4 for kind 3.
        public void RollBonusCoins()
        {
            int kind = target.frictionClass;
            bonusCoins = kind <= 1 ? 1 : kind == 2 ? Random.Range(2, 4) : 4;
            if (bonusCoins > 0)
                coinPopupPending = true;
            coins += bonusCoins;
        }

        public void PlacementBonus()
        {
            if (IsTimeUp() || target == null)
                return;
            if (streak > 0)
            {
                placementPopup = true;
                popupState = 0;
                popupTimer = kPopupLife;
                lastPlacementPoints = kPlacementPoints;
                turnPoints += kPlacementPoints * streak;
                totalScore += kPlacementPoints * streak;
                AchievementTracker.Evaluate(5, 0);
            }
            TargetEntry entry = entries[target.index];
            history[historyCount] = entry.power == kPowerWildcard ? kWildcard : entry.colour;
            historyCount += 1;
            if (Present(hud))
                hud.SetStackCount(historyCount);
            ApplyPower();
        }

        public void ApplyPower()
        {
            int index = target.index;
            int power = entries[index].power;
            switch (power)
            {
            case kPowerStreak:
                streak += 2;
                AchievementTracker.Evaluate(6, streak);
                SetTarget(index, -1);
                UsePowerUp(0);
                break;
            case kPowerWildcard:
                wildcardPending = true;
                wildcardIndex = index;
                break;
            case kPowerShield:
                shieldPending = true;
                shieldIndex = index;
                break;
            case kPowerTime:
                if (Present(clock))
                    SetClock(clock.GetTotalMinutes(), clock.GetSeconds() + kTimeBonusSeconds);
                SetTarget(index, -1);
                UsePowerUp(2);
                break;
            default:
                return;
            }
            PlayClip(kPowerClips[power - 1], 1f);
            PlayClip(kPowerClips[power - 1], 1f);
            AchievementTracker.Evaluate(22, kPowerEvents[power - 1]);
        }

        private static void UsePowerUp(int count)
        {
            ProfileManager.SetCounter(count, ProfileManager.counters[count] - 1);
        }

        public void ScoreTurn()
        {
            if (IsTimeUp())
                return;
            if (Present(clock))
                SetClock(clock.GetTotalMinutes(), clock.GetSeconds() + kLayerBonusSeconds);
            lastComboPoints = ComboPoints();
            turnPoints += lastComboPoints * streak;
            totalScore += lastComboPoints * streak;
            AchievementTracker.Evaluate(5, 0);
            if (comboCount > 0 && Present(marker))
            {
                marker.ShowTargets(chain, Math.Min(comboCount, 4));
                marker.StartPulse();
            }
            comboPopup = true;
            popupState = 0;
            popupTimer = kPopupLife;
            ClearHistory();
        }

        public int ComboPoints()
        {
            if (wildcardPending)
            {
                if (history[0] == kWildcard)
                    history[0] = history[1];
                if (history[1] == kWildcard)
                    history[1] = history[0];
                if (history[2] == kWildcard)
                    history[2] = history[1];
                wildcardPending = false;
                SetTarget(wildcardIndex, history[2]);
                UsePowerUp(1);
            }
            bool combo = history[0] == history[1] && history[1] == history[2];
            if (combo && lastComboColour >= 0 && lastComboColour != history[0])
                comboCount = 0;
            lastComboColour = history[2];
            if (!combo)
            {
                comboCount = 0;
                return kNoComboPoints;
            }
            int e = comboCount;
            if (e > 3)
            {
                for (int k = 0; k < 3; ++k)
                    chain[k] = chain[k + 1];
                e = 3;
            }
            chain[e] = history[2];
            comboCount += 1;
            AchievementTracker.Evaluate(23, 0);
            return kComboPoints[Math.Min(comboCount, 4) - 1];
        }

        public void ConsumeShield()
        {
            if (!shieldPending)
                return;
            shieldPending = false;
            SetTarget(shieldIndex, -1);
            UsePowerUp(3);
            if (Present(hud))
                hud.SetEffectLevel(kShieldBadge);
        }

        // Recolours a block (colour -1 keeps its colour) and takes its power.
        public void SetTarget(int index, int colour)
        {
            TargetEntry entry = entries[index];
            if (colour >= 0 && colour < kColours)
                entry.colour = colour;
            entry.power = 0;
            if (Present(towerBuilder) && towerBuilder.blockRecords != null)
                towerBuilder.ReplaceVisual(towerBuilder.GetBlock(index), entry.colour);
        }

        public void SetClock(float minutes, float seconds)
        {
            clockMinutes = minutes;
            clockSeconds = seconds;
            if (!Present(clock))
                return;
            clock.SetTime((int)minutes, (int)seconds);
            clock.SetCountDirection(GameClock.kCountDown);
        }

        public void ClearHistory()
        {
            historyCount = 0;
            for (int k = 0; k < 3; ++k)
                history[k] = -1;
            if (Present(hud))
                hud.SetStackCount(0);
        }

        public void HidePopups()
        {
            if (Present(hud))
                hud.HideBonusTexts();
        }

        public string ClockText()
        {
            return Present(clock) ? clock.FormatTime() : "";
        }

        // ---- getters of the HUD ----

        public int GetScore()
        {
            return totalScore;
        }

        public int GetMultiplier()
        {
            return streak;
        }

        public int GetCoinTotal()
        {
            return coins;
        }

        public bool IsTimerRunning()
        {
            return streakRunning;
        }

        public int GetStreakTime()
        {
            return (int)streakTime;
        }

        public float GetTimeFraction()
        {
            return streakTime / kFullStreak;
        }

        public Vector3 GetBonusAnchor()
        {
            return popupPosition;
        }

        public int GetBonusA()
        {
            return lastColourPoints;
        }

        public int GetBonusB()
        {
            return lastPlacementPoints;
        }

        public int GetBonusC()
        {
            return lastComboPoints;
        }

        // ---- per frame ----

        void Update()
        {
            if (IsTimeUp())
            {
                SaveResults();
                if (Present(gameplay))
                    gameplay.SetState(GameplayController.kCollapsing);
                enabled = false;
                return;
            }
            UpdateRank();
            UpdatePopups(Time.deltaTime);
            DrainStreak(Time.deltaTime);
        }

        // The effect levels by the turn's points.
        public void UpdateRank()
        {
            int next = rank;
            if (rank != 5 && turnPoints >= 3500 && turnPoints < 15000)
                next = 5;
            else if (rank != 4 && turnPoints >= 15000 && turnPoints < 20000)
                next = 4;
            else if (rank != 3 && turnPoints >= 20000)
                next = 3;
            if (next == rank)
                return;
            rank = next;
            if (Present(hud))
                hud.SetEffectLevel(rank);
            PlayClip(28, 1f);
        }

        public void UpdatePopups(float dt)
        {
            if (!colourPopup && !comboPopup && !placementPopup)
                return;
            if (popupState == 0)
            {
                popupPosition = ProjectTarget();
                if (coinPopupPending)
                {
                    if (Present(hud))
                        hud.LaunchCoins(bonusCoins, popupPosition);
                    AchievementTracker.Evaluate(20, 0);
                    coinPopupPending = false;
                }
                popupState = 1;
                if (Present(hud))
                {
                    hud.SetBonusAShown(colourPopup);
                    hud.SetBonusBShown(placementPopup);
                    hud.SetBonusCShown(comboPopup);
                }
            }
            else if (popupState == 1)
            {
                float step = dt * kPopupSpeed;
                if (popupTimer > 0f)
                {
                    popupTimer -= step;
                    popupPosition.y += step * 10f;
                }
                else
                    popupState = 2;
            }
            else
            {
                popupTimer = 0f;
                colourPopup = comboPopup = placementPopup = false;
                if (Present(hud))
                {
                    hud.SetBonusAShown(false);
                    hud.SetBonusBShown(false);
                    hud.SetBonusCShown(false);
                }
            }
        }

        // Where the target block shows, in the 320 x 480 reference frame. The
        // block stands in the world, so the camera that shows the world
        // places it.
        private Vector3 ProjectTarget()
        {
            Camera eye = Camera.main;
            if (target == null || target.gameObject == null || eye == null)
                return popupPosition;
            Vector3 p = eye.WorldToScreenPoint(target.gameObject.transform.position);
            Vector2 scale = ApplicationController.referenceScale;
            return new Vector3(p.x * scale.x, p.y * scale.y, 0f);
        }

        // The streak factor: 0.525 at streak 1, 1 from streak 20 on.
        public static float StreakFactor(int streak)
        {
            return Math.Min(1f, streak / 40f + 0.5f);
        }

        public void DrainStreak(float dt)
        {
            if (!streakRunning)
                return;
            streakTime -= kDrainRate * dt * StreakFactor(streak);
            if (streakTime < 0f)
            {
                streakTime = 0f;
                streak = 0;
                streakRunning = false;
                if (Present(hud))
                    hud.SetMultiplierTextShown(false);
                StopClip(27);
                PlayClip(26, 1f);
            }
            else if (streakTime < kStreakWarning && dt > 0f)
                PlayClip(27, 1f);
        }

        private void PlayClip(int clip, float volume)
        {
            if (Present(audio))
                GameAudio.PlaySound(1, clip, 1f, volume, false);
        }

        private void StopClip(int clip)
        {
            if (Present(audio))
                GameAudio.StopSound(clip);
        }
    }
}
