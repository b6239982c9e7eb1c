using MirelEngine;

namespace Vexil
{
    // Switches itself off when it starts; scene data puts it where a
    // component must exist but stay quiet.
    public class SelfDisabler : MonoBehaviour
    {
        void Start()
        {
            enabled = false;
        }
    }
}
