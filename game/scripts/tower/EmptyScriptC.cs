using MirelEngine;

namespace Vexil
{
    // A component without behaviour, attached by scene data.
    public class EmptyScriptC : MonoBehaviour
    {
    }
}
