using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The contacts and mail module's entry points. Results follow the module's
    // polling convention: 0 idle, 1 in progress, 2 failed, 3 sent or picked,
    // 4 cancelled, 5 saved as draft. Flags read as yes only when exactly 1.
    public class CLLibPlugin : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern void CL_Init();

        [DllImport("__Internal")]
        public static extern void CL_Shutdown();

        [DllImport("__Internal", EntryPoint = "CL_IsComposeMailSupported")]
        private static extern int CL_IsComposeMailSupportedFlag();

        public static bool CL_IsComposeMailSupported()
        {
            return CL_IsComposeMailSupportedFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "CL_CanComposeMail")]
        private static extern int CL_CanComposeMailFlag();

        public static bool CL_CanComposeMail()
        {
            return CL_CanComposeMailFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void CL_TriggerComposeMail(string to, string cc, string bcc, string subject, string body, [MarshalAs(UnmanagedType.I4)] bool isHtml, string attachmentPath, string attachmentMimeType, string attachmentName);

        [DllImport("__Internal")]
        public static extern int CL_GetTriggerComposeMailResult();

        [DllImport("__Internal")]
        public static extern void CL_AcknowledgeTriggerComposeMailResult();

        // The composer's results that end a mail: its first, and those from
        // kMailFirstEnding to kMailLastEnding (one still open is another).
        public const int kMailEnded = 0, kMailFirstEnding = 2, kMailLastEnding = 5;

        public static bool ComposeMailEnded(int result)
        {
            return result == kMailEnded || (result >= kMailFirstEnding && result <= kMailLastEnding);
        }

        [DllImport("__Internal")]
        public static extern void CL_TriggerOpenContacts();

        [DllImport("__Internal")]
        public static extern int CL_GetTriggerOpenContactsResult();

        [DllImport("__Internal", EntryPoint = "CL_GetTriggerOpenContactsValue")]
        private static extern IntPtr CL_GetTriggerOpenContactsValueText();

        public static string CL_GetTriggerOpenContactsValue()
        {
            return NativeText.Take(CL_GetTriggerOpenContactsValueText(), "CL_GetTriggerOpenContactsValue");
        }

        [DllImport("__Internal")]
        public static extern void CL_AcknowledgeTriggerOpenContactsResult();
    }
}
