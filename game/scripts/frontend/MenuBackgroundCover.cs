using MirelEngine;

namespace Vexil
{
    // On the background camera's object: just before the camera culls, when
    // the frame's scripts have moved and laid out what the GUI pass will
    // draw, the background leaves out what the shown screen's opaque panels
    // are going to cover, or the whole of it where a popup's copy of what
    // lies under it is drawn.
    public class MenuBackgroundCover : MonoBehaviour
    {
        void OnPreCull()
        {
            MenuBackground.hiddenByCopy = FrontEndController.DecideUnderCopy(Screen.width, Screen.height);
            MenuBackground.CutCovers(Screen.width, Screen.height);
        }
    }
}
