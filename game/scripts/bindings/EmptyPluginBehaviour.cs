using MirelEngine;

namespace Vexil
{
    // A binding component with two empty members. Nothing calls it.
    public class EmptyPluginBehaviour : MonoBehaviour
    {
        void Start()
        {
        }

        void Update()
        {
        }
    }
}
