using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The application shell's push notifications: the notifications received
    // or launched with, the icon's badge and the one alert, as the shell's
    // native entry points give them. Strings come back as fresh copies (null
    // when the notification has no such value).
    public class PNSPlugin : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern int PN_GetPushNotificationCount();

        [DllImport("__Internal")]
        public static extern string PN_GetNotificationAlert(int index);

        [DllImport("__Internal")]
        public static extern string PN_GetNotificationBadge(int index);

        [DllImport("__Internal")]
        public static extern string PN_GetNotificationSound(int index);

        [DllImport("__Internal")]
        public static extern string PN_GetNotificationCustomVal(int index);

        [DllImport("__Internal")]
        public static extern string PN_GetNotificationViewText(int index);

        [DllImport("__Internal")]
        public static extern int PN_GetNotificationBeenSeen(int index);

        [DllImport("__Internal")]
        public static extern void PN_SetNotificationBeenSeen(int index, int value);

        [DllImport("__Internal")]
        public static extern void PN_ClearNotification(int index);

        [DllImport("__Internal")]
        public static extern int PN_AlertsEnabled();

        [DllImport("__Internal")]
        public static extern int PN_SoundsEnabled();

        [DllImport("__Internal")]
        public static extern int PN_BadgesEnabled();

        [DllImport("__Internal")]
        public static extern void PN_SetBadgeNumber(int number);

        [DllImport("__Internal")]
        public static extern int PN_GetBadgeNumber();

        [DllImport("__Internal")]
        public static extern int PN_AlertOpen();

        [DllImport("__Internal")]
        public static extern int PN_GetAlertResult();

        [DllImport("__Internal")]
        public static extern void PN_AcknowledgeAlertResult();

        [DllImport("__Internal")]
        public static extern void PN_ShowAlert(int index);
    }
}
