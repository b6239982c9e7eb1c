using System;
using System.Globalization;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // Counts the launches of each calendar day (UTC) in a small guarded file
    // in the save folder and reports them to the statistics host: the first
    // launch of a day and every fifth after it, while fewer than ten reports
    // went out since a day last claimed a record. The report is a form post
    // that nothing waits for.
    //
    // The file, little-endian: the check value (CRC-32 of every byte after
    // it, plus kChecksumAddend), the marker 1.0 (float), the version (text),
    // sentCount, the first day (year, month, day), the record count (30), and
    // 30 records of year, month, day and count (-1: free).
    public static class LaunchStatistics
    {
        public const string kFileName = "launches.dat";
        public const int kRecordCount = 30;
        public const int kMaxSentCount = 10;
        public const int kChecksumAddend = 0x4C61756E;
        public const float kFormatMarker = 1.0f;
        // The longest file the layout allows (a version of at most 64
        // characters): anything longer is not ours, and is not read whole.
        public const int kMaxFileLength = 4 + 4 + 5 + 64 * 4 + 4 * 5 + kRecordCount * 16;

        // The statistics hosts are settings; the path and the fields are what
        // the host takes.
        public const string kLiveRootKey = "stats_host_root", kTestRootKey = "stats_test_host_root";
        public const string kReportPath = WireFormat.PathLaunchReport;
        public const string kHardwareField = WireFormat.FieldRecordHardware, kAppField = WireFormat.FieldAppName,
                            kDeviceField = WireFormat.FieldRecordDevice;
        public const string kVersionField = WireFormat.FieldLaunchVersion, kFirstDateField = WireFormat.FieldLaunchFirst;
        public const string kRecordDateFormat = "date{0}", kRecordCountFormat = "count{0}";
        public const string kDateSeparator = "-";

        // What the reporter reads of the device and the clock, and how it
        // posts: the system-information module and the engine's web request,
        // unless a test puts its own in place.
        public static Func<DateTime> utcNow = () => DateTime.UtcNow;
        public static Func<string> appVersion = SysInfoLibPlugin.SI_GetAppVersion;
        public static Func<bool> webReachable = SysInfoLibPlugin.SI_IsConnectedToWeb;
        public static Func<string> appName = SysInfoLibPlugin.SI_GetAppName;
        public static Func<string> hardwareType = SysInfoLibPlugin.SI_GetHardwareTypeString;
        public static Func<string> hardwareDigest = SysInfoLibPlugin.SI_GetHardwareIDSHA1HashDigest;
        public static Func<string, string> rootSetting = key => DeviceSettings.Get(key);
        public static Action<string, RequestForm> post = (url, form) => new WWW(url, form);

        public struct Record
        {
            public int year, month, day, count;

            public bool IsOn(DateTime date)
            {
                return year == date.Year && month == date.Month && day == date.Day;
            }
        }

        public static string GetFilePath()
        {
            return ProfileManager.GetSaveFolder() + kFileName;
        }

        // The statistics host's root: the test host for 1, else the live one;
        // empty when the settings name none.
        public static string GetStatisticsRoot(int test)
        {
            string root = rootSetting(test == 1 ? kTestRootKey : kLiveRootKey);
            return root ?? "";
        }

        public static string DateText(int year, int month, int day)
        {
            return year.ToString(CultureInfo.InvariantCulture) + kDateSeparator
                   + month.ToString(CultureInfo.InvariantCulture) + kDateSeparator
                   + day.ToString(CultureInfo.InvariantCulture);
        }

        public static void Report()
        {
            DateTime today = utcNow().Date;
            string version = appVersion() ?? "";
            string folder = ProfileManager.GetSaveFolder();
            string path = folder + kFileName;
            if (!Directory.Exists(folder))
                SaveFileIO.CreateOwnerOnlyFolder(folder);

            int sentCount = 0;
            int firstYear = today.Year, firstMonth = today.Month, firstDay = today.Day;
            Record[] records = FreshRecords(today);

            if (SaveFileIO.FileExists(path))
            {
                Record[] read = FreshRecords(today);
                int readSent = 0, readYear = 0, readMonth = 0, readDay = 0;
                bool good = ReadFile(path, version, read, ref readSent, ref readYear, ref readMonth, ref readDay);
                if (good)
                {
                    records = read;
                    sentCount = readSent;
                    firstYear = readYear;
                    firstMonth = readMonth;
                    firstDay = readDay;
                }
                else
                {
                    SaveFileIO.DeleteFile(path);
                }
            }

            bool sendReport = false, saveFile = false;
            int found = -1;
            for (int i = 0; i < kRecordCount && found < 0; ++i)
                if (records[i].IsOn(today))
                    found = i;
            for (int i = 0; i < kRecordCount && found < 0; ++i)
                if (records[i].count == -1)
                    found = i;
            if (found >= 0)
            {
                if (records[found].count == -1)
                {
                    records[found].count = 1;
                    sendReport = true;
                    sentCount = 0;
                }
                else
                {
                    int count = records[found].count;
                    sendReport = count % 5 != 0 && (count + 1) % 5 == 0;
                    records[found].count = count + 1;
                }
                records[found].year = today.Year;
                records[found].month = today.Month;
                records[found].day = today.Day;
                saveFile = true;
            }
            else if (sentCount < kMaxSentCount)
            {
                sendReport = true;
                saveFile = true;
            }

            if (sendReport && sentCount < kMaxSentCount && webReachable())
            {
                RequestForm form = new RequestForm();
                form.AddField(kHardwareField, hardwareType() ?? "");
                form.AddField(kAppField, appName() ?? "");
                form.AddField(kVersionField, version);
                form.AddField(kDeviceField, hardwareDigest() ?? "");
                form.AddField(kFirstDateField, DateText(firstYear, firstMonth, firstDay));
                for (int i = 0; i < kRecordCount; ++i)
                {
                    if (records[i].count == -1)
                        continue;
                    string number = (i + 1).ToString(CultureInfo.InvariantCulture);
                    form.AddField(string.Format(kRecordDateFormat, number),
                                  DateText(records[i].year, records[i].month, records[i].day));
                    form.AddField(string.Format(kRecordCountFormat, number), records[i].count);
                }
                string root = GetStatisticsRoot(0);
                // Without a host there is nowhere to send: the launch counts as
                // not reported, as when offline.
                if (root.Length > 0)
                {
                    post(root + kReportPath, form);
                    sentCount += 1;
                }
            }

            if (saveFile)
                WriteFile(path, version, sentCount, firstYear, firstMonth, firstDay, records);
        }

        private static Record[] FreshRecords(DateTime today)
        {
            Record[] records = new Record[kRecordCount];
            for (int i = 0; i < kRecordCount; ++i)
            {
                records[i].year = today.Year;
                records[i].month = today.Month;
                records[i].day = today.Day;
                records[i].count = -1;
            }
            return records;
        }

        // False when the file is not a good statistics file of this version:
        // a check value that does not match, another marker or version, a
        // record count outside 0 to 30, a file too long to be one, or data
        // that ends early.
        private static bool ReadFile(string path, string version, Record[] records, ref int sentCount, ref int year,
                                     ref int month, ref int day)
        {
            int length = SaveFileIO.GetFileLength(path);
            if (length < 8 || length > kMaxFileLength)
                return false;
            SaveFileIO.Open(path, SaveFileIO.kRead);
            try
            {
                int expected = unchecked(SaveFileIO.ComputeCrc(4, length) + kChecksumAddend);
                if (SaveFileIO.ReadInt() != expected)
                    return false;
                if (SaveFileIO.ReadFloat() != kFormatMarker)
                    return false;
                if (string.CompareOrdinal(SaveFileIO.ReadString(), version) != 0)
                    return false;
                sentCount = SaveFileIO.ReadInt();
                year = SaveFileIO.ReadInt();
                month = SaveFileIO.ReadInt();
                day = SaveFileIO.ReadInt();
                int count = SaveFileIO.ReadInt();
                if (count < 0 || count > kRecordCount)
                    return false;
                for (int i = 0; i < count; ++i)
                {
                    records[i].year = SaveFileIO.ReadInt();
                    records[i].month = SaveFileIO.ReadInt();
                    records[i].day = SaveFileIO.ReadInt();
                    records[i].count = SaveFileIO.ReadInt();
                }
                return true;
            }
            catch (IOException)
            {
                return false;
            }
            catch (FormatException)
            {
                return false;
            }
            catch (ArgumentException)
            {
                // A version text that is not UTF-8.
                return false;
            }
            finally
            {
                SaveFileIO.Close();
            }
        }

        private static void WriteFile(string path, string version, int sentCount, int year, int month, int day,
                                      Record[] records)
        {
            SaveFileIO.Open(path, SaveFileIO.kReadWrite);
            try
            {
                SaveFileIO.WriteInt(0);
                SaveFileIO.WriteFloat(kFormatMarker);
                SaveFileIO.WriteString(version);
                SaveFileIO.WriteInt(sentCount);
                SaveFileIO.WriteInt(year);
                SaveFileIO.WriteInt(month);
                SaveFileIO.WriteInt(day);
                SaveFileIO.WriteInt(kRecordCount);
                for (int i = 0; i < kRecordCount; ++i)
                {
                    SaveFileIO.WriteInt(records[i].year);
                    SaveFileIO.WriteInt(records[i].month);
                    SaveFileIO.WriteInt(records[i].day);
                    SaveFileIO.WriteInt(records[i].count);
                }
                int check = unchecked(SaveFileIO.ComputeCrc(4, SaveFileIO.GetPosition()) + kChecksumAddend);
                SaveFileIO.SeekFromStart(0);
                SaveFileIO.WriteInt(check);
            }
            catch
            {
                SaveFileIO.Discard();
                throw;
            }
            SaveFileIO.Close();
        }
    }
}
