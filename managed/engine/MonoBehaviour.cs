namespace MirelEngine
{
    // The base of script components; a script instance is the managed face of
    // its native component.
    public class MonoBehaviour : Behaviour
    {
    }
}
