using MirelEngine;

namespace Bench
{
    // Loops of internal calls, one kind a loop, for the call benchmark.
    public static class CallLoop
    {
        // Two calls a round: a structure property read and written.
        public static void LocalPositions(Transform transform, int rounds)
        {
            for (int i = 0; i < rounds; i++)
                transform.localPosition = transform.localPosition;
        }

        // An engine object result: the parent's wrapper.
        public static int Parents(Transform transform, int rounds)
        {
            int found = 0;
            for (int i = 0; i < rounds; i++)
                if ((object)transform.parent != null)
                    found++;
            return found;
        }

        // A number result.
        public static int ChildCounts(Transform transform, int rounds)
        {
            int total = 0;
            for (int i = 0; i < rounds; i++)
                total += transform.childCount;
            return total;
        }

        // A bool result.
        public static int Enabled(Behaviour behaviour, int rounds)
        {
            int total = 0;
            for (int i = 0; i < rounds; i++)
                if (behaviour.enabled)
                    total++;
            return total;
        }
    }
}
