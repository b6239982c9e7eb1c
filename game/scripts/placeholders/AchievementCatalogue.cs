namespace Vexil
{
    // Placeholder of the achievement catalogue: the identifier (as the game
    // centre knows it) and the title of each of the 28 achievements.
    public static class AchievementCatalogue
    {
        public static readonly string[] Identifiers = {
            "tower21",    "tower24",      "tower31",     "tower24b",   "tower27b",     "tower31b",    "target10k",
            "target40k",  "target100k",   "collapse15",  "single5",    "single7",      "single10",    "tower50",
            "target50",   "clock10",      "boards",      "marker",     "streak3",      "boardsTop",   "tower40",
            "online10",   "games5",       "friends5",    "onlineWin",  "online22",     "rival5",      "onlineRun5" };

        public static readonly string[] Titles = {
            "Seven High", "Eight High",   "Eleven High", "Steady",     "Steadier",     "Steadiest",   "Ten Grand",
            "Forty Grand", "Top Scorer",  "Crash Test",  "Thin Ice",   "Thinner Ice",  "Toothpicks",  "Tower Veteran",
            "Sharpshooter", "Ten Minutes", "On the Board", "Marked",   "Hat Trick",    "Top of Both", "Skyscraper",
            "Regular",    "Browser",      "Social",      "First Win",  "Online Heights", "Old Rivals", "Unbeaten" };
    }
}
