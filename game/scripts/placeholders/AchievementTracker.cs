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
            RecordEvent(eventCode);
        }

        // The event window: the codes of this frame and of the last, seven a
        // page (an eighth code in one frame is dropped), flipped every frame
        // by the application controller.
        public const int eventPageSize = 7;
        public static int[][] eventPages;
        public static int currentPage;

        public static void CreateEventPages()
        {
            eventPages = new int[2][];
            for (int p = 0; p < 2; ++p)
            {
                eventPages[p] = new int[eventPageSize];
                for (int i = 0; i < eventPageSize; ++i)
                    eventPages[p][i] = -1;
            }
            currentPage = 0;
        }

        public static void RecordEvent(int code)
        {
            if (eventPages == null)
                return;
            int[] page = eventPages[currentPage];
            for (int i = 0; i < page.Length; ++i)
            {
                if (page[i] == -1)
                {
                    page[i] = code;
                    return;
                }
            }
        }

        public static void AdvanceEventPage()
        {
            if (eventPages == null)
                return;
            currentPage = 1 - currentPage;
            for (int i = 0; i < eventPageSize; ++i)
                eventPages[currentPage][i] = -1;
        }

        public static bool WasEventRecorded(int code, bool previousPage)
        {
            if (eventPages == null)
                return false;
            int[] page = eventPages[previousPage ? 1 - currentPage : currentPage];
            for (int i = 0; i < page.Length; ++i)
            {
                if (page[i] == code)
                    return true;
            }
            return false;
        }
    }
}
