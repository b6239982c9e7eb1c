namespace Vexil
{
    // Placeholder of a heads-up panel (button panel, in-game menu, share
    // screen): shown or hidden.
    public class HudPanel
    {
        public string name;
        public bool enabled;

        public HudPanel(string panelName)
        {
            name = panelName;
        }

        public void Show()
        {
            enabled = true;
            HudCalls.Record("Show:" + name);
        }

        public void Hide()
        {
            enabled = false;
            HudCalls.Record("Hide:" + name);
        }
    }
}
