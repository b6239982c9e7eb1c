namespace MirelEngine
{
    public class Material : Object
    {
    }
}
