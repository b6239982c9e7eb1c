namespace Vexil
{
    // The current online game and the player's three game lists: 0 the
    // games awaiting the player's move, 1 those awaiting the opponent's,
    // 2 the finished ones.
    public class OnlineGameList
    {
        public string gameText;
        public string furtherText = "";
        public string currentOpponentName = "";
        public string currentOpponentDisplayName = "";
        public string previousOpponentName = "";
        public string previousOpponentDisplayName = "";
        public string ownLabel = "";
        public int[] gameCounts = new int[3];
        public OnlineGameArray[] gameLists = new OnlineGameArray[3];
        public int currentGameId = -1;
        public int gameCounter;
        public int gameInteger;
        public int currentOpponentId = -1;
        public float gameRealA, gameRealB, gameRealC, gameRealD;
        public bool opponentChosen;
        public bool gameLoaded;
        public bool gameFresh;
        public bool gameEnded;
        public bool secondFlag;
        public bool turnSent;
        public bool signedIn;
        public bool serverFlag;
        public int playerId = -1;
        public int ownValue3, ownValue1, ownValue2;
        public float ownReal1, ownReal2, ownReal3;
        public int noticeCounter;
        public int lastPollGameCount;

        // Clears the current game; the lists and the own player stay.
        public void Reset()
        {
            gameText = null;
            furtherText = "";
            previousOpponentName = currentOpponentName;
            previousOpponentDisplayName = currentOpponentDisplayName;
            currentOpponentName = "";
            currentOpponentDisplayName = "";
            currentGameId = -1;
            gameCounter = 0;
            gameInteger = 0;
            currentOpponentId = -1;
            gameRealA = gameRealB = gameRealC = gameRealD = 0f;
            opponentChosen = false;
            gameLoaded = false;
            gameFresh = false;
            gameEnded = false;
            secondFlag = false;
            turnSent = false;
        }

        // Appends a game to a list with free slots, then keeps the list in
        // order; a full list takes nothing.
        public void AddGame(int list, int gameId, int player2Id, string opponentName, string opponentDisplayName,
                            string unusedText, bool firstFlag, int recordInteger, int endPlayerId, bool unusedFlag)
        {
            OnlineGameRecord[] games = gameLists[list].games;
            if (gameCounts[list] >= games.Length)
                return;
            OnlineGameRecord record = new OnlineGameRecord();
            record.opponentName = opponentName;
            record.opponentDisplayName = opponentDisplayName;
            record.gameId = gameId;
            record.player1Id = playerId;
            record.player2Id = player2Id;
            record.endPlayerId = endPlayerId;
            record.recordInteger = recordInteger;
            record.firstFlag = firstFlag;
            // The player made this game: it is not one that waits for the
            // opponent to play first, so its card's play button opens it
            // at once, before the next poll lists it.
            record.thirdFlag = false;
            games[gameCounts[list]] = record;
            ++gameCounts[list];
            ++lastPollGameCount;
            SortGames(games, gameCounts[list]);
        }

        // Moves a game to the front of another list (the same record); a
        // full target list loses its last slot.
        public void MoveGame(int to, int from, int gameId, int value)
        {
            OnlineGameRecord[] source = gameLists[from].games;
            OnlineGameRecord found = null;
            for (int i = 0; i < gameCounts[from] && i < source.Length; ++i)
            {
                if (source[i] != null && source[i].gameId == gameId)
                {
                    found = source[i];
                    break;
                }
            }
            if (found == null)
                return;
            OnlineGameRecord[] target = gameLists[to].games;
            for (int k = target.Length - 1; k >= 1; --k)
                target[k] = target[k - 1];
            target[0] = found;
            if (to != 2)
                found.recordInteger = value;
            found.idleSeconds = 0;
            if (gameCounts[to] < target.Length)
                ++gameCounts[to];
            RemoveGame(from, gameId);
        }

        public void RemoveGame(int list, int gameId)
        {
            OnlineGameRecord[] games = gameLists[list].games;
            int count = gameCounts[list];
            for (int i = 0; i < count && i < games.Length; ++i)
            {
                if (games[i] == null || games[i].gameId != gameId)
                    continue;
                for (int j = i; j + 1 < count && j + 1 < games.Length; ++j)
                    games[j] = games[j + 1];
                --gameCounts[list];
                return;
            }
        }

        // Ascending by idle seconds (an exchange sort: equal keys are never
        // exchanged in one comparison).
        public static void SortGames(OnlineGameRecord[] games, int count)
        {
            for (int i = 0; i < count - 1; ++i)
            {
                for (int j = i; j < count; ++j)
                {
                    if (games[i].idleSeconds > games[j].idleSeconds)
                    {
                        OnlineGameRecord swap = games[i];
                        games[i] = games[j];
                        games[j] = swap;
                    }
                }
            }
        }
    }
}
