namespace MirelEngine
{
    // The base of scripts that are assets rather than components.
    public class ScriptableObject : Object
    {
    }
}
