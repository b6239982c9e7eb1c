using MirelEngine;

namespace Vexil
{
    // Placeholder of the new-game set-up: a fresh tower, block by block.
    public class QuadMarkerSpawner : MonoBehaviour
    {
        public void NewGame(TowerBuilder builder)
        {
            builder.ResetTower();
            while (builder.GetPlacedCount() < builder.totalBlocks)
                builder.PlaceNextBlock();
        }
    }
}
