namespace MirelEngine
{
    public class Component : Object
    {
    }
}
