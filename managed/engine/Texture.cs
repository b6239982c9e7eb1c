namespace MirelEngine
{
    public class Texture : Object
    {
    }
}
