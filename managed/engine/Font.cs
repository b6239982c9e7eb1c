namespace MirelEngine
{
    // A texture font that texts are drawn with.
    public class Font : Object
    {
    }
}
