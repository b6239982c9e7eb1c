namespace MirelEngine
{
    // A box-shaped collider. Its calls come with the physics script interface.
    public partial class BoxCollider : Collider
    {
    }
}
