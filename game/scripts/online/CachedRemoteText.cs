using System;
using System.IO;
using System.Text.RegularExpressions;
using MirelEngine;

namespace Vexil
{
    // The list of words that are masked in what the player types before it
    // leaves the device, with a small word wrap. The list is a text file on
    // the online-play host: downloaded when the device is online, kept in a
    // cache file in the documents folder, loaded from there when offline, and
    // fetched again on a resume when the cached copy is more than 7 whole
    // days old. A failed download (an error, a time-out, an empty or
    // oversized reply) leaves the list as it was; the host is asked again
    // after kRetrySeconds, or at the next resume, not every frame.
    // The state is static: every instance (the level puts one on the
    // application object) shares one list.
    public class CachedRemoteText : MonoBehaviour
    {
        // The list's path below the host root, and the cache file's name in
        // the documents folder.
        public const string kListPath = "words.txt";
        public const string kCacheFileName = "/CachedWords.dat";
        // Entries are separated by white space; empty entries are skipped.
        public const string kSeparatorPattern = @"\s";
        public const string kSkipEntry = "";
        // In a list word, "*" stands for any one letter or digit, and "?" and
        // "+" for up to three characters that are no letters or digits
        // (spaces, dots, dashes, underscores), which people put between
        // letters. The markers are the escaped forms of those characters.
        public const string kAnyLetterMarker = @"\*";
        public const string kAnyLetterExpansion = @"\w";
        public const string kGapMarker = @"\?";
        public const string kOtherGapMarker = @"\+";
        public const string kGapExpansion = @"[\W_]{0,3}";
        public const string kWordSeparator = " ";
        public const string kLineSeparator = "\n";
        // A cached copy older than this many whole days is fetched again.
        public const int kMaxCacheDays = 7;
        // After a failed download the host is asked again this much later
        // (real seconds), or at the next resume.
        public const float kRetrySeconds = 60f;
        // A download still running after this many real seconds is dropped.
        public const float kDownloadTimeoutSeconds = 30f;
        // A reply longer than this (characters) is no word list.
        public const int kMaxListLength = 65536;

        public static WWW download;
        public static string[] patterns;
        public static int patternCount;
        public static bool loaded;
        public static bool needsRefresh;
        // Null until first used: then the documents folder and the file name.
        public static string cachePath;
        // The real time before which no download starts, and when the
        // running one started.
        public static float nextDownloadTime;
        public static float downloadStartTime;
        // The patterns made into expressions once, in the order of patterns.
        private static Regex[] s_Expressions;

        // No list, no download, nothing loaded, the cache file's path to be
        // found again at first use.
        public static void ResetClassState()
        {
            if (download != null)
                download.Dispose();
            download = null;
            patterns = null;
            patternCount = 0;
            s_Expressions = null;
            loaded = needsRefresh = false;
            cachePath = null;
            nextDownloadTime = downloadStartTime = 0f;
        }

        public static string CachePath
        {
            get
            {
                if (cachePath == null)
                    cachePath = Application.persistentDataPath + kCacheFileName;
                return cachePath;
            }
        }

        void Start()
        {
        }

        void Update()
        {
            UpdateList(Time.realtimeSinceStartup);
        }

        void OnApplicationPause(bool paused)
        {
            if (!paused)
                Resumed();
        }

        // Every case-insensitive match of every pattern, longest words
        // first, replaced by as many "*" as it has characters.
        public static string Censor(string text)
        {
            if (text == null || s_Expressions == null)
                return text;
            for (int i = 0; i < patternCount; ++i)
            {
                if (s_Expressions[i] != null)
                    text = s_Expressions[i].Replace(text, Mask);
            }
            return text;
        }

        private static string Mask(Match match)
        {
            return new string('*', match.Length);
        }

        // Words (split at every space) joined by spaces into lines of at most
        // maxWidth characters; a longer word stands on a line of its own. No
        // line break comes before the first word.
        public static string WrapText(string text, int maxWidth)
        {
            string[] words = text.Split(' ');
            string result = "";
            int lineLength = 0;
            for (int i = 0; i < words.Length; ++i)
            {
                string word = words[i];
                if (lineLength + word.Length + 1 <= maxWidth)
                {
                    result += (result.Length == 0 ? "" : kWordSeparator) + word;
                    lineLength += word.Length + 1;
                }
                else
                {
                    result += (i == 0 ? "" : kLineSeparator) + word;
                    lineLength = word.Length;
                }
            }
            return result;
        }

        // The list's words as patterns, longest words first.
        public static void Parse(string list)
        {
            patterns = null;
            patternCount = 0;
            s_Expressions = null;
            string[] entries = Regex.Split(list, kSeparatorPattern);
            // Longest first; the order of words of one length is of no account.
            Array.Sort(entries, (a, b) => b.Length.CompareTo(a.Length));
            var expressions = new Regex[entries.Length];
            int count = 0;
            foreach (string entry in entries)
            {
                if (entry == kSkipEntry)
                    continue;
                entries[count] = ToPattern(entry);
                expressions[count] = new Regex(entries[count], RegexOptions.IgnoreCase | RegexOptions.CultureInvariant);
                ++count;
            }
            patternCount = count;
            patterns = entries;
            s_Expressions = expressions;
        }

        // The word as a literal, with its wildcard markers expanded: whatever
        // the list holds, it cannot become an expression of its own.
        public static string ToPattern(string word)
        {
            string escaped = Regex.Escape(word);
            if (escaped.Contains(kAnyLetterMarker) || escaped.Contains(kGapMarker) || escaped.Contains(kOtherGapMarker))
            {
                escaped = escaped.Replace(kAnyLetterMarker, kAnyLetterExpansion);
                escaped = escaped.Replace(kGapMarker, kGapExpansion).Replace(kOtherGapMarker, kGapExpansion);
            }
            return escaped;
        }

        // One frame: takes a finished download, then loads the cache or
        // starts a download when the list is missing or stale. now: real
        // seconds.
        public static void UpdateList(float now)
        {
            if (download != null)
                TakeDownload(now);
            if (loaded && !needsRefresh)
                return;
            if (needsRefresh && SysInfoLibPlugin.SI_IsConnectedToWeb())
            {
                if (download == null && now >= nextDownloadTime)
                {
                    download = new WWW(SysInfoLibPlugin.SI_GetAsynchHostRoot(0) + kListPath);
                    downloadStartTime = now;
                }
                return;
            }
            if (SaveFileIO.FileExists(CachePath))
            {
                if (LoadCache())
                {
                    loaded = true;
                    needsRefresh = false;
                }
                else
                {
                    needsRefresh = true;
                }
            }
            else
            {
                needsRefresh = true;
            }
        }

        // On a resume: a missing cache, or one more than 7 whole days old,
        // wants a fresh copy; a failed download may be tried again at once.
        public static void Resumed()
        {
            nextDownloadTime = 0f;
            string path = CachePath;
            if (!SaveFileIO.FileExists(path))
            {
                needsRefresh = true;
                return;
            }
            TimeSpan age = DateTime.Now - SaveFileIO.GetLastWriteTime(path);
            if ((int)age.TotalDays > kMaxCacheDays)
                needsRefresh = true;
        }

        private static void TakeDownload(float now)
        {
            WWW request = download;
            if (request.error != null)
            {
                download = null;
                nextDownloadTime = now + kRetrySeconds;
                return;
            }
            if (!request.isDone)
            {
                if (now - downloadStartTime > kDownloadTimeoutSeconds)
                {
                    download = null;
                    request.Dispose();
                    nextDownloadTime = now + kRetrySeconds;
                }
                return;
            }
            download = null;
            // Measured before it is decoded: a reply past the list's bound is
            // refused without becoming text.
            byte[] body = request.bytes;
            string text = body != null && body.Length > 4 * kMaxListLength ? null : request.text;
            if (!IsList(text))
            {
                nextDownloadTime = now + kRetrySeconds;
                return;
            }
            Parse(text);
            loaded = true;
            needsRefresh = false;
            WriteCache(text);
        }

        // Something to mask: not empty, not oversized, with a word in it.
        private static bool IsList(string text)
        {
            if (string.IsNullOrEmpty(text) || text.Length > kMaxListLength)
                return false;
            foreach (string entry in Regex.Split(text, kSeparatorPattern))
            {
                if (entry != kSkipEntry)
                    return true;
            }
            return false;
        }

        // The list stays in use when its copy cannot be written; the next
        // start downloads it again.
        private static void WriteCache(string text)
        {
            try
            {
                SaveFileIO.Open(CachePath, SaveFileIO.kWrite);
                try
                {
                    SaveFileIO.WriteString(text);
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
                Debug.LogError("CachedRemoteText: the word list could not be cached: " + error.Message);
            }
        }

        // A cached copy that cannot be read (damaged, oversized, no list) is
        // deleted, so that a fresh one is fetched instead of failing on
        // every frame.
        private static bool LoadCache()
        {
            string path = CachePath;
            try
            {
                if (new FileInfo(path).Length > 4L * kMaxListLength + 8)
                    throw new IOException("it is larger than a word list");
                string text;
                SaveFileIO.Open(path, SaveFileIO.kRead);
                try
                {
                    text = SaveFileIO.ReadString();
                }
                finally
                {
                    SaveFileIO.Close();
                }
                if (!IsList(text))
                    throw new IOException("it holds no word list");
                Parse(text);
                return true;
            }
            catch (Exception error)
            {
                Debug.LogError("CachedRemoteText: the cached word list " + path + " is unusable (" + error.Message
                               + "): fetching it again");
                try
                {
                    SaveFileIO.DeleteFile(path);
                }
                catch (Exception)
                {
                }
                return false;
            }
        }
    }
}
