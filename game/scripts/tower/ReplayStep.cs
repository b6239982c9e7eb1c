namespace Vexil
{
    // The kinds of step a move replay is made of; the numbers are part of
    // the replay sequences.
    public enum ReplayStep
    {
        // The moved block travels from its starting pose to the recorded pose.
        SlideOut = 0,
        // A pause, then the moved block jumps above the tower top.
        Lift = 1,
        // The other blocks glide towards their final poses.
        SettleOthers = 2,
        // Every block glides towards its final pose, then the tower is set
        // to the final state and released.
        SettleAll = 3,
        // Every block is blended from its starting to its final pose.
        BlendAll = 4,
        // The other blocks glide to their final poses while the moved block
        // rises far above its own.
        RiseAbove = 5,
        Done = 6,
    }
}
