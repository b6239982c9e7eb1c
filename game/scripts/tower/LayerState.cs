namespace Vexil
{
    // A saved layer: its blocks' indices by slot (slots at or beyond
    // blockCount keep whatever they held), whether it carried the centre of
    // the layer above and how many blocks it held.
    public class LayerState
    {
        public int[] blockIndices = new int[3];
        // Kept in memory only: the file does not carry it.
        public int grouped;
        public bool centreSupported;
        public int blockCount;

        public void CopyFrom(LayerState other, bool keepGrouped)
        {
            for (int k = 0; k < 3; ++k)
                blockIndices[k] = other.blockIndices[k];
            if (!keepGrouped)
                grouped = other.grouped;
            centreSupported = other.centreSupported;
            blockCount = other.blockCount;
        }
    }
}
