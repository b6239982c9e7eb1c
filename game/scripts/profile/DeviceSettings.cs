using System.Runtime.InteropServices;

namespace Vexil
{
    // The device's settings (the machine, the hosts of the game's services,
    // the online-play requests' shared secret), as the player read them from
    // its settings file at start-up. Nothing of them is built into the game.
    public static class DeviceSettings
    {
        [DllImport("__Internal")]
        private static extern string Settings_GetValue(string key);

        // The value of a key, or null when the settings do not set it.
        public static string Get(string key)
        {
            if (key == null)
                return null;
            return Settings_GetValue(key);
        }
    }
}
