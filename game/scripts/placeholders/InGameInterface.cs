using System.Globalization;

namespace Vexil
{
    // Placeholder of the in-game interface: records what it is asked to show.
    public static class InGameInterface
    {
        public static void ShowScore(float score)
        {
            HudCalls.Record("ShowScore:" + score.ToString(CultureInfo.InvariantCulture));
        }

        public static void ShowTurnEnd()
        {
            HudCalls.Record("ShowTurnEnd");
        }

        public static void ShowPlayer(string name)
        {
            HudCalls.Record("ShowPlayer:" + name);
        }
    }
}
