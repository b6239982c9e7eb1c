/*
 * Exercises a store of typed values kept in one text file, and the integer preferences built on
 * it, against real files, links and folders in a scratch folder. Building a UserDefaults reads its
 * file and reports what is wrong with it; setters change memory only, and Synchronize writes the
 * file. Tests therefore start a LogCapture before the object when they expect a message from
 * loading, and after it when they want only what writing logs. The PlayerPrefs functions take no
 * path: they work on one standard object whose folder is set for the whole process.
 */
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Mirel;

namespace
{

// Gives each test its own folder and a file path in it. The file does not exist at first, so a
// test that needs one writes it before building a UserDefaults.
class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running. With an empty folder, m_Path
        // would become "/UserDefaults.txt" at the root of the file system.
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
        m_Path = m_Folder + "/UserDefaults.txt";
    }
    // The folder of the standard defaults outlives a test, so it is reset even after tests that
    // never set it; otherwise the next test could work in this one's folder.
    void TearDown() override { SetUserDefaultsFolder(""); }
    // A failed read is not reported here; it has to show in the caller's comparison of the text.
    std::string Read(const std::string& path)
    {
        std::string text;
        ReadStringFromFile(&text, path);
        return text;
    }
    // Returns void because ASSERT_TRUE needs that. A failure ends this helper alone, and the
    // calling test carries on.
    void Write(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path));
    }
    // The entries are full paths, not bare names, which is why the tests compare them with m_Path
    // and the like.
    std::set<std::string> FolderContents()
    {
        std::set<std::string> contents;
        GetFolderContentsAtPath(m_Folder, contents);
        return contents;
    }

    ScratchFolder m_Scratch;
    std::string m_Folder;
    std::string m_Path;
};

// The file format, byte for byte.
const char kGolden[] = "MirelUserDefaults 1\n"
                       "array\tAppleLanguages\tde\ten-GB\n"
                       "array\tEmpty\n"
                       "float\tMirelGraphicsQuality\t0.1\n"
                       "int\tScreenmanager Resolution Width\t-320\n"
                       "string\tTab\\tKey\tline\\nbreak \\\\ back\\rslash\n"
                       "array\tz\t\t\n";

// The values are set in a mixed order but written sorted by key, byte by byte, so capitals come
// before "z". Tabs separate type, key and values, so a tab, line feed, carriage return or
// backslash inside a text is written as an escape. An array has one tab before each element:
// "Empty" ends right after its key, while "z" with two empty strings ends in two tabs.
TEST_F(UserDefaultsTest, ValuesAreWrittenInTheDocumentedFormatAndReadBack)
{
    {
        // The inner block ends this object before the file is read again, so the second object can
        // know the values only from the file.
        UserDefaults defaults(m_Path);
        defaults.SetInteger("Screenmanager Resolution Width", -320);
        defaults.SetFloat("MirelGraphicsQuality", 0.1);
        defaults.SetString("Tab\tKey", "line\nbreak \\ back\rslash");
        defaults.SetStringArray("AppleLanguages", {"de", "en-GB"});
        defaults.SetStringArray("Empty", {});
        defaults.SetStringArray("z", {"", ""});
        EXPECT_FALSE(IsFileCreated(m_Path)) << "nothing is written before the values are synchronised";
        ASSERT_TRUE(defaults.Synchronize());
    }
    EXPECT_EQ(kGolden, Read(m_Path));
    EXPECT_EQ((std::set<std::string>{m_Path}), FolderContents()) << "no temporary file is left behind";

    UserDefaults reread(m_Path);
    UserDefaults::Value value;
    ASSERT_TRUE(reread.Get("MirelGraphicsQuality", &value));
    EXPECT_EQ(UserDefaults::kFloat, value.type);
    // 0.1 has no exact binary form, so the short text in the file must parse to the very same
    // double; hence an exact comparison and no tolerance.
    EXPECT_EQ(0.1, value.real) << "a double reads back exactly";
    ASSERT_TRUE(reread.Get("Tab\tKey", &value));
    EXPECT_EQ("line\nbreak \\ back\rslash", value.text);
    ASSERT_TRUE(reread.Get("z", &value));
    EXPECT_EQ((std::vector<std::string>{"", ""}), value.list);
    ASSERT_TRUE(reread.Get("Empty", &value));
    EXPECT_TRUE(value.list.empty());
    EXPECT_FALSE(reread.Get("Never set", &value));

    // Removing a key also needs a Synchronize to reach the file. No other key or value here
    // contains "Empty", so searching the whole text is enough.
    reread.Remove("Empty");
    ASSERT_TRUE(reread.Synchronize());
    EXPECT_EQ(std::string::npos, Read(m_Path).find("Empty"));
}

// A damaged file is set aside whole; the values of its good lines are kept
// and written back at once. A wrong header line leaves nothing to trust.
TEST_F(UserDefaultsTest, ADamagedFileIsSetAsideAndItsGoodLinesKept)
{
    const std::string h = "MirelUserDefaults 1\n";
    struct Case
    {
        const char* label;
        std::string text;
        const char* damage;
        std::string kept; // the file written back; empty: none
        const char* outcome;
    };
    const Case cases[] = {
        {"empty", "", "line 1", "", "the defaults start empty."},
        {"no header", "int\ta\t1\n", "line 1", "", "the defaults start empty."},
        {"other version", "MirelUserDefaults 2\nint\ta\t1\n", "line 1", "", "the defaults start empty."},
        {"unknown type", h + "bool\ta\t1\n", "line 2", "", "the defaults start empty."},
        {"not a number", h + "int\ta\t1\nint\tb\t12x\n", "line 3", h + "int\ta\t1\n",
         "the value of its one good line is kept."},
        {"float in an int", h + "int\ta\t1.5\nstring\tb\tx\n", "line 2", h + "string\tb\tx\n",
         "the value of its one good line is kept."},
        {"bad escape", h + "string\ta\t\\q\n", "line 2", "", "the defaults start empty."},
        {"missing value", h + "int\ta\n", "line 2", "", "the defaults start empty."},
        {"extra field", h + "int\ta\t1\t2\n", "line 2", "", "the defaults start empty."},
        {"cut short: the cut line may hold a cut value", h + "int\ta\t1\nint\tb\t2", "line 3", h + "int\ta\t1\n",
         "the value of its one good line is kept."},
        {"bad lines among good ones", h + "int\tc\t3\nint\tx\t?\nstring\ta\tok\nfloat\ty\n\nint\tb\t-2\n",
         "line 3 and 2 more", h + "string\ta\tok\nint\tb\t-2\nint\tc\t3\n", "the values of its 3 good lines are kept."},
    };
    for (const Case& c : cases)
    {
        // The copy set aside in the previous round must go as well, or this round's copy would get
        // a numbered name instead of plain ".damaged".
        DeleteFileOrDirectory(m_Path);
        DeleteFileOrDirectory(m_Path + ".damaged");
        Write(m_Path, c.text);
        LogCapture log;
        UserDefaults defaults(m_Path);
        // Fatal, because the checks below index the first message.
        ASSERT_EQ(1u, log.Messages().size()) << c.label;
        EXPECT_EQ("The user defaults file '" + m_Path + "' is damaged (" + c.damage + "). It was set aside as '" +
                      m_Path + ".damaged'; " + c.outcome,
                  log.Messages()[0].message)
            << c.label;
        EXPECT_EQ(kLogModeError, log.Messages()[0].mode);
        EXPECT_EQ(c.text, Read(m_Path + ".damaged")) << c.label << ": the damaged file is kept whole";
        // Nothing has called Synchronize yet, so a file found here was written while loading.
        if (c.kept.empty())
            EXPECT_FALSE(IsFileCreated(m_Path)) << c.label;
        else
            EXPECT_EQ(c.kept, Read(m_Path)) << c.label << ": the good values are written back at once";

        UserDefaults::Value value;
        // Whether "a" survived is read off the expected text. "int\ta\t1" contains the key between
        // tabs, so Get must find it; the case that keeps only "b" must not.
        EXPECT_EQ(c.kept.find("\ta\t") != std::string::npos, defaults.Get("a", &value)) << c.label;
        defaults.SetInteger("z", 7);
        ASSERT_TRUE(defaults.Synchronize());
        // "z" sorts after the other keys, so its line simply follows the kept ones. Where nothing
        // was kept, a fresh header comes first.
        EXPECT_EQ((c.kept.empty() ? h : c.kept) + "int\tz\t7\n", Read(m_Path)) << c.label;
        EXPECT_EQ(c.text, Read(m_Path + ".damaged")) << c.label << ": writing anew leaves the damaged file alone";
    }
}

TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndKeepsTheValues)
{
    // A file where the folder should be.
    const std::string blocked = m_Folder + "/blocked";
    // A regular file now has the name the defaults need for their folder, so the folder cannot be
    // made and the write must fail.
    Write(blocked, "x");
    UserDefaults defaults(blocked + "/UserDefaults.txt");
    defaults.SetInteger("a", 1);
    LogCapture log;
    EXPECT_FALSE(defaults.Synchronize());
    // Only the start of the message is compared; whatever follows the path is left open.
    EXPECT_EQ(1, log.CountStartingWith("The user defaults could not be written to '" + blocked + "/UserDefaults.txt'"));
    UserDefaults::Value value;
    EXPECT_TRUE(defaults.Get("a", &value)) << "the values wait for the next synchronisation";

    // The same object is used again without setting the value anew, so the value in the file must
    // have survived the failed write in memory.
    DeleteFileOrDirectory(blocked);
    EXPECT_TRUE(defaults.Synchronize()) << "the values are still written once the folder can be made";
    EXPECT_EQ("MirelUserDefaults 1\nint\ta\t1\n", Read(blocked + "/UserDefaults.txt"));
}

TEST_F(UserDefaultsTest, TheStandardFileLivesInTheConfigFolder)
{
    const char* previous = getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards "previous"
    // serves only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", m_Folder.c_str(), 1);
    SetApplicationName("vexil-test");
    SetUserDefaultsFolder("");
    // The path is made of XDG_CONFIG_HOME, the application name and the file name. Only the first
    // of these folders exists at this point.
    EXPECT_EQ(m_Folder + "/vexil-test/UserDefaults.txt", GetStandardUserDefaults().GetPath());
    PlayerPrefsSetInt("k", 3);
    PlayerPrefsSync();
    EXPECT_EQ("MirelUserDefaults 1\nint\tk\t3\n", Read(m_Folder + "/vexil-test/UserDefaults.txt"))
        << "the folder is made on the first write";
    // Name and environment belong to the process and would reach later tests. A variable that was
    // not set before is removed again, since set but empty is a different state.
    SetApplicationName("");
    if (previous)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(UserDefaultsTest, PlayerPrefsReadOnlyIntegersBack)
{
    SetUserDefaultsFolder(m_Folder);
    EXPECT_EQ(42, PlayerPrefsGetInt("Never set", 42));
    EXPECT_TRUE(PlayerPrefsSetInt("Screenmanager Resolution Width", 320));
    EXPECT_EQ(320, PlayerPrefsGetInt("Screenmanager Resolution Width", 0));
    EXPECT_TRUE(PlayerPrefsSetInt("Negative", -7));
    EXPECT_EQ(-7, PlayerPrefsGetInt("Negative", 0));

    // The same object the PlayerPrefs functions use, so values set here are seen by
    // PlayerPrefsGetInt at once, without a Synchronize.
    UserDefaults& defaults = GetStandardUserDefaults();
    defaults.SetFloat("MirelGraphicsQuality", 1.5);
    // 2.0, "3" and the one-element list "4" could each be turned into an integer. They must still
    // give the caller's default of -1, because the stored type decides and not the text.
    defaults.SetFloat("Whole float", 2.0);
    defaults.SetString("Text", "3");
    defaults.SetStringArray("List", {"4"});
    for (const char* key : {"MirelGraphicsQuality", "Whole float", "Text", "List"})
        EXPECT_EQ(-1, PlayerPrefsGetInt(key, -1)) << key << ": only an integer value is read as one";
}

TEST_F(UserDefaultsTest, PlayerPrefsSurviveARestartOfTheProcess)
{
    // The folder has to be set before the child starts, as the child writes to the file this
    // process reads later.
    SetUserDefaultsFolder(m_Folder);
    // The child process stores and synchronises, then ends.
    EXPECT_EXIT(
        {
            PlayerPrefsSetInt("Survivor", 1234);
            PlayerPrefsSetInt("Lost", 5);
            GetStandardUserDefaults().Remove("Lost");
            PlayerPrefsSync();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    SetUserDefaultsFolder(m_Folder);
    // The child's memory is its own, so 1234 can get here only through the file. "Lost" was
    // removed before the child synchronised, so the default comes back.
    EXPECT_EQ(1234, PlayerPrefsGetInt("Survivor", 0)) << "read from the file the other process wrote";
    EXPECT_EQ(0, PlayerPrefsGetInt("Lost", 0));
}

TEST_F(UserDefaultsTest, EveryDamagedCopyIsKept)
{
    const std::string texts[] = {"first damaged", "MirelUserDefaults 1\nint\ta\tx\n", "MirelUserDefaults 9\n"};
    // The first copy has no number and the count goes on from 2, each time taking a name not yet
    // in use.
    const std::string asides[] = {m_Path + ".damaged", m_Path + ".damaged.2", m_Path + ".damaged.3"};
    for (int i = 0; i < 3; ++i)
    {
        // Writes over the good file that the previous round's Synchronize left, so every round
        // starts from a damaged file.
        Write(m_Path, texts[i]);
        LogCapture log;
        UserDefaults defaults(m_Path);
        EXPECT_EQ(1, log.CountStartingWith("The user defaults file '" + m_Path + "' is damaged")) << i;
        EXPECT_NE(std::string::npos, log.All().at(0).find("It was set aside as '" + asides[i] + "'")) << i;
        defaults.SetInteger("a", i);
        EXPECT_TRUE(defaults.Synchronize());
    }
    // Checked after all three rounds, so that a copy overwritten by a later round would be found.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(texts[i], Read(asides[i])) << "a later damaged file never replaces an earlier copy";
}

TEST_F(UserDefaultsTest, WhatCannotBeReadIsReportedAndNeverWrittenOver)
{
    struct Case
    {
        const char* label;
        // "make" puts the obstacle at m_Path before the defaults are built; "unchanged" checks
        // after the refused write that it is still there as it was. Both run inside the loop,
        // while the locals they capture by reference are alive.
        std::function<void()> make;
        std::function<void()> unchanged;
        const char* reason;
    };
    const std::string other = m_Folder + "/other";
    const Case cases[] = {
        {"a folder",
         [&]
         {
             ASSERT_TRUE(CreateDirectoryRecursive(m_Path));
             Write(m_Path + "/inside", "the user's");
         },
         [&] { EXPECT_EQ("the user's", Read(m_Path + "/inside")); }, "not a regular file"},
        {"a loop of links",
         [&]
         {
             // Relative targets are looked up in the folder that holds the link. UserDefaults.txt
             // leads to "other" and "other" back to UserDefaults.txt, so following them never
             // reaches a file.
             ASSERT_EQ(0, symlink("other", m_Path.c_str()));
             ASSERT_EQ(0, symlink("UserDefaults.txt", other.c_str()));
         },
         [&]
         {
             // readlink adds no terminating zero. The zeroed buffer and the byte held back provide
             // it for the string comparison.
             char target[64] = {};
             EXPECT_GT(readlink(m_Path.c_str(), target, sizeof(target) - 1), 0);
             EXPECT_STREQ("other", target);
         },
         "Too many levels of symbolic links"},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(m_Path.c_str(), 0600)); },
         [&]
         {
             // lstat looks at the entry without opening it. A plain open of a FIFO for reading
             // waits for a writer, and none comes here, so a load that overlooked the type would
             // hang the test.
             struct stat status;
             ASSERT_EQ(0, lstat(m_Path.c_str(), &status));
             EXPECT_TRUE(S_ISFIFO(status.st_mode));
         },
         "not a regular file"},
    };
    for (const Case& c : cases)
    {
        // Clears the last case's obstacle, including the second link of the loop; symlink and
        // mkfifo fail if the name is taken.
        DeleteFileOrDirectory(m_Path);
        DeleteFileOrDirectory(other);
        c.make();
        LogCapture log;
        UserDefaults defaults(m_Path);
        ASSERT_EQ(1u, log.All().size()) << c.label;
        EXPECT_EQ("The user defaults file '" + m_Path + "' cannot be read (" + c.reason +
                      "); its values are not available and it is left as it is.",
                  log.All()[0])
            << c.label;
        defaults.SetInteger("a", 1);
        EXPECT_FALSE(defaults.Synchronize()) << c.label;
        // The same capture holds the message from loading, so this counts an exact text instead of
        // expecting a single message.
        EXPECT_EQ(1, log.Count("The user defaults are not written: '" + m_Path +
                               "' could not be read, and writing would replace what it holds."))
            << c.label;
        UserDefaults::Value value;
        EXPECT_TRUE(defaults.Get("a", &value)) << c.label << ": the values are still there to use";
        c.unchanged();
        // Setting aside is for files that were read and found damaged or are too large. What
        // cannot be read at all keeps its name.
        EXPECT_FALSE(IsFileCreated(m_Path + ".damaged")) << c.label;
    }
}

TEST_F(UserDefaultsTest, ALinkedFileIsReadAndWrittenThroughItsLink)
{
    const std::string real = m_Folder + "/dotfiles/defaults";
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/dotfiles"));
    Write(real, "MirelUserDefaults 1\nint\ta\t1\n");
    // The target is relative to the link's own folder, so it names the "real" file above.
    ASSERT_EQ(0, symlink("dotfiles/defaults", m_Path.c_str()));
    {
        UserDefaults defaults(m_Path);
        UserDefaults::Value value;
        ASSERT_TRUE(defaults.Get("a", &value));
        EXPECT_EQ(1, value.integer);
        defaults.SetInteger("b", 2);
        ASSERT_TRUE(defaults.Synchronize());
    }
    // lstat describes the link itself, where stat would follow it. Replacing m_Path by a renamed
    // temporary file would leave a regular file here and cut the link.
    struct stat status;
    ASSERT_EQ(0, lstat(m_Path.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
    EXPECT_EQ("MirelUserDefaults 1\nint\ta\t1\nint\tb\t2\n", Read(real));
    std::set<std::string> beside;
    GetFolderContentsAtPath(m_Folder + "/dotfiles", beside);
    EXPECT_EQ((std::set<std::string>{real}), beside) << "the temporary file was beside the real one";

    // A damaged file behind the link is set aside where it is.
    Write(real, "damaged");
    {
        LogCapture log;
        UserDefaults defaults(m_Path);
        // The message gives the path the caller used for the damaged file, but the resolved path
        // for the copy.
        const std::string expected =
            "The user defaults file '" + m_Path + "' is damaged (line 1). It was set aside as '" + real + ".damaged'";
        EXPECT_EQ(1, log.CountStartingWith(expected));
        defaults.SetInteger("c", 3);
        // Setting the damaged file aside left the link without a target, as no good line was there
        // to write back. This write has to create the file at the link's target again.
        ASSERT_TRUE(defaults.Synchronize());
    }
    EXPECT_EQ("damaged", Read(real + ".damaged"));
    ASSERT_EQ(0, lstat(m_Path.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ("MirelUserDefaults 1\nint\tc\t3\n", Read(real));
}

TEST_F(UserDefaultsTest, LinesEndingInCarriageReturnAndLineFeedRead)
{
    // The carriage return before each line feed belongs to the line end; kept, it would spoil the
    // header and turn 5 into a bad number. The one inside "x\ry" is written as an escape and must
    // stay in the value.
    Write(m_Path, "MirelUserDefaults 1\r\nint\ta\t5\r\nstring\tb\tx\\ry\r\narray\tc\tone\r\n");
    LogCapture log;
    UserDefaults defaults(m_Path);
    EXPECT_TRUE(log.Empty());
    UserDefaults::Value value;
    ASSERT_TRUE(defaults.Get("a", &value));
    EXPECT_EQ(5, value.integer);
    ASSERT_TRUE(defaults.Get("b", &value));
    EXPECT_EQ("x\ry", value.text);
    ASSERT_TRUE(defaults.Get("c", &value));
    EXPECT_EQ((std::vector<std::string>{"one"}), value.list);
    EXPECT_TRUE(IsFileCreated(m_Path));
}

TEST_F(UserDefaultsTest, SizeIsBounded)
{
    // A gigabyte, sparse so that the test does not write it: refused by its
    // size, without reading it, and kept whole.
    const int fd = open(m_Path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data. 1 << 30 is 64 times the limit of 16777216 bytes.
    ASSERT_EQ(0, ftruncate(fd, off_t(1) << 30));
    close(fd);
    {
        LogCapture log;
        UserDefaults defaults(m_Path);
        const std::string expected = "The user defaults file '" + m_Path + "' is larger than 16777216 bytes. It was " +
                                     "set aside as '" + m_Path + ".damaged'; the defaults start empty.";
        EXPECT_EQ(std::vector<std::string>{expected}, log.All());
        struct stat status;
        ASSERT_EQ(0, stat((m_Path + ".damaged").c_str(), &status));
        EXPECT_EQ(off_t(1) << 30, status.st_size);
    }

    // Values that would not read back are not written; the file stays.
    Write(m_Path, "MirelUserDefaults 1\nint\ta\t1\n");
    UserDefaults defaults(m_Path);
    // The text alone is as long as the largest file allowed, so header, type and key take the
    // whole over the limit.
    defaults.SetString("huge", std::string(UserDefaults::kMaxFileSize, 'x'));
    LogCapture log;
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(1, log.CountStartingWith("The user defaults are not written to '" + m_Path + "': they take "));
    EXPECT_EQ("MirelUserDefaults 1\nint\ta\t1\n", Read(m_Path));
    // The refusal depends on the present values only: with the large one gone, "a" fits and the
    // same object writes again.
    defaults.Remove("huge");
    EXPECT_TRUE(defaults.Synchronize());
}

} // namespace
