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
    }
}
