using System;
using MirelEngine;

namespace Vexil
{
    // The heads-up display of the target game: score, clock, coin counter,
    // multiplier and three bonus texts, the streak bar, coins that fly down
    // to the counter and the pop-up banner. The game rules drive it through
    // the operations below and it reads their getters every frame.
    public class GameHud : MonoBehaviour
    {
        public const int kMaxCoins = 5;
        // Coins land at this height; a launch below it starts from it.
        public const float kLandingY = 64f;

        public RandomTargetMode targetMode;
        public int coinCount;
        public bool coinsFlying;
        public int coinsLaunched;
        public Vector3 coinOrigin;
        public int stackCount;
        public bool multiplierShown;
        public int effectLevel = -1;
        public bool bonusAShown, bonusBShown, bonusCShown;
        public int bonusMultiplierA, bonusMultiplierB, bonusMultiplierC;

        public void SetStackCount(int count)
        {
            stackCount = count;
        }

        public void SetMultiplierTextShown(bool shown)
        {
            multiplierShown = shown;
        }

        public void SetCoinCount(int n)
        {
            coinCount = n;
        }

        public void SetEffectLevel(int level)
        {
            effectLevel = level;
        }

        public void SetBonusAShown(bool shown)
        {
            bonusAShown = shown;
        }

        public void SetBonusBShown(bool shown)
        {
            bonusBShown = shown;
        }

        public void SetBonusCShown(bool shown)
        {
            bonusCShown = shown;
        }

        public void LaunchCoins(int n, Vector3 origin)
        {
            coinsLaunched = Math.Min(Math.Max(n, 0), kMaxCoins);
            coinOrigin = origin;
            coinsFlying = coinsLaunched > 0;
        }

        public void HideBonusTexts()
        {
            bonusAShown = bonusBShown = bonusCShown = false;
            multiplierShown = false;
            coinsFlying = false;
        }
    }
}
