namespace Vexil
{
    // The profile's record of an online friend: the games played against
    // them and the current series (positive: wins in a row, negative:
    // losses in a row).
    public struct PMFriend
    {
        public int id;
        // Always 0; kept so that the record keeps its five words on disk.
        public int reserved;
        public int wins;
        public int losses;
        public int streak;
    }
}
