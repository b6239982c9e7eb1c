using MirelEngine;

namespace Vexil
{
    // Carries no game logic: scene data may attach it to objects.
    public class EmptyScriptD : MonoBehaviour
    {
        public virtual void Main()
        {
        }
    }
}
