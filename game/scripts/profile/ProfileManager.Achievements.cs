namespace Vexil
{
    // The catalogue of the game's 28 achievements: the identifier the game
    // centre knows each one by (registered in this order at start-up), its
    // title, its description before and after it is earned, its points and
    // its icon. Indexes outside 0 to 27 give null, or 0 points.
    public partial class ProfileManager
    {
        public const int achievementCount = 28;

        private static readonly string[] s_AchievementIds = {
            "tower21",   "tower24",   "tower31",    "tower24b", "tower27b",  "tower31b", "target10k",
            "target40k", "target100k", "collapse15", "single5", "single7",   "single10", "tower50",
            "target50",  "clock10",   "boards",     "marker",   "streak3",   "boardsTop", "tower40",
            "online10",  "games5",    "friends5",   "onlineWin", "online22", "rival5",   "onlineRun5" };

        private static readonly string[] s_AchievementTitles = {
            "Seven High",  "Eight Up",     "Eleven High", "Steady",   "Steadier",    "Steadiest",  "Ten Grand",
            "40 Grand",    "Top Scorer",   "Crash Test",  "Thin Ice", "Thinner Ice", "Toothpicks", "Tower Veteran",
            "Marksman",    "Ten Minutes",  "On the Board", "Marked",  "Hat Trick",   "Top of Both", "Skyscraper",
            "Regular",     "Browser",      "Social",      "First Win", "Online Heights", "Old Rivals", "Unbeaten" };

        private static readonly string[] s_AchievementToDo = {
            "Build a tower of 21 layers in a classic game.",
            "Build a tower of 24 layers in a classic game.",
            "Build a tower of 31 layers in a classic game.",
            "Reach 24 layers without a wobble.",
            "Reach 27 layers without a wobble.",
            "Reach 31 layers without a wobble.",
            "Score 10,000 points in a target game.",
            "Score 40,000 points in a target game.",
            "Score 100,000 points in a target game.",
            "Knock down 15 towers in all.",
            "Leave 5 layers of one block in a tower.",
            "Leave 7 one-block layers.",
            "Leave 10 layers of one block in a tower.",
            "Play 50 tower games.",
            "Play 50 target games.",
            "Keep a tower up for 10 minutes in a classic game.",
            "Enter both local leaderboards.",
            "Show the record marker in a game.",
            "Win 3 games in a row.",
            "Top both local leaderboards.",
            "Build a tower of 40 layers.",
            "Play 10 online games.",
            "Browse the news pages 5 times.",
            "Add 5 online friends.",
            "Win an online game.",
            "Reach 22 layers in an online game.",
            "Play 5 online games against the same friend.",
            "Win 5 online games in a row." };

        private static readonly string[] s_AchievementDone = {
            "You built a tower of 21 layers.",
            "You built a tower of 24 layers.",
            "You built a tower of 31 layers.",
            "24 layers without a wobble.",
            "27 layers without a wobble.",
            "31 layers without a wobble.",
            "You scored 10,000 points in a target game.",
            "You scored 40,000 points in a target game.",
            "You scored 100,000 points in a target game.",
            "You knocked down 15 towers in all.",
            "Your tower stood on 5 one-block layers.",
            "Your tower had 7 one-block layers.",
            "Your tower stood on 10 one-block layers.",
            "You played 50 tower games.",
            "You played 50 target games.",
            "Your tower stood for 10 minutes.",
            "You entered both local leaderboards.",
            "You showed the record marker.",
            "You won 3 games in a row.",
            "You topped both local leaderboards.",
            "You built a tower of 40 layers.",
            "You played 10 online games.",
            "You browsed the news pages 5 times.",
            "You added 5 online friends.",
            "You won an online game.",
            "You reached 22 layers in an online game.",
            "You played one friend 5 times online.",
            "You won 5 online games in a row." };

        private static readonly int[] s_AchievementPoints = {
            5, 15, 30, 5, 15, 30, 5, 15, 30, 10, 5, 10, 20, 20,
            20, 10, 10, 10, 15, 20, 50, 15, 25, 30, 20, 30, 40, 40 };

        private const string kAchievementIconFolder = "FrontEnd/Achievement";

        private static bool IsAchievementIndex(int index)
        {
            return index >= 0 && index < achievementCount;
        }

        // The game centre's identifier of the achievement.
        public static string GetAchievementName(int index)
        {
            return IsAchievementIndex(index) ? s_AchievementIds[index] : null;
        }

        public static string AchievementTitle(int index)
        {
            return IsAchievementIndex(index) ? s_AchievementTitles[index] : null;
        }

        public static string AchievementDescription(int index, bool earned)
        {
            if (!IsAchievementIndex(index))
                return null;
            return earned ? s_AchievementDone[index] : s_AchievementToDo[index];
        }

        public static int AchievementPoints(int index)
        {
            return IsAchievementIndex(index) ? s_AchievementPoints[index] : 0;
        }

        public static string AchievementIconPath(int index)
        {
            return IsAchievementIndex(index) ? kAchievementIconFolder + index : null;
        }
    }
}
