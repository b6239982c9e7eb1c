using MirelEngine;

namespace Vexil
{
    // Placeholder: only its enable switch is used so far.
    public class BlockPushController : MonoBehaviour
    {
    }
}
