namespace Vexil
{
    // Placeholder of the system-information binding: the device code comes
    // from the application controller's setting.
    public static class SysInfoLibPlugin
    {
        public static int platform;

        public static int SI_GetPlatform()
        {
            return platform;
        }

        // A screenshot asked for and not yet taken.
        public static bool screenshotRequested;

        public static bool SI_ScreenshotRequested()
        {
            return screenshotRequested;
        }
    }
}
