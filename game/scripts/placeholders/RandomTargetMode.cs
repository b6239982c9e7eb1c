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

        public int MarkerFor(int block)
        {
            return 0;
        }
    }
}
