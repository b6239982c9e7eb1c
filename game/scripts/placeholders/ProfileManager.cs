namespace Vexil
{
    // Placeholder of the player's profile: the motion-camera setting only.
    public static class ProfileManager
    {
        public static bool motionCamera;
    }
}
