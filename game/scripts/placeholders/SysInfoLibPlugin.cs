using MirelEngine;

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

        // The online-play host's roots, live (HTTPS) and test: settings of
        // the application object. Empty: no host is set.
        public static string asyncHostRoot = "";
        public static string asyncTestHostRoot = "";
        // Whether the web counts as reachable: -1 asks the platform's
        // reachability, 0 and 1 are a setting's answer.
        public static int webReachability = -1;

        // 1 when the web is reachable and there is a host to reach, else 0.
        public static int SI_IsConnectedToWeb()
        {
            if (string.IsNullOrEmpty(SI_GetAsynchHostRoot(0)))
                return 0;
            if (webReachability >= 0)
                return webReachability == 1 ? 1 : 0;
            return Application.internetReachability != NetworkReachability.NotReachable ? 1 : 0;
        }

        public static string SI_GetAsynchHostRoot(int test)
        {
            string root = test == 1 ? asyncTestHostRoot : asyncHostRoot;
            if (string.IsNullOrEmpty(root))
                root = DeviceSettings.Get(test == 1 ? "async_test_host_root" : "async_host_root") ?? "";
            return root;
        }

        // The device's identifier: the settings' machine name, else the
        // host's.
        public static string hardwareId;

        public static string SI_GetHardwareID()
        {
            if (!string.IsNullOrEmpty(hardwareId))
                return hardwareId;
            string machine = DeviceSettings.Get("machine");
            return string.IsNullOrEmpty(machine) ? System.Environment.MachineName : machine;
        }

        // The on-screen keyboard, over the engine's keyboard (portrait only;
        // one at a time).
        public static bool keyboardOpen;
        private static iPhoneKeyboard s_Keyboard;

        public static void OpenKeyboard(string text, int kind, string placeholder, bool autocorrection, bool multiline,
                                        bool secure, bool alert)
        {
            if (keyboardOpen)
                return;
            iPhoneKeyboard.autorotateToPortrait = true;
            iPhoneKeyboard.autorotateToPortraitUpsideDown = false;
            iPhoneKeyboard.autorotateToLandscapeLeft = false;
            iPhoneKeyboard.autorotateToLandscapeRight = false;
            s_Keyboard = iPhoneKeyboard.Open(text, (iPhoneKeyboardKind)kind, autocorrection, multiline, secure, alert,
                                             placeholder);
            keyboardOpen = true;
        }

        public static bool IsKeyboardDone()
        {
            return s_Keyboard != null && s_Keyboard.done;
        }

        public static string GetKeyboardText()
        {
            return s_Keyboard != null ? s_Keyboard.text : null;
        }

        public static void CloseKeyboard()
        {
            s_Keyboard = null;
            keyboardOpen = false;
        }
    }
}
