using MirelEngine;

namespace Vexil
{
    // On the background camera's object: just before the camera culls, when
    // the frame's scripts have moved and laid out what the GUI pass will
    // draw, the background leaves out what the shown screen's opaque panels
    // are going to cover.
    public class MenuBackgroundCover : MonoBehaviour
    {
        void OnPreCull()
        {
            MenuBackground.CutCovers(Screen.width, Screen.height);
        }
    }
}
