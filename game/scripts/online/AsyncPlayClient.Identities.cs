using System;

namespace Vexil
{
    // Who the client speaks for: the profile's account name and password
    // digest, and the identities it links to the account, the social
    // network's user and the game centre's local player, each only while
    // signed in there (null otherwise).
    public partial class AsyncPlayClient
    {
        public static Func<string> socialIdentity;
        public static Func<string> gameCentreIdentity;

        private static string SignedInSocialIdentity()
        {
            return SocialLibPlugin.SL_IsLoggedIntoFacebook() && SocialLibPlugin.SL_HaveFacebookDetails()
                       ? SocialLibPlugin.SL_GetFacebookID()
                       : null;
        }

        private static string SignedInGameCentreIdentity()
        {
            return GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAuthenticated() &&
                           GCLibPlugin.GCLib_IsLocalPlayerLoaded()
                       ? GCLibPlugin.GCLib_GetLocalPlayerPlayerID()
                       : null;
        }

        public static bool HasLinkedIdentity()
        {
            return socialIdentity() != null || gameCentreIdentity() != null;
        }

        // The profile's account name and its display form.
        public static string AccountName()
        {
            return ProfileManager.GetAccountName() ?? "";
        }

        public static string OwnDisplayName()
        {
            return StripAccountTag(AccountName());
        }

        // The profile keeps a digest of the password, never the password.
        public static string AccountPassword()
        {
            return ProfileManager.GetAccountPassword() ?? "";
        }
    }
}
