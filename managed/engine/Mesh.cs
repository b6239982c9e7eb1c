namespace MirelEngine
{
    public class Mesh : Object
    {
    }
}
