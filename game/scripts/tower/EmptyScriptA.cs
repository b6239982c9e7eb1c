using MirelEngine;

namespace Vexil
{
    // Carries no game logic: scene data attaches it to objects.
    public class EmptyScriptA : MonoBehaviour
    {
    }
}
