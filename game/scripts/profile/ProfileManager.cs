using System;
using System.Globalization;
using System.Security.Cryptography;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The one player profile of the running game: settings, progress,
    // statistics, friends, scores, the online account and the coin balance.
    // All of it is class-wide: the scripts of every screen read and write
    // the fields directly. The component (on the application object) exists
    // so that the engine calls its per-frame update, which loads and
    // switches profiles, saves them and keeps them in step with the game
    // centre and the leaderboard host.
    //
    // changeCount counts the changes since the last save: every setter adds
    // 1, scripts that write a field directly add 1 themselves; a save sets it
    // to 0.
    public partial class ProfileManager : MonoBehaviour
    {
        public static int changeCount;

        // ---- saved fields ----
        public static float musicVolume;
        public static float soundVolume;
        public static int statsSelection;
        public static bool spareFlag;
        public static bool clearedAtStartup;
        public static bool fullMotionEnabled;
        public static int profileFlags;
        public static int[] unlocks;
        public static PMLeaderboardEntry[] bestScores;
        public static PMLeaderboardEntry[,] localTables;
        public static int[] achievementsEarned;
        public static int[] counters;
        public static PMFriend[] friends;
        public static int friendCount;
        public static int[] stats;
        public static string accountName;
        // Never the password itself: its digest (see SetAccountPassword).
        public static string accountPassword;
        public static string accountExtra;
        public static int coins;
        public static bool analyticsEnabled;
        public static bool onlineScoresEnabled;

        // Derived from accountName; not saved.
        public static string displayName;
        // The variant of the last game started, and whether a local record
        // was saved since start-up; not saved.
        public static int lastVariant;
        public static bool recordSaved;

        // ---- fixed values ----
        public const int flagIndex0 = 0, flagIndex1 = 1, flagIndex2 = 2, flagIndex3 = 3, flagIndex4 = 4;
        public const int flagIndex5 = 5, flagIndex6 = 6, flagIndex7 = 7, flagIndex8 = 8, flagIndex9 = 9;
        public static readonly int[] scoreThresholds = { 18, 0 };
        public const int localTableSize = 10;
        public const int counterCount = 4;
        public const int statCount = 18;
        public const int unlockCount = 1;
        public const int boardCount = 2;
        public const int legacyListLength = 10;
        public const float submitTimeout = 4f;
        public const float formatVersion = 1.51f;
        public const int friendsBoardSize = 25;
        public const int checksumAddend = 0x5645584C;
        public static bool debugUnlockAll;

        // ---- run-time state ----
        public static string profileName;
        public static string profileFolder;
        public static bool profileChecked;
        public static bool profileReloaded;

        // ---- class-wide state ----

        static ProfileManager()
        {
            ResetClassState();
        }

        // Every class-wide field as a fresh run has it, before a profile is
        // loaded: the saved fields unset (volumes at half), no job, no
        // notice, no pending request, the platform's host, reachability and
        // device identifier. A background save is waited for first; the
        // save folder is kept where it was chosen.
        public static void ResetClassState()
        {
            WaitForBackgroundSave();
            if (pendingRequest != null)
                pendingRequest.Dispose();
            pendingRequest = null;
            changeCount = 0;
            musicVolume = 50f;
            soundVolume = 50f;
            statsSelection = 0;
            spareFlag = clearedAtStartup = fullMotionEnabled = false;
            profileFlags = 0;
            unlocks = null;
            bestScores = null;
            localTables = null;
            achievementsEarned = null;
            counters = null;
            friends = null;
            friendCount = 0;
            stats = null;
            accountName = accountPassword = accountExtra = displayName = null;
            coins = 0;
            analyticsEnabled = onlineScoresEnabled = false;
            lastVariant = 0;
            recordSaved = false;
            debugUnlockAll = false;
            profileName = profileFolder = null;
            profileChecked = profileReloaded = false;
            s_SavingOff = null;
            s_BytesLeft = 0;
            ResetRecordsState();
            ResetSyncState();
        }

        // A name that contains the account tag shows without its first three
        // characters. The tag is the one the game server and the online client
        // speak, so a name stored here reads the same on the wire.
        public const string kAccountTag = WireFormat.AccountTag;
        private const string kStripSetA = "\"'`\\";
        private const string kStripSetB = "<>&;";

        // ---- plain accessors ----
        public static void SetMusicVolume(float value)
        {
            musicVolume = value;
            changeCount += 1;
        }

        public static float GetMusicVolume()
        {
            return musicVolume;
        }

        public static void SetSoundVolume(float value)
        {
            soundVolume = value;
            changeCount += 1;
        }

        public static float GetSoundVolume()
        {
            return soundVolume;
        }

        public static void SetStatsSelection(int value)
        {
            statsSelection = value;
            changeCount += 1;
        }

        public static int GetStatsSelection()
        {
            return statsSelection;
        }

        public static void SetSpareFlag(bool value)
        {
            spareFlag = value;
            changeCount += 1;
        }

        public static bool GetSpareFlag()
        {
            return spareFlag;
        }

        public static void SetCoins(int value)
        {
            coins = value;
            changeCount += 1;
        }

        public static int GetCoins()
        {
            return coins;
        }

        public static void SetClearedAtStartup(bool value)
        {
            clearedAtStartup = value;
            changeCount += 1;
        }

        public static bool GetClearedAtStartup()
        {
            return clearedAtStartup;
        }

        public static void SetFullMotionEnabled(bool value)
        {
            fullMotionEnabled = value;
            changeCount += 1;
        }

        public static bool GetFullMotionEnabled()
        {
            return fullMotionEnabled;
        }

        public static void SetOnlineScoresEnabled(bool value)
        {
            onlineScoresEnabled = value;
            changeCount += 1;
        }

        public static bool GetOnlineScoresEnabled()
        {
            return onlineScoresEnabled;
        }

        public static void SetAccountExtra(string value)
        {
            accountExtra = value;
            changeCount += 1;
        }

        public static string GetAccountExtra()
        {
            return accountExtra;
        }

        // ---- accessors with more behaviour ----
        public static void SetAnalyticsEnabled(bool value)
        {
            analyticsEnabled = value;
            MetricsPlugin.MP_SetEventLogging(value ? 1 : 0);
            changeCount += 1;
        }

        public static bool GetAnalyticsEnabled()
        {
            return analyticsEnabled;
        }

        // The account name is kept in the file as 7-bit text: a name with
        // other characters would come back changed, so it is refused (false)
        // and nothing changes.
        public static bool SetAccountName(string value)
        {
            if (value != null)
                foreach (char c in value)
                    if (c > 127)
                    {
                        Debug.LogError("ProfileManager: an account name may hold only ASCII characters; it is not set");
                        return false;
                    }
            accountName = value;
            UpdateDisplayName();
            changeCount += 1;
            return true;
        }

        public static string GetAccountName()
        {
            return accountName;
        }

        public static string GetDisplayName()
        {
            return displayName;
        }

        // The password is never kept: the profile stores the digest of its
        // lower-case form (lowered by the invariant culture), which is what
        // the online requests send. Null stays null.
        public static void SetAccountPassword(string value)
        {
            accountPassword = value == null ? null : PasswordDigest(value);
            changeCount += 1;
        }

        public static string GetAccountPassword()
        {
            return accountPassword;
        }

        // SHA-256 of the UTF-8 bytes of the lower-case text, 64 lower-case
        // hexadecimal digits.
        public static string PasswordDigest(string password)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(password.ToLowerInvariant());
            using (SHA256 sha = SHA256.Create())
                return HexOf(sha.ComputeHash(bytes));
        }

        // Whether a stored text is already a password digest (files written
        // before passwords were digested hold the password itself).
        public static bool IsPasswordDigest(string text)
        {
            if (text == null || text.Length != 64)
                return false;
            foreach (char c in text)
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                    return false;
            return true;
        }

        private static string HexOf(byte[] digest)
        {
            StringBuilder text = new StringBuilder(digest.Length * 2);
            foreach (byte b in digest)
                text.Append(b.ToString("x2", CultureInfo.InvariantCulture));
            return text.ToString();
        }

        public static void SetAchievementEarned(int index, int value)
        {
            achievementsEarned[index] = value;
            changeCount += 1;
        }

        public static int GetAchievementEarned(int index)
        {
            return achievementsEarned[index];
        }

        public static void SetCounter(int index, int value)
        {
            counters[index] = value;
            changeCount += 1;
        }

        public static int GetCounter(int index)
        {
            return counters[index];
        }

        public static void SetStat(int index, int value)
        {
            stats[index] = value;
            changeCount += 1;
        }

        public static int GetStat(int index)
        {
            return stats[index];
        }

        public static void SetUnlocked(int index, bool value)
        {
            unlocks[index] = value ? 1 : 0;
            changeCount += 1;
        }

        public static bool IsUnlocked(int index)
        {
            return unlocks[index] == 1;
        }

        // ---- the ten flags of profileFlags ----
        public static void SetBit(int n)
        {
            profileFlags |= 1 << (n & 31);
        }

        public static void ClearBit(int n)
        {
            profileFlags &= ~(1 << (n & 31));
        }

        public static bool TestBit(int n)
        {
            return (profileFlags & (1 << (n & 31))) != 0;
        }

        private static void SetFlag(int n, bool value)
        {
            if (value)
                SetBit(n);
            else
                ClearBit(n);
            changeCount += 1;
        }

        // Flag 0: the motion camera was once switched on from the HUD.
        public static void SetFlag0(bool value) { SetFlag(flagIndex0, value); }
        public static bool GetFlag0() { return TestBit(flagIndex0); }
        public static void SetFlag1(bool value) { SetFlag(flagIndex1, value); }
        public static bool GetFlag1() { return TestBit(flagIndex1); }
        public static void SetFlag2(bool value) { SetFlag(flagIndex2, value); }
        public static bool GetFlag2() { return TestBit(flagIndex2); }
        // Flag 3: online results are held back from the online client.
        public static void SetFlag3(bool value) { SetFlag(flagIndex3, value); }
        public static bool GetFlag3() { return TestBit(flagIndex3); }
        public static void SetFlag4(bool value) { SetFlag(flagIndex4, value); }
        public static bool GetFlag4() { return TestBit(flagIndex4); }
        public static void SetFlag5(bool value) { SetFlag(flagIndex5, value); }
        public static bool GetFlag5() { return TestBit(flagIndex5); }
        public static void SetFlag6(bool value) { SetFlag(flagIndex6, value); }
        public static bool GetFlag6() { return TestBit(flagIndex6); }
        // Flag 7: the first game's tutorial is done.
        public static void SetFlag7(bool value) { SetFlag(flagIndex7, value); }
        public static bool GetFlag7() { return TestBit(flagIndex7); }
        // Flag 8: the drag hint has been introduced.
        public static void SetFlag8(bool value) { SetFlag(flagIndex8, value); }
        public static bool GetFlag8() { return TestBit(flagIndex8); }
        public static void SetFlag9(bool value) { SetFlag(flagIndex9, value); }
        public static bool GetFlag9() { return TestBit(flagIndex9); }

        public static bool GetProfileReloaded()
        {
            return profileReloaded;
        }

        public static string GetProfileFolder()
        {
            return profileFolder;
        }

        public static int GetLeaderboardPeriod()
        {
            return leaderboardPeriod;
        }

        // The online-play requests' shared secret: the device's setting, never
        // built into the game. Null when the settings give none.
        public static string GetSigningSecret()
        {
            return DeviceSettings.Get("signing_secret");
        }

        // ---- friends ----
        public static void AddFriend(int id)
        {
            PMFriend[] grown = new PMFriend[friendCount + 1];
            for (int i = 0; i < friendCount; ++i)
                grown[i] = friends[i];
            grown[friendCount] = new PMFriend { id = id };
            friends = grown;
            friendCount += 1;
            changeCount += 1;
        }

        public static void RemoveFriend(int id)
        {
            if (FindFriendIndex(id) < 0)
                return;
            PMFriend[] kept = new PMFriend[friendCount - 1];
            int copied = 0;
            for (int i = 0; i < friendCount; ++i)
                if (friends[i].id != id)
                    kept[copied++] = friends[i];
            friends = kept;
            friendCount = copied;
            changeCount += 1;
        }

        public static int FindFriendIndex(int id)
        {
            for (int i = 0; i < friendCount; ++i)
                if (friends[i].id == id)
                    return i;
            return -1;
        }

        public static bool IsFriend(int id)
        {
            return FindFriendIndex(id) >= 0;
        }

        public static int GetFriendCount()
        {
            return friendCount;
        }

        public static int GetFriendId(int i)
        {
            return i < 0 || i >= friendCount ? -1 : friends[i].id;
        }

        public static void RecordFriendWin(int id)
        {
            int i = FindFriendIndex(id);
            if (i < 0)
                return;
            friends[i].wins += 1;
            if (friends[i].streak < 0)
                friends[i].streak = 0;
            friends[i].streak += 1;
        }

        public static void RecordFriendLoss(int id)
        {
            int i = FindFriendIndex(id);
            if (i < 0)
                return;
            friends[i].losses += 1;
            if (friends[i].streak > 0)
                friends[i].streak = 0;
            friends[i].streak -= 1;
        }

        public static int GetFriendWins(int id)
        {
            int i = FindFriendIndex(id);
            return i < 0 ? 0 : friends[i].wins;
        }

        public static int GetFriendLosses(int id)
        {
            int i = FindFriendIndex(id);
            return i < 0 ? 0 : friends[i].losses;
        }

        public static int GetFriendStreak(int id)
        {
            int i = FindFriendIndex(id);
            return i < 0 ? 0 : friends[i].streak;
        }

        // ---- text helpers ----
        public static void UpdateDisplayName()
        {
            if (string.IsNullOrEmpty(accountName))
                displayName = null;
            else if (accountName.IndexOf(kAccountTag, StringComparison.Ordinal) >= 0)
                displayName = accountName.Length > 3 ? accountName.Substring(3) : "";
            else
                displayName = accountName;
        }

        public static string StripCharSetA(string text)
        {
            return Strip(text, kStripSetA);
        }

        public static string StripCharSetB(string text)
        {
            return Strip(text, kStripSetB);
        }

        private static string Strip(string text, string set)
        {
            if (text == null)
                return null;
            StringBuilder kept = new StringBuilder(text.Length);
            foreach (char c in text)
                if (set.IndexOf(c) < 0)
                    kept.Append(c);
            return kept.ToString();
        }

        public static bool IsBlank(string text)
        {
            if (text == null)
                return false;
            foreach (char c in text)
                if (c != ' ')
                    return false;
            return true;
        }
    }
}
