using MirelEngine;

namespace Bench
{
    // A script with the cheapest useful Update: it counts its frames.
    public class Spinner : MonoBehaviour
    {
        public int frames;

        void Update()
        {
            frames++;
        }
    }
}
