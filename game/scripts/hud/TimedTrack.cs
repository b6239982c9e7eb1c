using MirelEngine;

namespace Vexil
{
    // A short looping path of segments that the tutorial's finger follows:
    // each segment runs from one point to another over its duration, the
    // finger pressing or not, its clock eased (slow start, slow last 40 %)
    // or not. Segments are set in index order, each starting where the one
    // before ended.
    public class TimedTrack
    {
        public int segmentCount;
        public Vector2[] fromPoints;
        public Vector2[] toPoints;
        public float[] startTimes;
        public float[] endTimes;
        public bool[] pressedFlags;
        public bool[] easedFlags;
        public float length;

        public TimedTrack(int count)
        {
            segmentCount = count;
            if (count > 0)
            {
                fromPoints = new Vector2[count];
                toPoints = new Vector2[count];
                startTimes = new float[count];
                endTimes = new float[count];
                pressedFlags = new bool[count];
                easedFlags = new bool[count];
            }
        }

        public virtual void SetSegment(int i, Vector2 from, Vector2 to, float duration, bool pressed, bool eased)
        {
            fromPoints[i] = from;
            toPoints[i] = to;
            pressedFlags[i] = pressed;
            easedFlags[i] = eased;
            startTimes[i] = i == 0 ? 0f : endTimes[i - 1];
            endTimes[i] = startTimes[i] + duration;
            length = endTimes[i];
        }

        // The first segment whose time span holds t (ends included); 0 when
        // none does.
        public int FindSegment(float t)
        {
            for (int i = 0; i < segmentCount; ++i)
            {
                if (startTimes[i] <= t && t <= endTimes[i])
                    return i;
            }
            return 0;
        }

        public virtual bool PressedAt(float t)
        {
            return pressedFlags[FindSegment(t)];
        }

        public virtual Vector2 PositionAt(float t)
        {
            int i = FindSegment(t);
            float u = Progress(i, t);
            Vector2 from = fromPoints[i], to = toPoints[i];
            float dx = to.x - from.x, dy = to.y - from.y;
            if (dx * dx + dy * dy < 1e-10f)
                return from;
            return new Vector2(from.x + dx * u, from.y + dy * u);
        }

        // How fast the clock runs at t: 1, or in an eased segment rising
        // over its first 10 % and falling over its last 40 %, never below 0.1.
        public virtual float SpeedAt(float t)
        {
            int i = FindSegment(t);
            if (!easedFlags[i])
                return 1f;
            float u = Progress(i, t);
            float speed;
            if (u <= 0.1f)
                speed = u / 0.1f;
            else if (u < 0.6f)
                speed = 1f;
            else
                speed = 1f - (u - 0.6f) / 0.4f;
            return Mathf.Max(speed, 0.1f);
        }

        private float Progress(int i, float t)
        {
            return (t - startTimes[i]) / (endTimes[i] - startTimes[i]);
        }
    }
}
