namespace MirelEngine
{
    // A light of the scene.
    public class Light : Behaviour
    {
    }
}
