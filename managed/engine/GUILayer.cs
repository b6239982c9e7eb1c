namespace MirelEngine
{
    // The camera component that draws the GUI elements over its scene.
    public class GUILayer : Behaviour
    {
    }
}
