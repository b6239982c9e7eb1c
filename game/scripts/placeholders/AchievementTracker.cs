using System.Collections.Generic;

namespace Vexil
{
    // Placeholder of the achievements: counts the events it is told of and
    // keeps them in order, so that the play scene's events can be checked.
    public static class AchievementTracker
    {
        public static int events;
        public static int lastEvent = -1, lastValue;
        public static List<int> history = new List<int>();

        public static void Evaluate(int eventCode, int value)
        {
            ++events;
            lastEvent = eventCode;
            lastValue = value;
            history.Add(eventCode);
        }
    }
}
