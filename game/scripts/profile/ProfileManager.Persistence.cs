using System;
using System.IO;
using System.Text;
using System.Threading;
using MirelEngine;

namespace Vexil
{
    // The profile's file: one per player under the save folder, chosen by
    // the game-centre identity (a small file remembers the last one for a
    // start while sign-in is pending). The file starts with a checksum (the
    // CRC-32 of every later byte plus checksumAddend) and its format version;
    // every older format is read, the current one written.
    //
    // A file that cannot be read (missing, too short, damaged, of a version
    // this game does not know, or with counts its bytes cannot hold) gives a
    // fresh default profile; an existing such file is first moved aside as
    // a numbered copy ("Profile.dat.1", ".2", ...), so that nothing the
    // player had, and no file of a newer game, is ever written over.
    public partial class ProfileManager
    {
        private const string kDefaultProfileFolder = "Local/";
        private const string kProfileSeparator = "/";
        private const string kProfileFileName = "Profile.dat";
        private const string kLastProfileFileName = "Recent";
        private const string kDefaultProfileName = "Local";
        private const string kProfileKey = "VxProfile1";
        private const string kDefaultPlayerName = "Player";
        private const string kDebugName = "Debug";
        private const string kGroupReportEvent = "ProfileGroups";
        // Each group's key and the bar that parts it from the label: the
        // analytics module reads "key|value" pairs.
        private static readonly string[] s_GroupPrefixes = { "grpA|", "grpB|", "grpC|", "grpD|" };

        // The folder every save file lies in, ending in '/': the player's
        // documents folder, unless a tool or test points it elsewhere. Without
        // one (it could not be made) an IOException says so: no save lands
        // anywhere else.
        public static string saveFolder;

        public static string GetSaveFolder()
        {
            string folder = string.IsNullOrEmpty(saveFolder) ? Application.persistentDataPath : saveFolder;
            if (string.IsNullOrEmpty(folder))
                throw new IOException("there is no documents folder to keep saves in");
            // An ordinal test: a culture's comparison would build the
            // runtime's collation tables at start-up for one slash.
            return folder.EndsWith("/", StringComparison.Ordinal) ? folder : folder + "/";
        }

        // The save folder as the snapshot and tower saves name it.
        public static string GetSavePath()
        {
            return GetSaveFolder();
        }

        // A player name as a folder name: letters, digits, '-' and '_' stay,
        // every other character becomes '_' (so no name reaches outside the
        // save folder: "." and ".." become "_" and "__").
        public static string SafeProfileName(string name)
        {
            if (name == null)
                return null;
            StringBuilder safe = new StringBuilder(name.Length);
            foreach (char c in name)
                safe.Append((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                                    || c == '_'
                                ? c
                                : '_');
            return safe.ToString();
        }

        public static string ProfileFolderOf(string name)
        {
            return name == null ? GetSaveFolder() + kDefaultProfileFolder : GetSaveFolder() + name + kProfileSeparator;
        }

        public static string ProfileFileOf(string name)
        {
            return ProfileFolderOf(name) + kProfileFileName;
        }

        public static string LastProfileFile()
        {
            return GetSaveFolder() + kLastProfileFileName;
        }

        // The name of the profile of the current game-centre identity: none
        // without a game centre; while sign-in is pending the last one used.
        public static string GetProfileName()
        {
            if (!GCLibPlugin.GCLib_CheckSupported())
                return null;
            int authentication = GCLibPlugin.GCLib_GetAuthenticationResult();
            string name = null;
            if (authentication == 2)
                name = ReadLastProfileName();
            else if (authentication == 1)
                name = GCLibPlugin.GCLib_GetLocalPlayerPlayerID();
            return SafeProfileName(name);
        }

        private static string ReadLastProfileName()
        {
            string path = LastProfileFile();
            if (!SaveFileIO.FileExists(path))
                return null;
            try
            {
                SaveFileIO.Open(path, SaveFileIO.kRead);
                try
                {
                    return SaveFileIO.ReadString();
                }
                finally
                {
                    SaveFileIO.Close();
                }
            }
            catch (Exception error)
            {
                Debug.LogWarning("ProfileManager: the last profile's name is unreadable (" + error.Message + ")");
                return null;
            }
        }

        public static bool ProfileChangeNeeded()
        {
            if (!profileChecked)
            {
                profileChecked = true;
                return true;
            }
            if (!GCLibPlugin.GCLib_CheckSupported() || GCLibPlugin.GCLib_GetAuthenticationResult() != 1)
                return false;
            return profileName != GetProfileName();
        }

        public static void UpdateProfileSwitch()
        {
            profileReloaded = false;
            if (!ProfileChangeNeeded())
                return;
            if (changeCount > 0)
                SaveQuietly(profileName);
            profileName = GetProfileName();
            LoadProfile(profileName);
            syncRequested = true;
            syncRunning = false;
            submitRequested = true;
            submitRunning = false;
            profileReloaded = true;
        }

        // At pause and quit: a save that fails is logged, not thrown into the
        // application's handler.
        public static void SaveIfChanged()
        {
            WaitForBackgroundSave();
            if (changeCount <= 0)
                return;
            if (SaveQuietly(profileName))
                changeCount = 0;
        }

        // A save whose failure (a full or read-only disk) is logged rather
        // than thrown into the frame: the profile stays in memory. In the
        // background, only making the bytes and starting the write can fail
        // here; a failed write is logged when it is found.
        private static bool SaveQuietly(string name, bool background = false)
        {
            try
            {
                if (background)
                    SaveInBackground(name);
                else
                    SaveProfile(name);
                return true;
            }
            catch (Exception error)
            {
                Debug.LogError("ProfileManager: the profile could not be saved: " + error.Message);
                return false;
            }
        }

        private static void PrepareFolders(string name)
        {
            string folder = ProfileFolderOf(name);
            SaveFileIO.CreateOwnerOnlyFolder(GetSaveFolder());
            SaveFileIO.CreateOwnerOnlyFolder(folder);
            profileFolder = folder;
            SaveFileIO.SetScrambleKey(kProfileKey);
        }

        // Why this run keeps the profile in memory only (its file is
        // read-only, or a folder, or cannot be read); null while saves go to
        // the file. Said once, when the profile is loaded.
        private static string s_SavingOff;

        public static void SaveProfile(string name)
        {
            WaitForBackgroundSave();
            if (s_SavingOff != null)
            {
                changeCount = 0;
                return;
            }
            PrepareFolders(name);
            byte[] bytes = ProfileBytes();
            SaveFileIO.WriteWholeFile(ProfileFileOf(name), bytes, bytes.Length);
            changeCount = 0;
        }

        // The profile as its file holds it: items 1 to 30, made in memory,
        // with the checksum over them in front.
        private static byte[] ProfileBytes()
        {
            SaveFileIO.OpenMemory(null, SaveFileIO.kGrowableMemory);
            try
            {
                WriteProfile();
                int checksum = unchecked(SaveFileIO.ComputeCrc(4, SaveFileIO.GetPosition()) + checksumAddend);
                SaveFileIO.SeekFromStart(0);
                SaveFileIO.WriteInt(checksum);
                return SaveFileIO.GetMemoryBytes();
            }
            finally
            {
                SaveFileIO.Close();
            }
        }

        // The idle frame's save: the profile's bytes are made on the frame
        // and the file is written (flushed to disk, renamed into place) on a
        // thread of its own, so that the frame does not wait for the disk. A
        // later save takes the place of one not yet begun; every other save,
        // every load and the quit wait for the write first. A failed write is
        // logged on the main thread and leaves the profile marked changed.
        private static readonly object s_SaveLock = new object();
        private static string s_PendingSavePath;
        private static byte[] s_PendingSaveBytes;
        // A save is pending or being written.
        private static bool s_SaveWriting;
        private static string s_SaveError;
        // The writer's thread, started by the first idle save; it waits for
        // the next one for the rest of the run.
        private static Thread s_SaveWriter;

        public static void SaveInBackground(string name)
        {
            ReportBackgroundSaveError();
            if (s_SavingOff != null)
            {
                changeCount = 0;
                return;
            }
            PrepareFolders(name);
            byte[] bytes = ProfileBytes();
            string path = ProfileFileOf(name);
            if (s_SaveWriter == null)
            {
                Thread writer = new Thread(WritePendingSaves);
                writer.IsBackground = true;
                writer.Start();
                s_SaveWriter = writer;
            }
            lock (s_SaveLock)
            {
                s_PendingSavePath = path;
                s_PendingSaveBytes = bytes;
                s_SaveWriting = true;
                Monitor.PulseAll(s_SaveLock);
            }
            changeCount = 0;
        }

        private static void WritePendingSaves()
        {
            while (true)
            {
                string path;
                byte[] bytes;
                lock (s_SaveLock)
                {
                    while (s_PendingSaveBytes == null)
                        Monitor.Wait(s_SaveLock);
                    path = s_PendingSavePath;
                    bytes = s_PendingSaveBytes;
                    s_PendingSavePath = null;
                    s_PendingSaveBytes = null;
                }
                string failure = null;
                try
                {
                    SaveFileIO.WriteWholeFile(path, bytes, bytes.Length);
                }
                catch (Exception error)
                {
                    failure = error.Message;
                }
                lock (s_SaveLock)
                {
                    if (failure != null)
                        s_SaveError = failure;
                    if (s_PendingSaveBytes == null)
                    {
                        s_SaveWriting = false;
                        Monitor.PulseAll(s_SaveLock);
                    }
                }
            }
        }

        // Returns once no background save is pending or being written.
        public static void WaitForBackgroundSave()
        {
            lock (s_SaveLock)
            {
                while (s_SaveWriting)
                    Monitor.Wait(s_SaveLock);
            }
            ReportBackgroundSaveError();
        }

        // Logs a background save's failure once, here on the main thread.
        public static void ReportBackgroundSaveError()
        {
            string error;
            lock (s_SaveLock)
            {
                error = s_SaveError;
                s_SaveError = null;
            }
            if (error == null)
                return;
            Debug.LogError("ProfileManager: the profile could not be saved: " + error);
            if (changeCount <= 0)
                changeCount = 1;
        }

        // Items 1 to 30 of the current format; the checksum is written 0 and
        // filled in afterwards.
        private static void WriteProfile()
        {
            SaveFileIO.WriteInt(0);
            SaveFileIO.WriteFloat(formatVersion);
            SaveFileIO.WriteFloat(musicVolume);
            SaveFileIO.WriteFloat(soundVolume);
            SaveFileIO.WriteInt(statsSelection);
            SaveFileIO.WriteBool(spareFlag);
            SaveFileIO.WriteScrambledString(accountName);
            SaveFileIO.WriteScrambledString(accountPassword);
            SaveFileIO.WriteScrambledString(accountExtra);
            WriteInts(unlocks, unlockCount);
            SaveFileIO.WriteInt(boardCount);
            for (int board = 0; board < boardCount; ++board)
            {
                PMLeaderboardEntry best = bestScores[board];
                SaveFileIO.WriteString(best.name ?? "");
                SaveFileIO.WriteInt(best.score);
                SaveFileIO.WriteFloat(best.time);
                SaveFileIO.WriteInt(best.periodScore);
                SaveFileIO.WriteFloat(best.periodTime);
                SaveFileIO.WriteInt(best.period);
            }
            WriteInts(achievementsEarned, achievementCount);
            WriteInts(counters, counterCount);
            SaveFileIO.WriteInt(boardCount);
            SaveFileIO.WriteInt(localTableSize);
            for (int board = 0; board < boardCount; ++board)
                for (int i = 0; i < localTableSize; ++i)
                {
                    SaveFileIO.WriteString(localTables[board, i].name ?? "");
                    SaveFileIO.WriteInt(localTables[board, i].score);
                    SaveFileIO.WriteFloat(localTables[board, i].time);
                }
            SaveFileIO.WriteInt(friendCount);
            for (int i = 0; i < friendCount; ++i)
            {
                SaveFileIO.WriteInt(friends[i].id);
                SaveFileIO.WriteInt(friends[i].reserved);
                SaveFileIO.WriteInt(friends[i].wins);
                SaveFileIO.WriteInt(friends[i].losses);
                SaveFileIO.WriteInt(friends[i].streak);
            }
            SaveFileIO.WriteBool(analyticsEnabled);
            SaveFileIO.WriteBool(onlineScoresEnabled);
            WriteInts(stats, statCount);
            SaveFileIO.WriteInt(coins);
            SaveFileIO.WriteBool(clearedAtStartup);
            SaveFileIO.WriteBool(fullMotionEnabled);
            SaveFileIO.WriteInt(profileFlags);
        }

        private static void WriteInts(int[] values, int length)
        {
            SaveFileIO.WriteInt(length);
            for (int i = 0; i < length; ++i)
                SaveFileIO.WriteInt(values != null && i < values.Length ? values[i] : 0);
        }

        // Why a profile file was not taken; thrown by the reader.
        private class UnreadableProfile : Exception
        {
            public UnreadableProfile(string reason)
                : base(reason)
            {
            }
        }

        public static void LoadProfile(string name)
        {
            WaitForBackgroundSave();
            string file = null;
            try
            {
                PrepareFolders(name);
                file = ProfileFileOf(name);
            }
            catch (Exception error)
            {
                profileFolder = null;
                Debug.LogError("ProfileManager: " + error.Message + "; a new profile is kept for this run only");
            }
            accountName = null;
            accountPassword = null;
            accountExtra = null;
            UpdateDisplayName();
            unlocks = null;
            bestScores = null;
            achievementsEarned = null;
            counters = null;
            localTables = null;
            friends = null;
            friendCount = 0;
            stats = null;

            bool isNew = false;
            string failure = null;
            bool loadedReadOnly = false;
            s_SavingOff = null;
            if (file != null && Directory.Exists(file))
                s_SavingOff = "is a folder, not a profile: a new profile is kept for this run only";
            else if (file != null && !SaveFileIO.FileExists(file))
                failure = "";
            else if (file != null)
            {
                try
                {
                    float version = ReadProfileFile(file);
                    if (version == 1.0f || version == 1.1f)
                        isNew = true;
                    loadedReadOnly = SaveFileIO.IsReadOnly(file) || SaveFileIO.IsReadOnly(profileFolder);
                    if (loadedReadOnly)
                        s_SavingOff = "is read-only: it is loaded";
                }
                catch (UnauthorizedAccessException)
                {
                    // The player's own file, closed to this run: left as it is.
                    s_SavingOff = "cannot be read (no permission): a new profile is kept for this run only";
                }
                catch (Exception error)
                {
                    failure = error is UnreadableProfile || error is IOException || error is ArgumentException
                                      || error is InvalidOperationException
                                  ? error.Message
                                  : error.GetType().Name + ": " + error.Message;
                }
            }
            if (s_SavingOff != null)
            {
                Debug.LogWarning("ProfileManager: the profile " + file + " " + s_SavingOff
                                 + ", and saving is off for this run");
                if (!loadedReadOnly)
                {
                    CreateDefaultProfile();
                    isNew = true;
                }
            }
            else if (file == null)
            {
                CreateDefaultProfile();
                isNew = true;
            }
            else if (failure != null)
            {
                if (failure.Length > 0)
                    Debug.LogWarning("ProfileManager: the profile " + file + " is unreadable (" + failure
                                     + "); a new profile starts, the old file is kept as " + KeepAside(file));
                else
                    Debug.Log("ProfileManager: a new profile starts in " + profileFolder);
                CreateDefaultProfile();
                SaveQuietly(name);
                isNew = true;
            }
            else
            {
                if (accountPassword != null && !IsPasswordDigest(accountPassword))
                {
                    accountPassword = PasswordDigest(accountPassword);
                    changeCount += 1;
                }
                Debug.Log("ProfileManager: the profile in " + profileFolder + " is loaded: " + coins + " coins, "
                          + EarnedCount() + " of " + achievementCount + " achievements, flags " + profileFlags);
            }

            ResetBoardsAndNotices();
            MetricsPlugin.MP_SetEventLogging(analyticsEnabled ? 1 : 0);
            SysInfoLibPlugin.SI_SetScreenshotPath(profileFolder);
            if (isNew && analyticsEnabled)
                for (int group = 0; group < 4; ++group)
                    MetricsPlugin.MP_LogEvent(kGroupReportEvent,
                                              s_GroupPrefixes[group] + SysInfoLibPlugin.GetTestGroupLabel(group),
                                              0);
            if (file != null)
                WriteLastProfileName(name);
            if (debugUnlockAll)
            {
                for (int i = 0; i < achievementCount; ++i)
                    achievementsEarned[i] = 1;
                SubmitScore(0, kDebugName, 30, 30f);
                SubmitScore(1, kDebugName, 500, 30f);
            }
        }

        private static int EarnedCount()
        {
            int earned = 0;
            foreach (int value in achievementsEarned)
                earned += value == 1 ? 1 : 0;
            return earned;
        }

        // Moves an unreadable file aside under the first free numbered name;
        // says where it went, or why it could not be moved (it is then left
        // where it is and written over).
        private static string KeepAside(string file)
        {
            try
            {
                for (int n = 1;; ++n)
                {
                    string copy = file + "." + n;
                    if (!File.Exists(copy) && !Directory.Exists(copy))
                    {
                        File.Move(file, copy);
                        return copy;
                    }
                }
            }
            catch (Exception error)
            {
                return "nowhere: " + error.Message;
            }
        }

        private static void WriteLastProfileName(string name)
        {
            try
            {
                SaveFileIO.Open(LastProfileFile(), SaveFileIO.kWrite);
                try
                {
                    SaveFileIO.WriteString(name ?? kDefaultProfileName);
                }
                catch (Exception)
                {
                    SaveFileIO.Discard();
                    throw;
                }
                SaveFileIO.Close();
            }
            catch (Exception error)
            {
                Debug.LogError("ProfileManager: the last profile's name could not be saved: " + error.Message);
            }
        }

        // Reads the file into the profile's fields and gives its version; a
        // file this game cannot take throws.
        private static float ReadProfileFile(string file)
        {
            int length = SaveFileIO.GetFileLength(file);
            if (length < 8)
                throw new UnreadableProfile(length + " bytes, too short");
            SaveFileIO.Open(file, SaveFileIO.kRead);
            try
            {
                int expected = unchecked(SaveFileIO.ComputeCrc(4, length) + checksumAddend);
                if (SaveFileIO.ReadInt() != expected)
                    throw new UnreadableProfile("checksum mismatch");
                float version = SaveFileIO.ReadFloat();
                if (version != formatVersion)
                {
                    changeCount += 1;
                    SocialLibPlugin.SL_ResetRankMeDialogShowCount();
                }
                s_BytesLeft = length - 8;
                if (version == 1.5f || version == 1.51f)
                    ReadCurrentFormat(version == 1.51f);
                else if (version == 1.0f || version == 1.1f || version == 1.2f || version == 1.3f || version == 1.4f
                         || version == 1.41f)
                    ReadOlderFormat(version);
                else
                    throw new UnreadableProfile("format version "
                                                + version.ToString(System.Globalization.CultureInfo.InvariantCulture)
                                                + " is unknown");
                return version;
            }
            finally
            {
                SaveFileIO.Close();
            }
        }

        // The bytes after the version, for bounding counts read from them.
        private static int s_BytesLeft;

        private static int BytesLeft()
        {
            return s_BytesLeft - (SaveFileIO.GetPosition() - 8);
        }

        // A count of the file: never negative, never above the array's fixed
        // length (files of this game never hold one).
        private static int ReadCount(int fixedLength, string what)
        {
            int count = SaveFileIO.ReadInt();
            if (count < 0 || count > fixedLength)
                throw new UnreadableProfile(what + " count " + count + " is out of range");
            return count;
        }

        private static int[] ReadInts(int fixedLength, string what)
        {
            int count = ReadCount(fixedLength, what);
            int[] values = new int[fixedLength];
            for (int i = 0; i < count; ++i)
                values[i] = SaveFileIO.ReadInt();
            return values;
        }

        // A record's name as the screens can show it: names are entered with at
        // most GameSetupScreen.kNameLimit characters, and a longer one in a
        // file is cut well past that, so that a megabyte of name costs nothing
        // a frame.
        private const int kMaxStoredNameLength = 64;

        private static string BoundedName(string name)
        {
            return name != null && name.Length > kMaxStoredNameLength ? name.Substring(0, kMaxStoredNameLength) : name;
        }

        private static void ReadBestScores(bool withPeriods)
        {
            int count = ReadCount(boardCount, "best-record");
            bestScores = new PMLeaderboardEntry[boardCount];
            for (int board = 0; board < count; ++board)
            {
                bestScores[board].name = BoundedName(SaveFileIO.ReadString());
                bestScores[board].score = SaveFileIO.ReadInt();
                bestScores[board].time = SaveFileIO.ReadFloat();
                if (withPeriods)
                {
                    bestScores[board].periodScore = SaveFileIO.ReadInt();
                    bestScores[board].periodTime = SaveFileIO.ReadFloat();
                    bestScores[board].period = SaveFileIO.ReadInt();
                }
            }
        }

        private static void ReadTables()
        {
            int rows = ReadCount(boardCount, "table row");
            int columns = ReadCount(localTableSize, "table column");
            localTables = new PMLeaderboardEntry[boardCount, localTableSize];
            for (int board = 0; board < rows; ++board)
                for (int i = 0; i < columns; ++i)
                {
                    localTables[board, i].name = BoundedName(SaveFileIO.ReadString());
                    localTables[board, i].score = SaveFileIO.ReadInt();
                    localTables[board, i].time = SaveFileIO.ReadFloat();
                }
        }

        // friendCount records of five ints: the count is bounded by the bytes
        // left in the file.
        private static void ReadFriends(bool withRecords)
        {
            int count = SaveFileIO.ReadInt();
            if (!withRecords)
            {
                friendCount = 0;
                friends = null;
                return;
            }
            if (count < 0 || (long)count * 20 > BytesLeft())
                throw new UnreadableProfile("friend count " + count + " does not fit the file");
            friends = count == 0 ? null : new PMFriend[count];
            for (int i = 0; i < count; ++i)
            {
                friends[i].id = SaveFileIO.ReadInt();
                friends[i].reserved = SaveFileIO.ReadInt();
                friends[i].wins = SaveFileIO.ReadInt();
                friends[i].losses = SaveFileIO.ReadInt();
                friends[i].streak = SaveFileIO.ReadInt();
            }
            friendCount = count;
        }

        private static void ReadCurrentFormat(bool withExtra)
        {
            musicVolume = SaveFileIO.ReadFloat();
            soundVolume = SaveFileIO.ReadFloat();
            statsSelection = SaveFileIO.ReadInt();
            spareFlag = SaveFileIO.ReadBool();
            accountName = SaveFileIO.ReadScrambledString();
            accountPassword = SaveFileIO.ReadScrambledString();
            accountExtra = withExtra ? SaveFileIO.ReadScrambledString() : null;
            UpdateDisplayName();
            unlocks = ReadInts(unlockCount, "unlock");
            ReadBestScores(true);
            achievementsEarned = ReadInts(achievementCount, "achievement");
            counters = ReadInts(counterCount, "counter");
            ReadTables();
            ReadFriends(true);
            analyticsEnabled = SaveFileIO.ReadBool();
            onlineScoresEnabled = SaveFileIO.ReadBool();
            stats = ReadInts(statCount, "statistics");
            coins = SaveFileIO.ReadInt();
            clearedAtStartup = SaveFileIO.ReadBool();
            fullMotionEnabled = SaveFileIO.ReadBool();
            profileFlags = SaveFileIO.ReadInt();
        }

        private static void ReadOlderFormat(float version)
        {
            musicVolume = SaveFileIO.ReadFloat();
            soundVolume = SaveFileIO.ReadFloat();
            statsSelection = SaveFileIO.ReadInt();
            for (int i = 0; i < 3; ++i)
                SaveFileIO.ReadBool();
            for (int i = 0; i < 4; ++i)
                SaveFileIO.ReadInt();
            SaveFileIO.ReadBool();
            spareFlag = SaveFileIO.ReadBool();
            accountName = SaveFileIO.ReadScrambledString();
            accountPassword = SaveFileIO.ReadScrambledString();
            accountExtra = null;
            UpdateDisplayName();
            unlocks = ReadInts(unlockCount, "unlock");
            ReadBestScores(version == 1.4f || version == 1.41f);
            achievementsEarned = ReadInts(achievementCount, "achievement");
            counters = ReadInts(counterCount, "counter");
            int retired = SaveFileIO.ReadInt();
            if (retired < 0)
                throw new UnreadableProfile("retired list count " + retired + " is out of range");
            for (int i = 0; i < Math.Min(retired, legacyListLength); ++i)
                SaveFileIO.ReadInt();
            ReadTables();
            ReadFriends(version == 1.3f || version == 1.4f || version == 1.41f);
            analyticsEnabled = SaveFileIO.ReadBool();
            onlineScoresEnabled = SaveFileIO.ReadBool();
            stats = ReadInts(statCount, "statistics");
            SaveFileIO.ReadInt();
            coins = SaveFileIO.ReadInt();
            bool hasMotion = version != 1.0f;
            clearedAtStartup = hasMotion && SaveFileIO.ReadBool();
            fullMotionEnabled = hasMotion && SaveFileIO.ReadBool();
            profileFlags = version == 1.0f || version == 1.1f ? 0 : SaveFileIO.ReadInt();
        }

        // The profile a new player starts with.
        public static void CreateDefaultProfile()
        {
            musicVolume = 50f;
            soundVolume = 50f;
            statsSelection = 0;
            spareFlag = false;
            accountName = null;
            accountPassword = null;
            accountExtra = null;
            UpdateDisplayName();
            unlocks = new int[unlockCount];
            string player = kDefaultPlayerName;
            if (GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAllPlayerDataLoaded()
                && GCLibPlugin.GCLib_GetAuthenticationResult() == 1)
                player = GCLibPlugin.GCLib_GetLocalPlayerAlias();
            bestScores = new PMLeaderboardEntry[boardCount];
            for (int board = 0; board < boardCount; ++board)
                bestScores[board] = new PMLeaderboardEntry { name = player, score = scoreThresholds[board] };
            achievementsEarned = new int[achievementCount];
            counters = new int[counterCount];
            localTables = DefaultTables();
            friendCount = 0;
            friends = null;
            stats = new int[statCount];
            analyticsEnabled = true;
            onlineScoresEnabled = true;
            coins = 200;
            clearedAtStartup = false;
            fullMotionEnabled = false;
            profileFlags = 0;
        }
    }
}
