using MirelEngine;

namespace Vexil
{
    // Placeholder of the target game's rules: no targets, standard visuals.
    public class RandomTargetMode : MonoBehaviour
    {
        public void SetUp()
        {
        }

        public int VisualFor(int block)
        {
            return block >= 0 && block < TowerBuilder.kTowerBlocks ? 0 : -1;
        }

        // The blocks touched while the target game runs; no target game yet.
        public int touched;

        public void TargetTouched(BlockRecord block)
        {
            ++touched;
        }

        public int MarkerFor(int block)
        {
            return 0;
        }
    }
}
