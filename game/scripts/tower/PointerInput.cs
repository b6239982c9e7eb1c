using MirelEngine;

namespace Vexil
{
    // The frame's fingers as a small table of slots that every gesture
    // script reads the same way: where a finger went down, where it was last
    // frame and is now, and whether it is held, went down or came up in this
    // frame. The scene's controller refreshes it once a frame with
    // UpdatePointers before any reader runs, so that a reader can consume a
    // tap and later readers in the same frame no longer see it.
    //
    // A slot is bound to the platform's finger identifier: a finger keeps its
    // slot however far it moves and however close another finger comes. A
    // touch that fits no slot (a move or an end of a finger the table does not
    // know, a finger that went down and up between two frames, a finger beyond
    // the free slots) is skipped alone, so a quick tap never drops the other
    // fingers; a bound finger that the platform no longer reports counts as
    // lifted. A cancelled touch or a phase the table does not know drops the
    // whole table.
    public class PointerInput : MonoBehaviour
    {
        public static int MaxPointers = 10;

        public const int kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4;

        public Vector3[] startPosition;
        public Vector3[] previousPosition;
        public Vector3[] currentPosition;
        public Vector3[] dragOffset;
        public Vector3[] frameDelta;
        public bool[] active;
        // The finger identifier bound to each active slot.
        public int[] fingerId;
        public int count;
        public int heldMask;
        public int pressedMask;
        public int releasedMask;

        private int m_OldHeld;
        private readonly int[] m_Fingers = new int[MaxPointers];
        private readonly int[] m_Phases = new int[MaxPointers];
        private readonly Vector3[] m_Positions = new Vector3[MaxPointers];

        void Start()
        {
            Allocate();
        }

        public void Allocate()
        {
            startPosition = new Vector3[MaxPointers];
            previousPosition = new Vector3[MaxPointers];
            currentPosition = new Vector3[MaxPointers];
            dragOffset = new Vector3[MaxPointers];
            frameDelta = new Vector3[MaxPointers];
            active = new bool[MaxPointers];
            fingerId = new int[MaxPointers];
            ResetPointers();
        }

        // This frame's touches from the engine, in its touch order.
        public void UpdatePointers()
        {
            if (active == null)
                Allocate();
            int n = Mathf.Min(Input.touchCount, MaxPointers);
            for (int t = 0; t < n; ++t)
            {
                Touch touch = Input.GetTouch(t);
                Vector2 p = touch.position;
                m_Fingers[t] = touch.fingerId;
                m_Phases[t] = (int)touch.phase;
                m_Positions[t] = new Vector3(p.x, p.y, 0f);
            }
            ApplyTouches(m_Fingers, m_Phases, m_Positions, n);
        }

        // One frame's touches, in order, from any source: at most MaxPointers
        // of them are read.
        public void ApplyTouches(int[] fingers, int[] phases, Vector3[] positions, int n)
        {
            BeginPointerUpdate();
            n = Mathf.Min(n, MaxPointers);
            for (int t = 0; t < n; ++t)
                if (!ApplyTouch(fingers[t], phases[t], positions[t]))
                    return;
            EndPointerUpdate();
        }

        private void BeginPointerUpdate()
        {
            m_OldHeld = heldMask;
            heldMask = 0;
        }

        // False when the touch dropped the whole table: the update ends there.
        private bool ApplyTouch(int finger, int phase, Vector3 position)
        {
            int slot;
            switch (phase)
            {
            case kBegan:
                slot = SlotOfFinger(finger);
                if (slot < 0)
                    slot = FirstFreeSlot();
                if (slot < 0)
                    return true;
                active[slot] = true;
                fingerId[slot] = finger;
                dragOffset[slot] = Vector3.zero;
                frameDelta[slot] = Vector3.zero;
                startPosition[slot] = position;
                previousPosition[slot] = position;
                currentPosition[slot] = position;
                heldMask |= 1 << slot;
                return true;
            case kMoved:
            case kStationary:
                slot = SlotOfFinger(finger);
                if (slot < 0)
                    return true;
                previousPosition[slot] = currentPosition[slot];
                currentPosition[slot] = position;
                frameDelta[slot] = currentPosition[slot] - previousPosition[slot];
                dragOffset[slot] = currentPosition[slot] - startPosition[slot];
                heldMask |= 1 << slot;
                return true;
            case kEnded:
                slot = SlotOfFinger(finger);
                if (slot < 0)
                    return true;
                previousPosition[slot] = currentPosition[slot];
                active[slot] = false;
                heldMask &= ~(1 << slot);
                return true;
            default:
                // Cancelled, or a phase of no meaning here.
                ResetPointers();
                return false;
            }
        }

        private void EndPointerUpdate()
        {
            // A bound finger that no touch reported is gone: it comes up now.
            count = 0;
            for (int i = 0; i < MaxPointers; ++i)
            {
                if (active[i] && (heldMask & (1 << i)) == 0)
                {
                    previousPosition[i] = currentPosition[i];
                    active[i] = false;
                }
                if (active[i])
                    ++count;
            }
            pressedMask = heldMask & ~m_OldHeld;
            releasedMask = m_OldHeld & ~heldMask;
        }

        public void ResetPointers()
        {
            for (int i = 0; i < MaxPointers; ++i)
                active[i] = false;
            count = 0;
            heldMask = 0;
            pressedMask = 0;
            releasedMask = 0;
        }

        public int GetCount()
        {
            return count;
        }

        public Vector3 GetPosition(int slot)
        {
            return currentPosition[slot];
        }

        public Vector3 GetDragOffset(int slot)
        {
            return dragOffset[slot];
        }

        public Vector3 GetFrameDelta(int slot)
        {
            return frameDelta[slot];
        }

        public bool IsHeld(int slot)
        {
            return (heldMask & (1 << slot)) != 0;
        }

        public bool WasPressed(int slot)
        {
            return (pressedMask & (1 << slot)) != 0;
        }

        public bool WasReleased(int slot)
        {
            return (releasedMask & (1 << slot)) != 0;
        }

        public void Consume(int slot)
        {
            pressedMask &= ~(1 << slot);
            releasedMask &= ~(1 << slot);
        }

        public int FirstFreeSlot()
        {
            for (int i = 0; i < MaxPointers; ++i)
                if (!active[i])
                    return i;
            return -1;
        }

        public int NextActiveSlot(int after)
        {
            for (int i = after + 1; i < MaxPointers; ++i)
                if (i >= 0 && active[i])
                    return i;
            return -1;
        }

        public int NearestActiveSlot(Vector3 position)
        {
            float best = 100000000f;
            int slot = -1;
            for (int i = 0; i < MaxPointers; ++i)
            {
                if (!active[i])
                    continue;
                Vector3 d = currentPosition[i] - position;
                float sqr = d.x * d.x + d.y * d.y + d.z * d.z;
                if (sqr < best)
                {
                    best = sqr;
                    slot = i;
                }
            }
            return slot;
        }

        private int SlotOfFinger(int finger)
        {
            for (int i = 0; i < MaxPointers; ++i)
                if (active[i] && fingerId[i] == finger)
                    return i;
            return -1;
        }
    }
}
