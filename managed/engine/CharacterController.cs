namespace MirelEngine
{
    // A collider whose shape is a capsule that follows its transform.
    public class CharacterController : Collider
    {
    }
}
