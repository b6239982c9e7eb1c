using MirelEngine;
using Vexil;

namespace VexilTests
{
    // On the front end's object of a test data folder: once the front end
    // shows its first screen, the controller shows a popup (message, button
    // style, size from the level), which that screen then draws over itself.
    public class PopupProbe : MonoBehaviour
    {
        public int message = 3;
        public int buttons = 2;
        public int size;
        private bool m_Shown;

        void Update()
        {
            if (m_Shown)
                return;
            FrontEndController frontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (frontEnd == null || !frontEnd.initialised)
                return;
            m_Shown = true;
            frontEnd.ShowPopup(message, null, buttons, size);
            Debug.Log("popup probe: popup " + message + " shown");
        }
    }
}
