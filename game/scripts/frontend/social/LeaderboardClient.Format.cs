using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace Vexil
{
    // The client's texts, its formatting of scores and times, and its
    // reading of the host's page replies.
    public partial class LeaderboardClient
    {
        public const string fieldSeparator = WireFormat.LeaderboardSeparator;
        public const string pointText = ".";
        public const string padText = WireFormat.LeaderboardPad;
        public const string clockSeparator = ":";
        public const string valueSeparator = " ";
        public const string loadingPrefix = " ";
        public const string loadingEnd = "...";
        public const string noDecimals = ".00";
        public const string placeholderName = "Loading";
        public const string notRankedText = "You are not ranked yet";
        public const string connectionErrorText = "Could not connect";
        public const string emptyListText = "No scores yet";
        public const string timeoutText = "The server timed out";
        public const string leaderboardPath = WireFormat.PathLeaderboardPage;

        // The page request's fields and the reply's separator and pad are
        // the wire format's, shared with the game server.
        public const string listField = WireFormat.FieldList;
        public const string offsetField = WireFormat.FieldOffset;
        public const string countField = WireFormat.FieldCount;

        // List identifiers by source (0, 1) and board (0, any other).
        private static readonly string[,] s_ListIds = { { "7", "6" }, { "13", "12" } };

        public static string ListIdOf(int source, int board)
        {
            return s_ListIds[source == 1 ? 1 : 0, board == 0 ? 0 : 1];
        }

        // ---- formatting ----

        // Digits in groups of three from the right, joined by the field
        // separator: 1234567 gives 1,234,567.
        public static string GroupDigits(string text)
        {
            if (text == null || text.Length <= 3)
                return text;
            int r = text.Length % 3;
            StringBuilder grouped = new StringBuilder(text.Substring(0, r));
            for (int k = 0; k < text.Length / 3; ++k)
            {
                if (r != 0 || k != 0)
                    grouped.Append(fieldSeparator);
                grouped.Append(text, r + 3 * k, 3);
            }
            return grouped.ToString();
        }

        // Minutes with a fraction of a minute to minutes and seconds written
        // as hundredths: 9.63 gives 9.38. Not a number gives 0.
        public static double MinutesToClock(string text)
        {
            double f;
            if (!double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out f) || double.IsNaN(f)
                || double.IsInfinity(f) || Math.Abs(f) > int.MaxValue)
                return 0.0;
            int m = (int)Math.Floor(f);
            return Math.Round((m + (f - m) * 60.0 * 0.01) * 100.0, MidpointRounding.AwayFromZero) * 0.01;
        }

        public static string FormatClock(double value)
        {
            string s = value.ToString(CultureInfo.InvariantCulture);
            int i = s.IndexOf(pointText, StringComparison.Ordinal);
            if (i < 0)
                s += noDecimals;
            else if (i == s.Length - 2)
                s += padText;
            else
                s = s.Substring(0, Math.Min(s.Length, i + 3));
            if (s.IndexOf(pointText, StringComparison.Ordinal) == 1)
                s = padText + s;
            return s.Replace(pointText, clockSeparator);
        }

        public static string FormatValue(string text)
        {
            return FormatClock(MinutesToClock(text));
        }

        public string FormatValueCell(string score, string time)
        {
            string cell = GroupDigits(score);
            if (board == 0)
                cell += valueSeparator + FormatValue(time);
            return cell;
        }

        // ---- page replies ----

        public struct ReplyEntry
        {
            public string name, score, time;
        }

        // A page reply read: whether it holds a header (and whether that
        // names the player's own place), the own entry, and the entries.
        public sealed class Reply
        {
            public bool valid;
            public bool hasHeader;
            public bool ranked;
            public string ownName;
            public int ownRank, ownScore;
            public float ownTime;
            public List<ReplyEntry> entries = new List<ReplyEntry>();
        }

        // A page reply holds 25 short entries: a longer reply is refused
        // before it is read as text, and a name past what a cell can show is
        // cut where it enters.
        public const int kMaxReplyBytes = 1 << 20;
        public const int kMaxNameLength = 64;

        private static string BoundedName(string name)
        {
            return name.Length > kMaxNameLength ? name.Substring(0, kMaxNameLength) : name;
        }

        // Reads a reply without going past its fields or past a page: a reply
        // whose header is cut short or whose numbers do not read is not valid.
        // An entry is taken when its four fields are there, so that the last
        // one counts with or without a separator after it.
        public static Reply ParseReply(string text, int pageSize)
        {
            Reply reply = new Reply();
            string[] f = (text ?? "").Split(new[] { fieldSeparator[0] }, StringSplitOptions.None);
            int n = f.Length;
            int start;
            if (f[0] == padText)
                start = 0;
            else if (n >= 2 && f[1] == padText)
            {
                reply.hasHeader = true;
                reply.ownName = notRankedText;
                start = 2;
            }
            else
            {
                if (n < 5 || !int.TryParse(f[1], NumberStyles.Integer, CultureInfo.InvariantCulture, out reply.ownRank)
                    || !int.TryParse(f[3], NumberStyles.Integer, CultureInfo.InvariantCulture, out reply.ownScore)
                    || !float.TryParse(f[4], NumberStyles.Float, CultureInfo.InvariantCulture, out reply.ownTime))
                    return reply;
                reply.hasHeader = true;
                reply.ranked = true;
                reply.ownName = BoundedName(f[2]);
                start = 5;
            }
            for (int k = 0; k < pageSize && start + 4 * k + 3 < n; ++k)
            {
                int at = start + 4 * k;
                int score;
                double time;
                if (!int.TryParse(f[at + 2], NumberStyles.None, CultureInfo.InvariantCulture, out score)
                    || !double.TryParse(f[at + 3], NumberStyles.Float, CultureInfo.InvariantCulture, out time))
                    return reply;
                reply.entries.Add(new ReplyEntry { name = BoundedName(f[at + 1]), score = f[at + 2], time = f[at + 3] });
            }
            reply.valid = true;
            return reply;
        }
    }
}
