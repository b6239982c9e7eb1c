using MirelEngine;

namespace Vexil
{
    // On the background camera's object: just before the camera culls, when
    // the frame's scripts have moved and laid out what the GUI pass will
    // draw, the background leaves out what the shown screen's opaque panels
    // are going to cover, or the whole of it where a popup's copy of what
    // lies under it, or a still screen's copy of itself, is drawn.
    public class MenuBackgroundCover : MonoBehaviour
    {
        void OnPreCull()
        {
            bool under = FrontEndController.DecideUnderCopy(Screen.width, Screen.height);
            bool still = FrontEndController.DecideStillCopy(Screen.width, Screen.height, under);
            MenuBackground.hiddenByCopy = under || still;
            MenuBackground.CutCovers(Screen.width, Screen.height);
        }
    }
}
