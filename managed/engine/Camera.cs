namespace MirelEngine
{
    public class Camera : Behaviour
    {
    }
}
