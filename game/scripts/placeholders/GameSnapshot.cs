namespace Vexil
{
    // Placeholder of the game snapshot file: keeps the selected block's index.
    public static class GameSnapshot
    {
        public static int blockIndex = -1;

        public static void SetBlockIndex(int index)
        {
            blockIndex = index;
        }
    }
}
