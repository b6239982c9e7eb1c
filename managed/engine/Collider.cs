namespace MirelEngine
{
    // A collision shape of a game object. Its calls come with the physics
    // script interface.
    public partial class Collider : Component
    {
    }
}
