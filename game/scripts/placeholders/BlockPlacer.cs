using MirelEngine;

namespace Vexil
{
    // Placeholder: its enable switch is used, and a placement that begins
    // again is counted.
    public class BlockPlacer : MonoBehaviour
    {
        public int placeStarts;

        public void BeginPlace()
        {
            ++placeStarts;
        }
    }
}
