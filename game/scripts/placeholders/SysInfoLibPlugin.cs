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
