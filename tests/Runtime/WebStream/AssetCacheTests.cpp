#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/WebStream/AssetCache.h"
#include "Runtime/WebStream/CompressedFileStreamDiskCache.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "support/ConsoleCapture.h"
#include "support/ScratchFolder.h"
#include "support/WebStreamFixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

namespace Mirel
{
namespace
{

std::string gDocuments;
std::string DocumentsForTest()
{
    return gDocuments;
}

std::atomic<int64_t> gNow(2000000000);
int64_t NowForTest()
{
    return gNow.load();
}

// The asset cache under a scratch Documents folder, on a clock of the
// test's own; the cache is closed (its scan stopped) before the folder goes.
class AssetCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Scratch.Path().empty());
        gDocuments = m_Scratch.Path();
        PlatformServices services;
        services.getDocumentsPath = &DocumentsForTest;
        SetPlatformServices(services);
        gNow = 2000000000;
        m_PreviousClock = SetAssetCacheClock(&NowForTest);
        GetAssetCacheManager().Reset();
        Cache().WaitForScan();
    }
    void TearDown() override
    {
        GetAssetCacheManager().CloseCache();
        SetAssetCacheClock(m_PreviousClock);
        SetPlatformServices(PlatformServices());
    }
    AssetCache& Cache() { return *GetAssetCacheManager().GetCurrentCache(); }
    std::string Root() const { return m_Scratch.Path() + "/MirelCache"; }

    // Unpacks a stream into the cache through a web stream.
    const char* Download(const std::string& url, int version, const std::vector<PackedFileForTest>& files,
                         size_t piece = 50000)
    {
        MirelWebStream* stream = new MirelWebStream(url.c_str(), version);
        stream->Retain();
        const std::string bytes = BuildWebStream(files);
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            const size_t length = std::min(piece, bytes.size() - at);
            stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(bytes.data()) + at, length,
                                     at + length == bytes.size());
        }
        stream->WaitForDecompression();
        const char* error = stream->GetError();
        EXPECT_TRUE(error || stream->IsReady());
        stream->Release();
        return error;
    }

    // A finished entry made by hand: its files and info, bytes in all.
    std::string MakeEntry(const std::string& name, size_t bytes, int64_t storageTime)
    {
        const std::string folder = Root() + "/Shared/" + name;
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        std::string text;
        if (storageTime != 0)
        {
            AssetCacheEntryInfo info;
            info.storageTime = storageTime;
            info.files = {"data"};
            info.url = "http://host/" + name;
            text = FormatAssetCacheEntryInfo(info);
            EXPECT_TRUE(WriteBytesToFile(text.data(), text.size(), folder + "/__info"));
        }
        const std::string data(bytes - text.size(), 'e');
        EXPECT_TRUE(WriteBytesToFile(data.data(), data.size(), folder + "/data"));
        return folder;
    }

    ScratchFolder m_Scratch;
    ConsoleCapture m_Console;
    AssetCacheClock* m_PreviousClock = nullptr;
};

TEST(AssetCacheNames, FolderNameIsTheSHA1OfFileNameAndVersion)
{
    // The SHA-1 digests of "level.pak@3" and "level.pak".
    EXPECT_EQ("1bba762db105b12c4cc52040af4d6060839fad6f",
              AssetCache::GetEntryFolderName("http://example.com/data/level.pak?id=5", 3));
    EXPECT_EQ("a8cd43af5e6109e2248e946ce54b4dd196f58def",
              AssetCache::GetEntryFolderName("http://example.com/data/level.pak?id=5", 0));
}

TEST(AssetCacheNames, InfoFilesByteForByte)
{
    AssetCacheEntryInfo info;
    info.storageTime = 1700000000;
    info.files = {"mainData", "level0"};
    info.url = "http://user:secret@example.com/data/level.pak?id=5";
    EXPECT_EQ("-1\n1700000000\n2\nmainData\nlevel0\nhttp://example.com/data/level.pak?id=5\n",
              FormatAssetCacheEntryInfo(info));
    EXPECT_EQ("1712960000\n1\n1700000000\n", FormatAssetCacheInfo(1712960000, 1700000000));
    EXPECT_EQ("2147483647\n1\n0\n", FormatAssetCacheInfo(2147483647, 0));

    struct Case
    {
        const char* text;
        bool valid;
        size_t files;
    };
    const Case cases[] = {
        {"-1\n5\n2\na\nb\n", true, 2},  {"-1\n5\n2\na\nb\nhttp://x/a\nextra\n", true, 2},
        {"-1\n5\n3\na\nb\n", false, 0}, {"1\n5\n0\nx\n", false, 0},
        {"-1\n5\n0\n", false, 0},       {"-1\n5\n0\nurl\n", true, 0},
        {"-1\n5\n", false, 0},          {"", false, 0},
    };
    for (const Case& c : cases)
    {
        AssetCacheEntryInfo parsed;
        EXPECT_EQ(c.valid, ParseAssetCacheEntryInfo(c.text, parsed)) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(c.files, parsed.files.size()) << c.text;
        }
    }
}

TEST(AssetCacheNames, PackedNamesMustStayInTheirFolder)
{
    for (const char* name : {"mainData", "sub/level0", "a.b"})
        EXPECT_TRUE(CompressedFileStreamDiskCache::IsSafePackedName(name)) << name;
    for (const char* name : {"", "../x", "a/../../x", "/etc/passwd", "a\\b", "..", "__info", "__lock", "a//b"})
        EXPECT_FALSE(CompressedFileStreamDiskCache::IsSafePackedName(name)) << name;
}

TEST_F(AssetCacheTest, DownloadIsMovedIntoTheCacheWithItsInfo)
{
    const std::vector<PackedFileForTest> files = {{"mainData", NoiseBytes(200000, 1)}, {"level0", "abc"}};
    ASSERT_EQ(nullptr, Download("http://example.com/data/level.pak?id=5", 3, files));
    const std::string entry = Root() + "/Shared/" + AssetCache::GetEntryFolderName("level.pak", 3);
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, entry + "/mainData"));
    EXPECT_TRUE(bytes == files[0].bytes);
    ASSERT_TRUE(ReadStringFromFile(&bytes, entry + "/level0"));
    EXPECT_EQ("abc", bytes);
    ASSERT_TRUE(ReadStringFromFile(&bytes, entry + "/__info"));
    EXPECT_EQ("-1\n2000000000\n2\nmainData\nlevel0\nhttp://example.com/data/level.pak?id=5\n", bytes);
    EXPECT_EQ(entry, Cache().FindEntry("http://example.com/data/level.pak?id=5", 3));
    EXPECT_EQ("", Cache().FindEntry("http://other.org/level.pak", 3)) << "another host's level.pak";
    EXPECT_EQ("", Cache().FindEntry("http://example.com/data/level.pak?id=5", 0));

    std::set<std::string> temp;
    GetFolderContentsAtPath(Root() + "/Temp", temp);
    EXPECT_TRUE(temp.empty()) << "no temporary folder stays behind";
    EXPECT_NE(std::string::npos, m_Console.Text().find(" cached to " + entry)) << m_Console.Text();
}

TEST_F(AssetCacheTest, SecondDownloadReplacesTheEntry)
{
    ASSERT_EQ(nullptr, Download("http://h/level.pak", 1, {{"old", std::string(5000, 'o')}}));
    ASSERT_EQ(nullptr, Download("http://h/level.pak", 1, {{"new", std::string(7000, 'n')}}));
    const std::string entry = Root() + "/Shared/" + AssetCache::GetEntryFolderName("level.pak", 1);
    EXPECT_FALSE(IsFileCreated(entry + "/old"));
    EXPECT_TRUE(IsFileCreated(entry + "/new"));
    const auto entries = Cache().GetEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(entry, entries[0].path);
}

TEST_F(AssetCacheTest, EntriesOlderThan150DaysGoAtTheScan)
{
    const std::string expired = MakeEntry("expired", 100, gNow - AssetCache::kExpirationDelay - 1);
    const std::string fresh = MakeEntry("fresh", 100, gNow - AssetCache::kExpirationDelay + 100);
    const std::string noInfo = MakeEntry("noinfo", 100, 0);
    GetAssetCacheManager().Reset();
    Cache().WaitForScan();
    EXPECT_FALSE(IsDirectoryCreated(expired));
    EXPECT_TRUE(IsDirectoryCreated(fresh));
    const auto entries = Cache().GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(noInfo, entries[0].path) << "an entry without info counts as the oldest";
    std::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, Root() + "/Shared/__info"));
    EXPECT_EQ(std::to_string(gNow + AssetCache::kExpirationDelay) + "\n1\n0\n", info);
}

TEST_F(AssetCacheTest, CacheInfoIsReadBackOnlyWhenWhole)
{
    const int64_t fresh = gNow + AssetCache::kExpirationDelay;
    struct Case
    {
        const char* text;
        int64_t expiry;
    };
    const Case cases[] = {
        {"1234\n", 1234}, {"1234\n1\n99\n", 1234}, {"1234\n0\n99\n", fresh}, {"1234\n1\n", fresh}, {"soon\n", fresh},
    };
    for (const Case& c : cases)
    {
        GetAssetCacheManager().CloseCache();
        const std::string info = Root() + "/Shared/__info";
        ASSERT_TRUE(CreateDirectoryRecursive(Root() + "/Shared"));
        ASSERT_TRUE(WriteBytesToFile(c.text, std::strlen(c.text), info));
        // Opened afresh: the reopening rewrite is what a second open does.
        AssetCache cache;
        cache.Initialize("Shared", INT64_MAX, false);
        cache.WaitForScan();
        EXPECT_EQ(c.expiry, cache.GetExpiry()) << c.text;
    }
    GetAssetCacheManager().Reset();
}

TEST_F(AssetCacheTest, EvictsOnlyTheOldestEntriesThatMustGo)
{
    const std::string oldest = MakeEntry("old400", 400, gNow - 100);
    const std::string newer = MakeEntry("new500", 500, gNow - 50);
    GetAssetCacheManager().OpenCache("Shared", 1000, false);
    Cache().WaitForScan();
    ASSERT_EQ(900, Cache().GetBytesUsed());
    EXPECT_TRUE(Cache().FreeSpace(300));
    EXPECT_FALSE(IsDirectoryCreated(oldest));
    EXPECT_TRUE(IsDirectoryCreated(newer));
    EXPECT_EQ(500, Cache().GetBytesUsed());
    EXPECT_FALSE(Cache().FreeSpace(2000));
}

TEST_F(AssetCacheTest, StaleTemporaryFolderGoesAtStartUnlessLocked)
{
    const std::string stale = Root() + "/Temp/0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(CreateDirectoryRecursive(stale));
    ASSERT_TRUE(WriteBytesToFile("x", 1, stale + "/__lock"));
    ASSERT_TRUE(WriteBytesToFile("part", 4, stale + "/mainData"));
    CompressedFileStreamDiskCache live("http://h/live.pak", 0);
    ASSERT_TRUE(IsDirectoryCreated(live.GetTemporaryFolder()));
    GetAssetCacheManager().Reset();
    EXPECT_FALSE(IsDirectoryCreated(stale));
    EXPECT_TRUE(IsDirectoryCreated(live.GetTemporaryFolder())) << "its lock is held";
}

TEST_F(AssetCacheTest, UnsafePackedNameIsRefused)
{
    EXPECT_STREQ("Couldn't write to cache file!", Download("http://h/evil.pak", 0, {{"../../escaped", "x"}}));
    EXPECT_FALSE(IsFileCreated(Root() + "/escaped"));
    EXPECT_FALSE(IsFileCreated(Root() + "/Temp/escaped"));
}

TEST_F(AssetCacheTest, NoRoomAfterEvictionIsAnError)
{
    GetAssetCacheManager().OpenCache("Shared", 100, false);
    Cache().WaitForScan();
    EXPECT_STREQ("Not enough space in cache to write file.",
                 Download("http://h/big.pak", 0, {{"f", std::string(500, 'b')}}));
}

// A writer killed at any step leaves the old entry whole or the new one,
// and the next start removes what it left in the temporary folder.
TEST_F(AssetCacheTest, KilledWriterNeverLeavesAPartialEntry)
{
    // ThreadSanitizer ends a child forked while other threads run as soon as
    // it starts one (the cache's scan), and an earlier test of a shuffled
    // order may leave a worker running; the normal and address-sanitized
    // trees run this test.
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "forks a writer, which ThreadSanitizer does not follow";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    GTEST_SKIP() << "forks a writer, which ThreadSanitizer does not follow";
#endif
#endif
    const std::vector<PackedFileForTest> oldFiles = {{"a", std::string(300000, 'o')}, {"b", std::string(10, 'o')}};
    const std::vector<PackedFileForTest> newFiles = {{"a", std::string(300000, 'n')}, {"b", std::string(10, 'n')}};
    ASSERT_EQ(nullptr, Download("http://h/crash.pak", 2, oldFiles));
    const std::string entry = Root() + "/Shared/" + AssetCache::GetEntryFolderName("crash.pak", 2);
    GetAssetCacheManager().CloseCache();

    static int killAt;
    static int reached;
    bool sawNew = false;
    for (killAt = 1;; ++killAt)
    {
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            reached = 0;
            GetAssetCacheManager().Reset();
            Cache().WaitForScan();
            SetAssetCacheWriteStepForTests(
                [](const char*)
                {
                    if (++reached == killAt)
                        raise(SIGKILL);
                });
            const std::string data = PackFiles(newFiles);
            const std::string part = CompressedPart(data, data.size());
            CompressedFileStreamDiskCache stream("http://h/crash.pak", 2);
            for (size_t at = 0; at < part.size(); at += 20000)
                stream.Process(reinterpret_cast<const uint8_t*>(part.data()) + at,
                               std::min<size_t>(20000, part.size() - at));
            stream.FinishDecompression();
            const int code = stream.GetError() ? 2 : 0;
            // No thread outlives the child (the sanitizers count them).
            GetAssetCacheManager().CloseCache();
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        const bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "step " << killAt;

        GetAssetCacheManager().Reset();
        std::string a, b;
        ASSERT_TRUE(ReadStringFromFile(&a, entry + "/a")) << "step " << killAt;
        ASSERT_TRUE(ReadStringFromFile(&b, entry + "/b")) << "step " << killAt;
        const bool isOld = a == oldFiles[0].bytes && b == oldFiles[1].bytes;
        const bool isNew = a == newFiles[0].bytes && b == newFiles[1].bytes;
        EXPECT_TRUE(isOld || isNew) << "a mixed or partial entry after a kill at step " << killAt;
        sawNew = sawNew || isNew;
        std::set<std::string> temp;
        GetFolderContentsAtPath(Root() + "/Temp", temp);
        EXPECT_TRUE(temp.empty()) << "the start-up removes the leftover, step " << killAt;
        Cache().WaitForScan();
        GetAssetCacheManager().CloseCache();
        if (!killed)
            break;
        // Back to the old entry for the next kill point.
        if (isNew)
        {
            GetAssetCacheManager().Reset();
            ASSERT_EQ(nullptr, Download("http://h/crash.pak", 2, oldFiles));
            GetAssetCacheManager().CloseCache();
        }
    }
    EXPECT_GT(killAt, 4) << "the writer passes through its steps";
    EXPECT_TRUE(sawNew);
    GetAssetCacheManager().Reset();
}

} // namespace
} // namespace Mirel
