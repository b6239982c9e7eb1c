namespace MirelEngine
{
    // Pushes its game object's body with fixed forces every fixed step.
    public class ConstantForce : Behaviour
    {
    }
}
