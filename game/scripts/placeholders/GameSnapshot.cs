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

        // The block taken out of the tower, as it leaves.
        public static int takenIndex = -1;
        public static MirelEngine.Vector3 takenPosition;

        public static void RecordTakenBlock(BlockRecord block)
        {
            takenIndex = block.index;
            takenPosition = block.gameObject.transform.position;
        }
    }
}
