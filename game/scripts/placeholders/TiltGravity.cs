using MirelEngine;

namespace Vexil
{
    // Placeholder of the collapse's tilt: counts its time; steers nothing yet.
    public class TiltGravity : MonoBehaviour
    {
        public float baseGravity = -9.81f;
        // Seconds since the tilt began.
        public float elapsed;

        public void BeginTilt()
        {
            elapsed = 0f;
        }

        public void UpdateTilt()
        {
            elapsed += Time.deltaTime;
        }
    }
}
