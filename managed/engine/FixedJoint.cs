namespace MirelEngine
{
    // Locks two bodies together.
    public class FixedJoint : Joint
    {
    }
}
