using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The system-information module's entry points, and what the scripts
    // derive from them: test groups from the hardware identifier, a family
    // label for the device code, and the on-screen keyboard. Flags read as
    // yes only when exactly 1.
    public class SysInfoLibPlugin : MonoBehaviour
    {
        [DllImport("__Internal", EntryPoint = "SI_GetAppName")]
        private static extern IntPtr SI_GetAppNameText();

        public static string SI_GetAppName()
        {
            return NativeText.Take(SI_GetAppNameText(), "SI_GetAppName");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetAppVersion")]
        private static extern IntPtr SI_GetAppVersionText();

        public static string SI_GetAppVersion()
        {
            return NativeText.Take(SI_GetAppVersionText(), "SI_GetAppVersion");
        }

        [DllImport("__Internal")]
        public static extern int SI_GetPlatform();

        [DllImport("__Internal", EntryPoint = "SI_GetHardwareTypeString")]
        private static extern IntPtr SI_GetHardwareTypeStringText();

        public static string SI_GetHardwareTypeString()
        {
            return NativeText.Take(SI_GetHardwareTypeStringText(), "SI_GetHardwareTypeString");
        }

        [DllImport("__Internal", EntryPoint = "SI_DeviceIsMultitasking")]
        private static extern int SI_DeviceIsMultitaskingFlag();

        public static bool SI_DeviceIsMultitasking()
        {
            return SI_DeviceIsMultitaskingFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SI_GetHardwareID")]
        private static extern IntPtr SI_GetHardwareIDText();

        public static string SI_GetHardwareID()
        {
            return NativeText.Take(SI_GetHardwareIDText(), "SI_GetHardwareID");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetHardwareIDSHA1HashDigest")]
        private static extern IntPtr SI_GetHardwareIDSHA1HashDigestText();

        public static string SI_GetHardwareIDSHA1HashDigest()
        {
            return NativeText.Take(SI_GetHardwareIDSHA1HashDigestText(), "SI_GetHardwareIDSHA1HashDigest");
        }

        [DllImport("__Internal", EntryPoint = "SI_IsConnectedToWeb")]
        private static extern int SI_IsConnectedToWebFlag();

        public static bool SI_IsConnectedToWeb()
        {
            return SI_IsConnectedToWebFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SI_GetLeaderboardHostRoot")]
        private static extern IntPtr SI_GetLeaderboardHostRootText(int test);

        public static string SI_GetLeaderboardHostRoot(int test)
        {
            return NativeText.Take(SI_GetLeaderboardHostRootText(test), "SI_GetLeaderboardHostRoot");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetAsynchHostRoot")]
        private static extern IntPtr SI_GetAsynchHostRootText(int test);

        public static string SI_GetAsynchHostRoot(int test)
        {
            return NativeText.Take(SI_GetAsynchHostRootText(test), "SI_GetAsynchHostRoot");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetPNSHostRoot")]
        private static extern IntPtr SI_GetPNSHostRootText(int test);

        public static string SI_GetPNSHostRoot(int test)
        {
            return NativeText.Take(SI_GetPNSHostRootText(test), "SI_GetPNSHostRoot");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetBuildDate")]
        private static extern IntPtr SI_GetBuildDateText();

        public static string SI_GetBuildDate()
        {
            return NativeText.Take(SI_GetBuildDateText(), "SI_GetBuildDate");
        }

        [DllImport("__Internal", EntryPoint = "SI_GetBuildTime")]
        private static extern IntPtr SI_GetBuildTimeText();

        public static string SI_GetBuildTime()
        {
            return NativeText.Take(SI_GetBuildTimeText(), "SI_GetBuildTime");
        }

        [DllImport("__Internal")]
        public static extern void SI_SetScreenshotPath(string folder);

        [DllImport("__Internal")]
        public static extern void SI_GetScreenshot();

        [DllImport("__Internal", EntryPoint = "SI_HaveLastScreenshot")]
        private static extern int SI_HaveLastScreenshotFlag();

        public static bool SI_HaveLastScreenshot()
        {
            return SI_HaveLastScreenshotFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SI_GetLastScreenshotFilename")]
        private static extern IntPtr SI_GetLastScreenshotFilenameText();

        public static string SI_GetLastScreenshotFilename()
        {
            return NativeText.Take(SI_GetLastScreenshotFilenameText(), "SI_GetLastScreenshotFilename");
        }

        [DllImport("__Internal")]
        public static extern void SI_PutLastScreenshotInAlbum();

        [DllImport("__Internal")]
        public static extern void SI_RemoveLastScreenshot();

        [DllImport("__Internal")]
        public static extern void SI_RequestScreenshot();

        [DllImport("__Internal", EntryPoint = "SI_ScreenshotRequested")]
        private static extern int SI_ScreenshotRequestedFlag();

        public static bool SI_ScreenshotRequested()
        {
            return SI_ScreenshotRequestedFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SI_ClearScreenshotRequest();

        [DllImport("__Internal", EntryPoint = "SI_GetOpenURLReq")]
        private static extern IntPtr SI_GetOpenURLReqText();

        public static string SI_GetOpenURLReq()
        {
            return NativeText.Take(SI_GetOpenURLReqText(), "SI_GetOpenURLReq");
        }

        [DllImport("__Internal", EntryPoint = "SI_HaveOpenURLReq")]
        private static extern int SI_HaveOpenURLReqFlag();

        public static bool SI_HaveOpenURLReq()
        {
            return SI_HaveOpenURLReqFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SI_AcknowledgeOpenURLReq();

        [DllImport("__Internal", EntryPoint = "SI_AppIsHD")]
        private static extern int SI_AppIsHDFlag();

        public static bool SI_AppIsHD()
        {
            return SI_AppIsHDFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SI_GetAppPurchaseLink")]
        private static extern IntPtr SI_GetAppPurchaseLinkText();

        public static string SI_GetAppPurchaseLink()
        {
            return NativeText.Take(SI_GetAppPurchaseLinkText(), "SI_GetAppPurchaseLink");
        }

        [DllImport("__Internal")]
        public static extern void SI_GoToAppPurchaseLink();

        // ---- test groups and labels ----

        private static int[] s_TestGroups = { -1, -1, -1, -1 };

        // 0 or 1 for each of four groups (index 0 to 3): a bit of the hash of
        // the hardware identifier, the same on every run on one device.
        public static int GetTestGroup(int index)
        {
            if (index < 0 || index > 3)
                return 0;
            if (s_TestGroups[index] < 0)
            {
                int hash = HashOf(SI_GetHardwareID());
                s_TestGroups[index] = (hash >> (8 * index)) & 1;
            }
            return s_TestGroups[index];
        }

        // h = h * 31 + c over the text's UTF-16 code units, in 32 bits.
        public static int HashOf(string text)
        {
            int hash = 0;
            if (text != null)
                unchecked
                {
                    foreach (char c in text)
                        hash = hash * 31 + c;
                }
            return hash;
        }

        public static string GetTestGroupLabel(int index)
        {
            return GetTestGroup(index) == 0 ? "A" : "B";
        }

        public static string GetPlatformLabel()
        {
            return PlatformLabelOf(SI_GetPlatform());
        }

        public static string PlatformLabelOf(int code)
        {
            if (code >= 0 && code <= 3)
                return "iPod";
            if (code >= 4 && code <= 8)
                return "iPhone";
            if (code == 9 || code == 10)
                return "iPad";
            if (code == 11)
                return "Android";
            if (code == 12)
                return "PC";
            if (code == 13)
                return "Mac";
            return "Unknown";
        }

        // The binding's own version text; nothing reads it.
        public static string GetPluginVersion()
        {
            return "1.0";
        }

        public static int GetReserved()
        {
            return 0;
        }

        void Update()
        {
        }

        // ---- the on-screen keyboard ----

        public static bool keyboardOpen;
        private static iPhoneKeyboard s_Keyboard;

        // The engine's keyboard type for a kind of the scripts: 0 ASCII, 1
        // default, 2 e-mail address, 3 name and phone pad, 4 number pad, 5
        // numbers and punctuation, 6 phone pad, 7 URL; any other the default.
        public static int KeyboardTypeOf(int kind)
        {
            switch (kind)
            {
            case 0: return 1;
            case 1: return 0;
            case 2: return 7;
            case 3: return 6;
            case 4: return 4;
            case 5: return 2;
            case 6: return 5;
            case 7: return 3;
            default: return 0;
            }
        }

        public static void OpenKeyboard(string text, int kind, string placeholder, bool autocorrection, bool multiline,
                                        bool secure, bool alert)
        {
            if (keyboardOpen)
                return;
            iPhoneKeyboard keyboard = iPhoneKeyboard.Open(text, (iPhoneKeyboardKind)KeyboardTypeOf(kind), autocorrection,
                                                          multiline, secure, alert, placeholder);
            if (keyboard == null)
                return;
            iPhoneKeyboard.autorotateToPortrait = true;
            iPhoneKeyboard.autorotateToPortraitUpsideDown = false;
            iPhoneKeyboard.autorotateToLandscapeLeft = false;
            iPhoneKeyboard.autorotateToLandscapeRight = false;
            s_Keyboard = keyboard;
            keyboardOpen = true;
        }

        public static bool IsKeyboardOpen()
        {
            return keyboardOpen;
        }

        public static bool IsKeyboardDone()
        {
            return keyboardOpen && s_Keyboard != null && s_Keyboard.done;
        }

        public static string GetKeyboardText()
        {
            return keyboardOpen && s_Keyboard != null ? s_Keyboard.text : null;
        }

        public static void CloseKeyboard()
        {
            s_Keyboard = null;
            keyboardOpen = false;
        }

        // The launch statistics reporter (LaunchStatistics): the application
        // controller runs it at launch and whenever the application resumes.
        public static void ReportLaunchStatistics()
        {
            LaunchStatistics.Report();
        }

        // The statistics host's root (the settings'): the test host for 1.
        public static string GetStatisticsRoot(int test)
        {
            return LaunchStatistics.GetStatisticsRoot(test);
        }
    }
}
