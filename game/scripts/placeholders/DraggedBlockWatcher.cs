using MirelEngine;

namespace Vexil
{
    // Placeholder: the tower builder only looks for it on the blocks to remove it.
    public class DraggedBlockWatcher : MonoBehaviour
    {
    }
}
