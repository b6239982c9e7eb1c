namespace Vexil
{
    // Placeholder of the HUD set-up: keeps the panels and records its calls.
    public static class HudSetup
    {
        public static HudPanel buttonPanel = new HudPanel("ButtonPanel");
        public static HudPanel inGameMenu = new HudPanel("InGameMenu");
        public static HudPanel shareScreen = new HudPanel("ShareScreen");

        public static void Setup()
        {
            HudCalls.Record("Setup");
        }

        public static void RefreshInterface()
        {
            HudCalls.Record("RefreshInterface");
        }

        public static void ShowInGameMenu()
        {
            inGameMenu.Show();
        }

        public static void ShowButtonPanel()
        {
            buttonPanel.Show();
        }

        public static void ShowSide(int side)
        {
            HudCalls.Record("ShowSide:" + side);
        }
    }
}
