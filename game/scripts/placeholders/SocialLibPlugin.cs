namespace Vexil
{
    // Placeholder of the social module's binding: the rating prompt's show
    // count, which the profile resets when it reads an older file.
    public static class SocialLibPlugin
    {
        public static int rankMeDialogShowCount;

        public static void SL_ResetRankMeDialogShowCount()
        {
            rankMeDialogShowCount = 0;
        }
    }
}
