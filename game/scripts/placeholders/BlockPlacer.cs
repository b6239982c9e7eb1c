using MirelEngine;

namespace Vexil
{
    // Placeholder: its enable switch is used, a placement that begins again
    // is counted and a handed-over block kept.
    public class BlockPlacer : MonoBehaviour
    {
        public int placeStarts;
        public BlockRecord placedBlock;

        public void TakeBlock(BlockRecord block)
        {
            placedBlock = block;
        }

        public void BeginPlace()
        {
            ++placeStarts;
        }
    }
}
