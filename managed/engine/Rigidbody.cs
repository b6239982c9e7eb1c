namespace MirelEngine
{
    // A simulated body; the engine moves its transform. Its calls come with
    // the physics script interface.
    public partial class Rigidbody : Component
    {
    }
}
