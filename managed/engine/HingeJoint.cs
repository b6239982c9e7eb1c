namespace MirelEngine
{
    // Rotation about one axis, with an optional spring, motor and limits.
    public class HingeJoint : Joint
    {
    }
}
