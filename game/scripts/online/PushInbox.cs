namespace Vexil
{
    // The push notifications that the platform received, as the online
    // client reads them.
    public class PushInbox
    {
        public virtual int Count()
        {
            return PNSPlugin.PN_GetPushNotificationCount();
        }

        public virtual string CustomValue(int index)
        {
            return PNSPlugin.PN_GetNotificationCustomVal(index);
        }

        public virtual string Alert(int index)
        {
            return PNSPlugin.PN_GetNotificationAlert(index);
        }

        public virtual bool BeenSeen(int index)
        {
            return PNSPlugin.PN_GetNotificationBeenSeen(index) != 0;
        }

        public virtual void Clear(int index)
        {
            PNSPlugin.PN_ClearNotification(index);
        }

        public virtual void SetBadgeNumber(int number)
        {
            PNSPlugin.PN_SetBadgeNumber(number);
        }

        public virtual bool AlertsEnabled()
        {
            return PNSPlugin.PN_AlertsEnabled() == 1;
        }
    }
}
