namespace Vexil
{
    // Placeholder of the achievements: counts the events it is told of.
    public static class AchievementTracker
    {
        public static int events;
        public static int lastEvent = -1, lastValue;

        public static void Evaluate(int eventCode, int value)
        {
            ++events;
            lastEvent = eventCode;
            lastValue = value;
        }
    }
}
