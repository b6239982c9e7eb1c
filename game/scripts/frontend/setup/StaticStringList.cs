namespace Vexil
{
    // The player names of a two-player game on the game setup screen: two to
    // four players, each with a default name until one is typed. Removing a
    // player keeps the typed name stored; adding the player back restores
    // the default name.
    public class StaticStringList
    {
        public static int Capacity = 4;
        public const string kPlayerPrefix = "Player ";

        public string[] Items;
        public int Count;

        public StaticStringList()
        {
            Count = 0;
            Items = new string[Capacity];
            for (int i = 0; i < Capacity; ++i)
                Items[i] = DefaultName(i);
            AddPlayer();
            AddPlayer();
        }

        public static string DefaultName(int index)
        {
            return kPlayerPrefix + (index + 1);
        }

        public virtual void RemovePlayer()
        {
            if (Count > 2)
                Count -= 1;
        }

        public virtual void AddPlayer()
        {
            if (Count >= Capacity)
                return;
            Items[Count] = DefaultName(Count);
            Count += 1;
        }

        public virtual void Prepare()
        {
        }

        public virtual void SetName(int index, string name)
        {
            Items[index] = name;
        }

        public virtual string GetName(int index)
        {
            return Items[index];
        }

        public virtual int GetCount()
        {
            return Count;
        }
    }
}
