using MirelEngine;

namespace Vexil
{
    // Leads from a pick collider back to its block.
    public class BlockTag : MonoBehaviour
    {
        public BlockRecord block;
        public int index;
    }
}
