using MirelEngine;

namespace Vexil
{
    // Placeholder of the start hint: records its calls.
    public class HintOverlay : MonoBehaviour
    {
        public void Place()
        {
            HudCalls.Record("HintPlace");
        }

        public void Show()
        {
            HudCalls.Record("HintShow");
        }

        public void Remove()
        {
            HudCalls.Record("HintRemove");
            Destroy(this);
        }
    }
}
