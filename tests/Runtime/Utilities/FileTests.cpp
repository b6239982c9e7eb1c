/*
 * Exercises File and the path functions on a real file system, inside a scratch folder that serves
 * as the base for relative paths. FileTest sets that base before each test and clears it
 * afterwards, since it is shared by the whole process. Its helpers Write and Read go through the
 * library's own whole-file functions, so a fault there can surface in other tests too. FakeSleep
 * makes the retry pauses instant and countable, and LogCapture pins down which failures are
 * reported and how often.
 */
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PlatformServices.h"

#include "tests/support/FakeSleep.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Mirel;

namespace
{

// A fresh temporary folder that is also the base folder.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a path
        // built from an empty root.
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Root = m_Scratch.Path();
        SetCurrentDirectory(m_Root);
    }
    // The scratch folder is a member and outlives this call, so the base folder is cleared while
    // the folder object still exists.
    void TearDown() override { SetCurrentDirectory(""); }
    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const
    {
        // A fatal assertion leaves only this helper, not the calling test; the test goes on but is
        // marked as failed.
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), relative)) << relative;
    }
    std::string Read(const std::string& relative) const
    {
        std::string text;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is
        // recorded and whatever text there is gets returned.
        EXPECT_TRUE(ReadStringFromFile(&text, relative)) << relative;
        return text;
    }

    ScratchFolder m_Scratch;
    std::string m_Root;
};

// Only differences between two calls mean anything: the count also includes the "." and ".."
// entries and the descriptor opendir itself uses. These extras are the same each time. If the
// folder cannot be opened, the result is 0.
int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd"))
    {
        while (readdir(folder))
            ++count;
        closedir(folder);
    }
    return count;
}

TEST_F(FileTest, OpenWithRetryTriesFiveTimesAndReportsOnce)
{
    LogCapture log;
    FakeSleep sleep;
    File file;
    EXPECT_FALSE(file.Open("missing/file", kReadPermission, kRetryOnOpenFail));
    const std::vector<timespec> pauses = sleep.Pauses();
    ASSERT_EQ(pauses.size(), 4u) << "five attempts have four pauses between them";
    for (const timespec& pause : pauses)
    {
        EXPECT_EQ(pause.tv_sec, 0);
        EXPECT_EQ(pause.tv_nsec, 200000000) << "each pause is 0.2 s";
    }
    EXPECT_EQ(log.All(), std::vector<std::string>{"Failed to open file at path: missing/file"})
        << "one report, naming the path as given";
}

TEST_F(FileTest, OpenFailureMessagesFollowTheOptions)
{
    LogCapture log;
    FakeSleep sleep;
    File file;
    EXPECT_FALSE(file.Open("missing", kReadPermission, kRetryOnOpenFail | kSilentReturnOnOpenFail));
    EXPECT_EQ(sleep.Count(), 4) << "the silent option still retries";
    EXPECT_TRUE(log.Empty()) << "but reports nothing";
    EXPECT_FALSE(file.Open("missing", kReadPermission));
    // The counter runs on from the first Open, so an unchanged 4 means that no pause was added.
    EXPECT_EQ(sleep.Count(), 4) << "without the retry option there is one attempt";
    EXPECT_EQ(log.Count("Failed to open file at path: missing"), 1);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, RetrySucceedsOnceTheFileAppears)
{
    LogCapture log;
    const std::string late = Path("late");
    FakeSleep sleep(
        [&](int pause)
        {
            // Pauses are counted from 1. Attempts one and two fail, the second pause creates the
            // file, and attempt three opens it, so exactly two pauses are seen.
            if (pause == 2)
                WriteBytesToFile("x", 1, late);
        });
    File file;
    EXPECT_TRUE(file.Open("late", kReadPermission, kRetryOnOpenFail)) << "the third attempt finds the file";
    EXPECT_EQ(sleep.Count(), 2) << "no pause after the successful attempt";
    EXPECT_TRUE(log.Empty());
}

TEST_F(FileTest, PositionedReadsAndWrites)
{
    LogCapture log;
    Write("data", "hello world");
    File file;
    ASSERT_TRUE(file.Open("data", kReadWritePermission));
    EXPECT_EQ(file.GetPath(), "data") << "the path is kept as given";
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(6, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // Five bytes read from offset 6 leave the position at 11, which is also the end of the file.
    EXPECT_EQ(file.GetPosition(), 11);

    // This leaves the position at 5, exactly where the next read begins, so a seek that is skipped
    // for an unchanged position would be skipped here. C streams need a seek or flush between
    // writing and reading.
    EXPECT_TRUE(file.WriteAt(0, "HELLO", 5));
    // A read right after a write at the position the stream stands at.
    EXPECT_EQ(file.ReadAt(5, buffer, 6), 6u) << "reading after writing needs no caller seek";
    EXPECT_EQ(std::string(buffer, 6), " world");
    // The read of 6 bytes from offset 5 ended at 11, so this byte becomes the twelfth.
    EXPECT_TRUE(file.Write("!", 1)) << "writing after reading appends at the current position";
    // Closing comes before the check because written bytes may still sit in the stream's buffer.
    file.Close();
    EXPECT_EQ(Read("data"), "HELLO world!");
    EXPECT_TRUE(log.Empty());
}

TEST_F(FileTest, ReadingPastTheEndIsShortButNotAnError)
{
    Write("short", "abc");
    File file;
    ASSERT_TRUE(file.Open("short", kReadPermission));
    char buffer[8];
    // From offset 1 of "abc" only "bc" is left, so 2 of the 8 bytes arrive and the position
    // becomes 1 + 2 = 3.
    EXPECT_EQ(file.ReadAt(1, buffer, 8), 2u) << "a short read at the end of the file";
    EXPECT_EQ(file.GetPosition(), 3) << "and the position stays valid";
    EXPECT_EQ(file.ReadAt(10, buffer, 4), 0u) << "nothing beyond the end";
    // Seeking past the end is allowed; the position is the offset asked for plus the 0 bytes read.
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.ReadAt(0, buffer, 3), 3u) << "the file reads on after that";
    EXPECT_EQ(file.ReadAt(-1, buffer, 3), 0u) << "a negative position fails";
    EXPECT_EQ(file.GetPosition(), -1) << "and leaves the position unknown";
    // The remembered position is now -1 as well, equal to the one asked for. Comparing the two
    // alone would skip the seek and read from wherever the stream happens to be.
    EXPECT_EQ(file.ReadAt(-1, buffer, 3), 0u) << "an unknown position is never taken as the asked one";
    EXPECT_EQ(file.ReadAt(2, buffer, 1), 1u) << "a valid position seeks again";
    EXPECT_EQ(buffer[0], 'c');
}

TEST_F(FileTest, AppendStartsAtTheEnd)
{
    Write("log", "12345");
    File file;
    ASSERT_TRUE(file.Open("log", kAppendPermission));
    EXPECT_EQ(file.GetPosition(), 5) << "an appending file stands at its end";
    EXPECT_TRUE(file.Write("678", 3));
    // The position counts from the start of the file, not from the start of the appending: 5 + 3.
    EXPECT_EQ(file.GetPosition(), 8);
    file.Close();
    EXPECT_EQ(Read("log"), "12345678");
}

TEST_F(FileTest, UnopenedFileReportsItsMisuse)
{
    LogCapture log;
    File file;
    char buffer[4];
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 0u);
    EXPECT_FALSE(file.WriteAt(0, "x", 1));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Lock(kFileLockExclusive, false));
    EXPECT_TRUE(file.Close()) << "closing a closed file is fine";
    // The three lines come from ReadAt, WriteAt and Write in that order. Lock fails without a
    // report, and Close adds none.
    EXPECT_EQ(log.All(), (std::vector<std::string>{"Reading failed because the file was not opened",
                                                   "Writing failed because the file was not opened",
                                                   "Writing failed because the file was not opened"}));
}

TEST_F(FileTest, ReopeningAndDestroyingCloseTheStream)
{
    Write("a", "a");
    Write("b", "b");
    // Taken before any File exists, as the base for both comparisons below.
    const int before = OpenDescriptorCount();
    {
        File file;
        ASSERT_TRUE(file.Open("a", kReadPermission));
        ASSERT_TRUE(file.Open("b", kReadPermission));
        EXPECT_EQ(OpenDescriptorCount(), before + 1) << "opening again closed the first stream";
        char c = 0;
        // Reading the content shows that the stream left open is the second one.
        EXPECT_EQ(file.ReadAt(0, &c, 1), 1u);
        EXPECT_EQ(c, 'b');
    }
    EXPECT_EQ(OpenDescriptorCount(), before) << "a destroyed File closes its stream";
}

TEST_F(FileTest, WholeFileFunctions)
{
    LogCapture log;
    Write("ten", "0123456789");
    EXPECT_EQ(GetFileLength("ten"), 10);
    EXPECT_EQ(GetFileLength("missing"), 0);
    EXPECT_TRUE(log.Empty()) << "GetFileLength does not report";

    char buffer[10];
    // Asking for less than the file holds is a success, while one byte more than its 10 fails
    // below.
    EXPECT_TRUE(ReadFromFile("ten", buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    char longer[11];
    EXPECT_FALSE(ReadFromFile("ten", longer, sizeof(longer))) << "the file is shorter than asked for";

    // Filled beforehand to show that a failed read clears the string and does not leave old text
    // in it.
    std::string text = "stale";
    EXPECT_FALSE(ReadStringFromFile(&text, "missing"));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(ReadFromFile("missing", buffer, 1));
    // One report each from ReadStringFromFile and ReadFromFile; the GetFileLength call on the same
    // path adds none.
    EXPECT_EQ(log.Count("Failed to open file at path: missing"), 2) << "a missing file is reported";

    Write("empty", "");
    EXPECT_EQ(Read("empty"), "");
    // On Linux a folder can be opened for reading and fails only later, so a successful open does
    // not prove that there is a file to read.
    EXPECT_FALSE(ReadStringFromFile(&text, ".")) << "a folder is not a file";
    EXPECT_FALSE(WriteBytesToFile("x", 1, "no/such/folder/file")) << "the folder does not exist";
    EXPECT_EQ(log.Count("Failed to open file at path: no/such/folder/file"), 1);
    // The new content is shorter than the old, so any leftover digits would show.
    Write("ten", "x");
    EXPECT_EQ(Read("ten"), "x") << "writing truncates";
}

TEST_F(FileTest, RelativePathsResolveAgainstTheBaseFolder)
{
    EXPECT_EQ(GetCurrentDirectory(), m_Root);
    EXPECT_EQ(PathToAbsolutePath("a/b"), m_Root + "/a/b");
    // An absolute path comes back unchanged.
    EXPECT_EQ(PathToAbsolutePath("/etc"), "/etc");
    Write("here", "1");
    EXPECT_TRUE(IsFileCreated("here"));
    EXPECT_TRUE(IsFileCreated(Path("here")));
    // Something exists at this path, but the folder check must also look at its kind.
    EXPECT_FALSE(IsDirectoryCreated("here"));
    EXPECT_FALSE(IsFileCreated("missing"));
    // An empty relative path stands for the base folder itself.
    EXPECT_TRUE(IsDirectoryCreated(""));
}

TEST_F(FileTest, CreatingFolders)
{
    Write("file", "1");
    EXPECT_FALSE(CreateDirectory("file")) << "a file is in the way";
    EXPECT_TRUE(CreateDirectory("new"));
    EXPECT_TRUE(IsDirectoryCreated("new"));
    EXPECT_TRUE(CreateDirectory("new")) << "an existing folder is fine";
    EXPECT_FALSE(CreateDirectory("x/y")) << "the parent is missing";

    // The failed call above left no "x" behind, so all three levels have to be made here.
    EXPECT_TRUE(CreateDirectoryRecursive("x/y/z"));
    EXPECT_TRUE(IsDirectoryCreated(Path("x/y/z")));
    // The same folder again, now absolute and with a trailing slash: neither the slash nor the
    // existing levels may cause a failure.
    EXPECT_TRUE(CreateDirectoryRecursive(Path("x/y/z/")));
    EXPECT_FALSE(CreateDirectoryRecursive("file/sub")) << "a file is in the way of a parent";
    EXPECT_EQ(std::filesystem::status(Path("new")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755) & ~std::filesystem::perms(umask(umask(0))))
        << "made with 0755";
}

TEST_F(FileTest, FolderListingSkipsHiddenAndTemporaryEntries)
{
    ASSERT_TRUE(CreateDirectory("list"));
    // The names come in near pairs. "notes.TMP" and "x.tmp" are both skipped, so the ending is
    // matched in either case, while "a.tmpx" stays because it merely contains the ending.
    // "cvsfile" stays because only the whole name CVS is left out.
    for (const char* name : {"CVS", "notes.TMP", "backup~", ".hidden", "a.tmpx", "keep.txt", "x.tmp", "cvsfile"})
        Write(std::string("list/") + name, "");
    CreateDirectory("list/sub");
    // The set already holds an entry, so a listing that cleared it first would be caught.
    std::set<std::string> contents = {"already/there"};
    ASSERT_TRUE(GetFolderContentsAtPath("list", contents));
    EXPECT_EQ(contents,
              (std::set<std::string>{"already/there", "list/a.tmpx", "list/cvsfile", "list/keep.txt", "list/sub"}))
        << "entries are added as the path given joined with their names";
    EXPECT_FALSE(GetFolderContentsAtPath("missing", contents));
}

TEST_F(FileTest, RecursiveDeleteNeverFollowsALinkOutOfTheTree)
{
    CreateDirectoryRecursive("outside");
    Write("outside/precious", "keep me");
    CreateDirectoryRecursive("tree/a/b/c");
    Write("tree/top", "1");
    Write("tree/a/b/c/deep", "2");
    // The folder listing skips hidden names, but deletion must not: a file left here would keep
    // its parent folders from being removed.
    Write("tree/a/.hidden", "3");
    // One link leads to a folder and one to a file. Each must be removed as a link; descending
    // into the first would delete "precious" outside the tree.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/a/link").c_str()), 0);
    ASSERT_EQ(symlink(Path("outside/precious").c_str(), Path("tree/filelink").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory("tree"));
    EXPECT_FALSE(std::filesystem::exists(Path("tree"))) << "the whole tree is gone";
    EXPECT_EQ(Read("outside/precious"), "keep me") << "what the links pointed to is untouched";

    // Deleting the target itself has to come after the check that the links left it alone.
    EXPECT_TRUE(DeleteFileOrDirectory("outside/precious")) << "a single file";
    EXPECT_FALSE(DeleteFileOrDirectory("missing"));
    EXPECT_FALSE(DeleteFileOrDirectory("")) << "an empty path would name the whole base folder";
    // The base folder must still be there after the call with the empty path was refused.
    EXPECT_TRUE(IsDirectoryCreated(m_Root));
}

TEST_F(FileTest, InUseMeansAnotherOpenHoldsTheExclusiveLock)
{
    LogCapture log;
    CreateDirectoryRecursive("folder/sub");
    Write("folder/sub/file", "1");
    Write("folder/other", "2");
    EXPECT_FALSE(IsFileOrFolderInUse("folder/sub/file"));
    EXPECT_FALSE(IsFileOrFolderInUse("folder"));
    // A path that does not exist counts as not in use, and no error is logged for it.
    EXPECT_FALSE(IsFileOrFolderInUse("missing"));

    File holder;
    ASSERT_TRUE(holder.Open("folder/sub/file", kReadPermission));
    // Holder and check run in the same process, so the lock has to belong to this one open file; a
    // lock owned by the process as a whole would not be seen as held by someone else.
    ASSERT_TRUE(holder.Lock(kFileLockExclusive, true));
    EXPECT_TRUE(IsFileOrFolderInUse("folder/sub/file"));
    EXPECT_TRUE(IsFileOrFolderInUse("folder")) << "a folder is in use when a file below it is";
    EXPECT_FALSE(IsFileOrFolderInUse("folder/other"));
    // The file stays open after this, so the next check shows that being open is not enough to
    // count as in use.
    ASSERT_TRUE(holder.Lock(kFileLockUnlock, false));
    EXPECT_FALSE(IsFileOrFolderInUse("folder"));
    EXPECT_TRUE(log.Empty());
}

// Lets the test change what Documents returns after the services have been installed.
std::string gDocuments;
std::string Documents()
{
    return gDocuments;
}
std::string Bundle()
{
    return "/opt/game";
}

TEST_F(FileTest, ApplicationFoldersComeFromThePlatform)
{
    // Starts from default services so that the first three checks see a platform that supplies no
    // folders.
    SetPlatformServices(PlatformServices());
    EXPECT_EQ(GetPersistentDataFolder(), "") << "no platform folder, no persistent data folder";
    EXPECT_EQ(GetTemporaryCacheFolder(), "");
    EXPECT_EQ(GetAppDataFolder(), "Data");

    PlatformServices services;
    services.getDocumentsPath = Documents;
    // Both folders use the same function, so a change to gDocuments moves the cache folder as
    // well.
    services.getCachesPath = Documents;
    services.getBundlePath = Bundle;
    SetPlatformServices(services);
    // Neither "home" nor "Documents" exists yet, so two levels have to be created on the first
    // call.
    gDocuments = Path("home/Documents");
    EXPECT_EQ(GetPersistentDataFolder(), gDocuments);
    EXPECT_TRUE(IsDirectoryCreated(gDocuments)) << "the folder is made on first use";
    EXPECT_EQ(GetAppDataFolder(), "/opt/game/Data");
    Write("blocker", "");
    // "blocker" is a file, so no folder can be made below it.
    gDocuments = Path("blocker/Documents");
    EXPECT_EQ(GetTemporaryCacheFolder(), "") << "a folder that cannot be made gives the empty string";
    // The services are shared by the whole process, so the defaults are put back for the tests
    // that follow.
    SetPlatformServices(PlatformServices());
}

} // namespace
