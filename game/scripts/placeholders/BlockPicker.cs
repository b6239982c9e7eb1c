using MirelEngine;

namespace Vexil
{
    // Placeholder of block picking: nothing is ever selected.
    public class BlockPicker : MonoBehaviour
    {
        public void PrepareProbes()
        {
        }

        public void ClearSelection()
        {
        }
    }
}
