namespace Vexil
{
    // A message for the screens: from a push notification (kinds 2, 3, 5,
    // 6), the status poll (4) or the in-game menu (7); 0 is an empty slot.
    public class ClientMessage
    {
        public string text = "";
        public int kind;
        public int value;
    }

    // A set of game ids in a fixed array, free slots -1.
    public sealed class GameIdSet
    {
        public int[] slots;

        public GameIdSet(int capacity)
        {
            slots = new int[capacity];
            for (int i = 0; i < capacity; ++i)
                slots[i] = -1;
        }

        public bool Contains(int id)
        {
            foreach (int slot in slots)
                if (slot == id)
                    return true;
            return false;
        }

        // A full set takes nothing.
        public void Add(int id)
        {
            for (int i = 0; i < slots.Length; ++i)
            {
                if (slots[i] == -1)
                {
                    slots[i] = id;
                    return;
                }
            }
        }

        public void Remove(int id)
        {
            for (int i = 0; i < slots.Length; ++i)
            {
                if (slots[i] == id)
                {
                    slots[i] = -1;
                    return;
                }
            }
        }
    }

    // The messages the client keeps for the screens, a stack of fixed
    // capacity (a full stack takes no more), and the games it has told the
    // player or the opponent about.
    public sealed class ClientNotices
    {
        public ClientMessage[] messages;
        public int top = -1;
        public int capacity = 10;
        public static ClientMessage emptyMessage = new ClientMessage();

        // Games whose opponent has been reminded, and games whose end has
        // been announced with a message.
        public GameIdSet nudged = new GameIdSet(0);
        public GameIdSet announced = new GameIdSet(0);

        public void InitSets(int capacity)
        {
            nudged = new GameIdSet(capacity);
            announced = new GameIdSet(capacity);
        }

        public void InitMessages()
        {
            messages = new ClientMessage[capacity];
            for (int i = 0; i < messages.Length; ++i)
                messages[i] = new ClientMessage();
            top = -1;
            emptyMessage = new ClientMessage();
        }

        public void Push(int kind, string text, int value)
        {
            if (messages == null || top >= capacity - 1 || top >= messages.Length - 1)
                return;
            ++top;
            ClientMessage message = messages[top];
            message.kind = kind;
            message.text = text;
            message.value = value;
        }

        public void Pop()
        {
            if (top <= -1)
                return;
            ClientMessage message = messages[top];
            message.kind = 0;
            message.text = "";
            message.value = 0;
            --top;
        }

        public ClientMessage Peek()
        {
            return top > -1 ? messages[top] : emptyMessage;
        }

        public int Count() { return top + 1; }
    }
}
