namespace Vexil
{
    // Placeholder of what the online client needs of the game-centre and
    // social modules and of the profile: the local game-centre player
    // (the hardware identifier's digest, while a host is set), no social
    // identity, and the profile's account name and password.
    public static class OnlineIdentities
    {
        public static string accountName = "";
        public static string accountPassword = "";

        public static bool SocialAvailable()
        {
            return false;
        }

        public static string SocialId()
        {
            return "";
        }

        public static bool GameCentreAvailable()
        {
            return !string.IsNullOrEmpty(AsyncPlayClient.HostRoot());
        }

        public static string GameCentreId()
        {
            return "G:" + AsyncPlayClient.ComputeHash(AsyncPlayClient.hardwareId()).Substring(0, 16);
        }

        public static bool Available()
        {
            return SocialAvailable() || GameCentreAvailable();
        }

        public static string AccountName()
        {
            return accountName;
        }

        public static string AccountPassword()
        {
            return accountPassword;
        }
    }
}
