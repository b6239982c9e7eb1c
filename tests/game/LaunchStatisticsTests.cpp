// The launch statistics: launches counted per UTC day in the guarded file of
// the save folder, the first launch of a day and every fifth reported (at
// most ten reports since a day last claimed a record), and files that are not
// this version's, or not whole, started afresh.

#include "SaveFixtureCalls.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

// googletest builds a new fixture object for each test, so every test gets its own folder and
// starts with the reporter set to version 1.0.
class LaunchStatistics : public ::testing::Test
{
protected:
    void SetUp() override { Reset("1.0"); }

    void Reset(const std::string& version)
    {
        Call("LaunchStatisticsFixtures.Reset", {ToText(m_Folder.Path()), ToText(version)});
    }
    std::string Launch(int year, int month, int day)
    {
        // Returns the address and form of the report, or an empty text when the launch is not
        // reported. The date is passed in, so the tests choose the day and do not depend on the
        // real clock.
        return CallText("LaunchStatisticsFixtures.Launch", {&year, &month, &day});
    }
    // The file as text: version, reports sent, first date, then each used record as date=count,
    // then the number of free records and their date.
    std::string File() { return CallText("LaunchStatisticsFixtures.File", {}); }
    void WriteFile(const std::string& version, int recordCount, int used)
    {
        // The record count in the file and the number of records filled in are separate, so a test
        // can make them disagree. The filled records are dated from 2026-1-1 on with a count of 7
        // each, and the reports sent stand at 3.
        Call("LaunchStatisticsFixtures.WriteFile", {ToText(version), &recordCount, &used});
    }

    Mirel::ScratchFolder m_Folder;
};

TEST_F(LaunchStatistics, TheFirstRunReportsOneRecordAndWritesThirtyRecords)
{
    EXPECT_EQ(Launch(2026, 12, 15), "https://stats.test/stats/launches "
                                    "hardware=IPHONE_4&app=Vexil&version=1.0&device=da39a3ee&first=2026-12-15"
                                    "&date1=2026-12-15&count1=1");
    // One of the 30 records is used by today, which leaves 29 free.
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-15 | 2026-12-15=1 | free 29 on 2026-12-15");
    EXPECT_TRUE(std::filesystem::exists(m_Folder.File("launches.dat")));
}

TEST_F(LaunchStatistics, TheFifthAndTenthLaunchesOfADayAreReported)
{
    std::string sent;
    for (int launch = 1; launch <= 11; ++launch)
        sent += std::to_string(launch) + (Launch(2026, 12, 15).empty() ? "-" : "+") + " ";
    // Launches 1, 5 and 10 are reported, hence "sent 3" below, while the record's count goes on to
    // 11.
    EXPECT_EQ(sent, "1+ 2- 3- 4- 5+ 6- 7- 8- 9- 10+ 11- ");
    EXPECT_EQ(File(), "1.0 sent 3 first 2026-12-15 | 2026-12-15=11 | free 29 on 2026-12-15");

    Reset("1.0");
    // The folder is the same as before, so the file has to go for the count to start at 1 again.
    std::filesystem::remove(m_Folder.File("launches.dat"));
    for (int launch = 1; launch <= 4; ++launch)
        Launch(2026, 12, 15);
    EXPECT_NE(Launch(2026, 12, 15).find("&count1=5"), std::string::npos)
        << "the count is raised before the report is made";
}

TEST_F(LaunchStatistics, ANewDayTakesTheNextRecordAndStartsTheReportsAgain)
{
    Launch(2026, 12, 15);
    Launch(2026, 12, 15);
    const std::string report = Launch(2026, 12, 16);
    // A report carries every used record, numbered from 1 in order of date, not just the record of
    // today.
    EXPECT_NE(report.find("&date1=2026-12-15&count1=2&date2=2026-12-16&count2=1"), std::string::npos) << report;
    // The new day sets the reports sent back before its own is counted, so it reads 1 and not 2.
    // The free records keep the date on which the file was started.
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-15 | 2026-12-15=2 2026-12-16=1 | free 28 on 2026-12-15");
}

TEST_F(LaunchStatistics, OfflineLaunchesAreCountedAndNeverReportedLater)
{
    for (int launch = 1; launch <= 4; ++launch)
        Launch(2026, 12, 15);
    int offline = 0, online = 1;
    Call("LaunchStatisticsFixtures.SetOnline", {&offline});
    // The launch is due for a report, being the fifth, but has no connection.
    EXPECT_EQ(Launch(2026, 12, 15), "") << "the fifth launch, offline";
    Call("LaunchStatisticsFixtures.SetOnline", {&online});
    for (int launch = 6; launch <= 9; ++launch)
        EXPECT_EQ(Launch(2026, 12, 15), "") << "launch " << launch;
    // The count of 10 includes the fifth launch, so being offline loses the report and not the
    // count.
    EXPECT_NE(Launch(2026, 12, 15).find("&count1=10"), std::string::npos);
}

TEST_F(LaunchStatistics, WithEveryRecordUsedReportsStopAtTen)
{
    WriteFile("1.0", 30, 30);
    std::string sent;
    for (int launch = 0; launch < 9; ++launch)
        sent += Launch(2026, 12, 15).empty() ? "-" : "+";
    // No record is free for 2026-12-15, so no day can set the reports sent back: seven launches
    // take it from 3 to 10, and the last two stay silent.
    EXPECT_EQ(sent, "+++++++--") << "the file's sentCount of 3 rises to 10, then nothing";
    EXPECT_EQ(File().substr(0, 34), "1.0 sent 10 first 2026-1-2 | 2026-");
    EXPECT_NE(File().find("2026-1-30=7 | free 0"), std::string::npos) << "the counts no longer change";
}

TEST_F(LaunchStatistics, AFileOfAnotherVersionIsStartedAfresh)
{
    WriteFile("0.9", 30, 5);
    Launch(2026, 12, 15);
    // Nothing of the old file survives: neither its five records, nor its first date, nor its 3
    // reports sent.
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-15 | 2026-12-15=1 | free 29 on 2026-12-15");
}

TEST_F(LaunchStatistics, RecordCountsAreReadWithinTheTable)
{
    struct Case
    {
        int recordCount;
        int used;
        const char* file;
    };
    // In the first case the new day becomes the thirteenth record, which leaves 30 - 13 = 17 free,
    // and the file's first date is kept. In the other two the whole file is dropped, first date
    // included.
    const Case cases[] = {
        // Records 0 to 11 from the file, the rest free and dated today.
        {12, 12,
         "1.0 sent 1 first 2026-1-2 | 2026-1-1=7 2026-1-2=7 2026-1-3=7 2026-1-4=7 2026-1-5=7 2026-1-6=7 2026-1-7=7 "
         "2026-1-8=7 2026-1-9=7 2026-1-10=7 2026-1-11=7 2026-1-12=7 2026-12-15=1 | free 17 on 2026-12-15"},
        // A count the table cannot hold: not this reporter's file.
        {-1, 0, "1.0 sent 1 first 2026-12-15 | 2026-12-15=1 | free 29 on 2026-12-15"},
        {1000000, 30, "1.0 sent 1 first 2026-12-15 | 2026-12-15=1 | free 29 on 2026-12-15"},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove(m_Folder.File("launches.dat"));
        WriteFile("1.0", c.recordCount, c.used);
        Launch(2026, 12, 15);
        EXPECT_EQ(File(), c.file) << "record count " << c.recordCount;
    }
}

TEST_F(LaunchStatistics, DamagedFilesAreStartedAfresh)
{
    Launch(2026, 12, 14);
    const std::string path = m_Folder.File("launches.dat");
    std::filesystem::resize_file(path, 40);
    Launch(2026, 12, 15);
    // The record of 2026-12-14 is gone, and the first date is now the day of the new start.
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-15 | 2026-12-15=1 | free 29 on 2026-12-15") << "a cut file";

    // Growing a file adds zeros at its end and leaves the valid start untouched, so here the
    // length is what gives the damage away.
    std::filesystem::resize_file(path, 100000);
    Launch(2026, 12, 16);
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-16 | 2026-12-16=1 | free 29 on 2026-12-16") << "a file too long";
}

TEST_F(LaunchStatistics, AResumeOfTheApplicationCountsAsALaunch)
{
    int year = 2026, month = 12, day = 15;
    EXPECT_NE(CallText("LaunchStatisticsFixtures.ResumeAndPause", {&year, &month, &day}).find("&count1=1"),
              std::string::npos);
    EXPECT_EQ(CallText("LaunchStatisticsFixtures.ResumeAndPause", {&year, &month, &day}), "")
        << "the second launch of the day, and a pause reports nothing";
    // Two resumes make a count of 2, so the pauses between them are not counted as launches.
    EXPECT_EQ(File(), "1.0 sent 1 first 2026-12-15 | 2026-12-15=2 | free 29 on 2026-12-15");
}

} // namespace
