namespace MirelEngine
{
    // Makes its game object part of a network session: the view's ID, the
    // component whose state travels and who owns it live on the native side.
    public class NetworkView : Behaviour
    {
    }
}
