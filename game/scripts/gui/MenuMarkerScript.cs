using MirelEngine;

namespace Vexil
{
    // The screen component of screen code 1: it draws nothing and takes no
    // input, so the front end shows its background alone. It stays on the
    // front end's object, inert, until the object goes.
    public class MenuMarkerScript : MonoBehaviour
    {
        public virtual void Main()
        {
        }
    }
}
