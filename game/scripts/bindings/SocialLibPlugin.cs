using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The social module's entry points: the session, friends and their
    // pictures, posting, cross-promotion and news, and the rating prompt.
    // Flags read as yes only when exactly 1; a picture is copied into the
    // caller's array, sized first from its byte size.
    public class SocialLibPlugin : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern void SL_Init();

        [DllImport("__Internal")]
        public static extern void SL_Shutdown();

        [DllImport("__Internal")]
        public static extern int SL_GetNewCrossSellCount();

        [DllImport("__Internal")]
        public static extern void SL_LaunchCrossSell();

        [DllImport("__Internal", EntryPoint = "SL_CanLaunchCrossSell")]
        private static extern int SL_CanLaunchCrossSellFlag();

        public static bool SL_CanLaunchCrossSell()
        {
            return SL_CanLaunchCrossSellFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_GrabbingCrossSellData")]
        private static extern int SL_GrabbingCrossSellDataFlag();

        public static bool SL_GrabbingCrossSellData()
        {
            return SL_GrabbingCrossSellDataFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_AcknowledgeCrossSell();

        [DllImport("__Internal", EntryPoint = "SL_HaveMajorNews")]
        private static extern int SL_HaveMajorNewsFlag();

        public static bool SL_HaveMajorNews()
        {
            return SL_HaveMajorNewsFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_HaveMinorNews")]
        private static extern int SL_HaveMinorNewsFlag();

        public static bool SL_HaveMinorNews()
        {
            return SL_HaveMinorNewsFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_LaunchNews();

        [DllImport("__Internal", EntryPoint = "SL_CanLaunchNews")]
        private static extern int SL_CanLaunchNewsFlag();

        public static bool SL_CanLaunchNews()
        {
            return SL_CanLaunchNewsFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_GrabbingNews")]
        private static extern int SL_GrabbingNewsFlag();

        public static bool SL_GrabbingNews()
        {
            return SL_GrabbingNewsFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_AcknowledgeNews();

        [DllImport("__Internal")]
        public static extern void SL_RequestFacebookDetails();

        [DllImport("__Internal", EntryPoint = "SL_RequestingFacebookDetails")]
        private static extern int SL_RequestingFacebookDetailsFlag();

        public static bool SL_RequestingFacebookDetails()
        {
            return SL_RequestingFacebookDetailsFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_RequestFacebookFriends();

        [DllImport("__Internal", EntryPoint = "SL_RequestingFacebookFriends")]
        private static extern int SL_RequestingFacebookFriendsFlag();

        public static bool SL_RequestingFacebookFriends()
        {
            return SL_RequestingFacebookFriendsFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_HaveFacebookFriends")]
        private static extern int SL_HaveFacebookFriendsFlag();

        public static bool SL_HaveFacebookFriends()
        {
            return SL_HaveFacebookFriendsFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern int SL_GetFacebookFriendCount();

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookFriendName")]
        private static extern IntPtr SL_GetFacebookFriendNameText(int index);

        public static string SL_GetFacebookFriendName(int index)
        {
            return NativeText.Take(SL_GetFacebookFriendNameText(index), "SL_GetFacebookFriendName");
        }

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookFriendID")]
        private static extern IntPtr SL_GetFacebookFriendIDText(int index);

        public static string SL_GetFacebookFriendID(int index)
        {
            return NativeText.Take(SL_GetFacebookFriendIDText(index), "SL_GetFacebookFriendID");
        }

        [DllImport("__Internal")]
        public static extern void SL_RequestFacebookFriendProfilePic(int index);

        [DllImport("__Internal", EntryPoint = "SL_RequestingFacebookFriendProfilePic")]
        private static extern int SL_RequestingFacebookFriendProfilePicFlag(int index);

        public static bool SL_RequestingFacebookFriendProfilePic(int index)
        {
            return SL_RequestingFacebookFriendProfilePicFlag(index) == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_FacebookFriendProfilePicRequestFailed")]
        private static extern int SL_FacebookFriendProfilePicRequestFailedFlag(int index);

        public static bool SL_FacebookFriendProfilePicRequestFailed(int index)
        {
            return SL_FacebookFriendProfilePicRequestFailedFlag(index) == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_HaveFacebookFriendProfilePic")]
        private static extern int SL_HaveFacebookFriendProfilePicFlag(int index);

        public static bool SL_HaveFacebookFriendProfilePic(int index)
        {
            return SL_HaveFacebookFriendProfilePicFlag(index) == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookFriendProfilePicPNG")]
        private static extern int SL_GetFacebookFriendProfilePicPNGFlag(int index, [In, Out] byte[] buffer);

        // The native side copies the picture's whole byte count: a buffer
        // shorter than that (sized before the picture changed) is refused.
        public static bool SL_GetFacebookFriendProfilePicPNG(int index, byte[] buffer)
        {
            if (buffer == null || buffer.Length < SL_GetFacebookFriendProfilePicPNGByteSize(index))
                return false;
            return SL_GetFacebookFriendProfilePicPNGFlag(index, buffer) == 1;
        }

        [DllImport("__Internal")]
        public static extern int SL_GetFacebookFriendProfilePicPNGByteSize(int index);

        [DllImport("__Internal")]
        public static extern int SL_GetFacebookFriendProfilePicPNGWidth(int index);

        [DllImport("__Internal")]
        public static extern int SL_GetFacebookFriendProfilePicPNGHeight(int index);

        [DllImport("__Internal")]
        public static extern void SL_ClearFacebookFriendProfilePic(int index);

        [DllImport("__Internal", EntryPoint = "SL_HaveFacebookDetails")]
        private static extern int SL_HaveFacebookDetailsFlag();

        public static bool SL_HaveFacebookDetails()
        {
            return SL_HaveFacebookDetailsFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookName")]
        private static extern IntPtr SL_GetFacebookNameText();

        public static string SL_GetFacebookName()
        {
            return NativeText.Take(SL_GetFacebookNameText(), "SL_GetFacebookName");
        }

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookID")]
        private static extern IntPtr SL_GetFacebookIDText();

        public static string SL_GetFacebookID()
        {
            return NativeText.Take(SL_GetFacebookIDText(), "SL_GetFacebookID");
        }

        [DllImport("__Internal", EntryPoint = "SL_GetFacebookEmail")]
        private static extern IntPtr SL_GetFacebookEmailText();

        public static string SL_GetFacebookEmail()
        {
            return NativeText.Take(SL_GetFacebookEmailText(), "SL_GetFacebookEmail");
        }

        [DllImport("__Internal")]
        public static extern void SL_LoginToFacebook();

        [DllImport("__Internal")]
        public static extern void SL_LogoutOfFacebook();

        [DllImport("__Internal")]
        public static extern void SL_PostToFacebook(string name, string link, string caption, string description, string imageSource, string imageLink);

        [DllImport("__Internal")]
        public static extern void SL_PublishImageToFacebook(string path);

        [DllImport("__Internal", EntryPoint = "SL_GetLastPublishedImageFacebookLink")]
        private static extern IntPtr SL_GetLastPublishedImageFacebookLinkText();

        public static string SL_GetLastPublishedImageFacebookLink()
        {
            return NativeText.Take(SL_GetLastPublishedImageFacebookLinkText(), "SL_GetLastPublishedImageFacebookLink");
        }

        [DllImport("__Internal", EntryPoint = "SL_IsPublishingImageToFacebook")]
        private static extern int SL_IsPublishingImageToFacebookFlag();

        public static bool SL_IsPublishingImageToFacebook()
        {
            return SL_IsPublishingImageToFacebookFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "SL_DidPublishToFacebook")]
        private static extern int SL_DidPublishToFacebookFlag();

        public static bool SL_DidPublishToFacebook()
        {
            return SL_DidPublishToFacebookFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_PostToUsersFacebook(string user, string message, string name, string link, string picture, string actionName, string actionLink);

        [DllImport("__Internal", EntryPoint = "SL_IsLoggingIntoFacebook")]
        private static extern int SL_IsLoggingIntoFacebookFlag();

        public static bool SL_IsLoggingIntoFacebook()
        {
            return SL_IsLoggingIntoFacebookFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void SL_ClearLoggingIntoFacebook();

        [DllImport("__Internal", EntryPoint = "SL_IsLoggedIntoFacebook")]
        private static extern int SL_IsLoggedIntoFacebookFlag();

        public static bool SL_IsLoggedIntoFacebook()
        {
            return SL_IsLoggedIntoFacebookFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern int SL_GetRankMeDialogShowCount();

        [DllImport("__Internal")]
        public static extern void SL_ResetRankMeDialogShowCount();

        [DllImport("__Internal")]
        public static extern void SL_ShowRankMeDialog();

        // How often the driver looks at the session, in seconds.
        const float RequestInterval = 0.3f;
        static float requestTimer;

        // Back from another application: a log-in left unfinished there no
        // longer counts as running.
        void OnApplicationPause(bool paused)
        {
            if (!paused && SL_IsLoggingIntoFacebook() && SysInfoLibPlugin.SI_DeviceIsMultitasking())
                SL_ClearLoggingIntoFacebook();
        }

        // Keeps the player's details, then the friends, loaded while logged
        // in and online: one request at a time.
        void Update()
        {
            requestTimer += Time.deltaTime;
            if (requestTimer < RequestInterval)
                return;
            requestTimer = 0f;
            if (!SL_IsLoggedIntoFacebook() || !SysInfoLibPlugin.SI_IsConnectedToWeb())
                return;
            if (SL_RequestingFacebookDetails() || SL_RequestingFacebookFriends())
                return;
            if (!SL_HaveFacebookDetails())
                SL_RequestFacebookDetails();
            else if (!SL_HaveFacebookFriends())
                SL_RequestFacebookFriends();
        }
    }
}
