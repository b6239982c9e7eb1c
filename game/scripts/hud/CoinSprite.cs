using MirelEngine;

namespace Vexil
{
    // One coin of the target game's HUD flying down to the coin counter:
    // whether it flies, where it is and how fast it goes (reference pixels
    // a second), and its animation frame (0 up to 8).
    public class CoinSprite
    {
        public bool active;
        public Vector3 position;
        public Vector3 velocity;
        public float frame;
    }
}
