using MirelEngine;

namespace Vexil
{
    // The game session and the values that one level leaves for the next.
    public partial class ApplicationController
    {
        // What each selectable variant gives: the two block styles (blocks 0
        // to 26, blocks 27 to 53) and the scene variant (the impact sounds'
        // pair and the scene's look).
        public static readonly int[,] kVariantTable = {
            { 0, 1, 0 },
            { 1, 0, 1 },
            { 0, 0, 0 },
            { 1, 1, 1 },
        };
        // The width a player's name is shortened to, in 640 x 960 design pixels.
        public const float kNameWidth = 210f;

        public void BeginSoloSessionA()
        {
            session.mode = 30;
            SetSessionPlayerCount(1);
        }

        public void BeginSoloSessionB()
        {
            SetSessionPlayerCount(1);
            session.mode = 31;
        }

        public void SetDuoModeA()
        {
            session.mode = 32;
        }

        public void BeginDuoSessionB()
        {
            session.mode = 33;
            SetSessionPlayerCount(2);
        }

        public void EndSession()
        {
            session.mode = 0;
        }

        public bool IsSoloModeA()
        {
            return session.mode == 30;
        }

        public bool IsSoloModeB()
        {
            return session.mode == 31;
        }

        public bool IsDuoModeA()
        {
            return session.mode == 32;
        }

        public bool IsDuoModeB()
        {
            return session.mode == 33;
        }

        public bool HasNoSession()
        {
            return session.mode == 0;
        }

        public void SetSessionPlayerCount(int count)
        {
            if (count < 0)
                count = 0;
            session.playerCount = count;
            session.playerNames = new string[count];
            session.displayNames = new string[count];
            for (int i = 0; i < count; ++i)
            {
                session.playerNames[i] = "";
                session.displayNames[i] = "";
            }
        }

        public int GetSessionPlayerCount()
        {
            return session.playerCount;
        }

        public void SetPlayerName(int index, string name)
        {
            if (index < 0 || index >= session.playerCount || index >= session.playerNames.Length)
                return;
            session.playerNames[index] = name;
            session.displayNames[index] = GuiLabel.FitText(name, (int)(kNameWidth * layoutScale.x), 0);
        }

        public string GetPlayerName(int index)
        {
            return index >= 0 && index < session.playerNames.Length ? session.playerNames[index] : null;
        }

        public string GetPlayerDisplayName(int index)
        {
            return index >= 0 && index < session.playerNames.Length && index < session.displayNames.Length
                       ? session.displayNames[index]
                       : null;
        }

        public int GetActivePlayer()
        {
            return session.activePlayer;
        }

        public void SetActivePlayer(int index)
        {
            session.activePlayer = index;
        }

        public void SetBlockStyles(int a, int b)
        {
            blockStyles = new int[] { a, b };
        }

        public int[] GetBlockStyles()
        {
            return blockStyles;
        }

        // Choosing a variant sets the block styles it gives.
        public void SetSelectedVariant(int variant)
        {
            if (variant < 0 || variant >= kVariantTable.GetLength(0))
                return;
            session.selectedVariant = variant;
            ApplySelectedVariant();
        }

        private void ApplySelectedVariant()
        {
            int v = session.selectedVariant;
            if (v < 0 || v >= kVariantTable.GetLength(0))
                v = 0;
            SetBlockStyles(kVariantTable[v, 0], kVariantTable[v, 1]);
        }

        public int GetSceneVariant()
        {
            int v = session.selectedVariant;
            return v >= 0 && v < kVariantTable.GetLength(0) ? kVariantTable[v, 2] : 0;
        }

        public bool UseSceneVariant()
        {
            return GetSceneVariant() != 0;
        }

        public void ResetGameOption()
        {
            gameOption = 2;
        }

        public int GetGameOption()
        {
            return gameOption;
        }

        public void SetGameOption(int value)
        {
            gameOption = value;
        }

        public int GetScreenOption()
        {
            return screenOption;
        }

        public void SetScreenOption(int value)
        {
            screenOption = value;
        }

        // The first pair: a finished game's layers (tower games) or score
        // (the target game) and its minutes. The second: the last turn's.
        public int GetResultCountA()
        {
            return resultCountA;
        }

        public void SetResultCountA(int value)
        {
            resultCountA = value;
        }

        public float GetResultValueA()
        {
            return resultValueA;
        }

        public void SetResultValueA(float value)
        {
            resultValueA = value;
        }

        public int GetResultCountB()
        {
            return resultCountB;
        }

        public void SetResultCountB(int value)
        {
            resultCountB = value;
        }

        public float GetResultValueB()
        {
            return resultValueB;
        }

        public void SetResultValueB(float value)
        {
            resultValueB = value;
        }
    }
}
