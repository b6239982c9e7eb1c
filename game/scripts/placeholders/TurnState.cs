using MirelEngine;

namespace Vexil
{
    // Placeholder of the local multi-player turns: players take turns in
    // order; a collapse drops the current player.
    public class TurnState : MonoBehaviour
    {
        public int playerCount;
        public int current;

        public void Begin(int players)
        {
            playerCount = players;
            current = 0;
        }

        // The first player still in the game: the winner once one is left.
        public int GetFirstActivePlayer()
        {
            return current;
        }

        public void Advance()
        {
            if (playerCount > 0)
                current = (current + 1) % playerCount;
        }

        public bool HasPlayersLeft()
        {
            playerCount -= 1;
            if (current >= playerCount)
                current = 0;
            return playerCount > 1;
        }
    }
}
