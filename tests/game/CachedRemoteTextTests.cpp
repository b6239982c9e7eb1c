// The word list that typed messages are masked with: masking and wrapping
// goldens, the download from a test server on 127.0.0.1, the cache file and
// its age, and replies or failures that must leave the list as it was and
// not be asked for again within a minute.

#include "SaveFixtureCalls.h"

#include "Classes/DeviceSettings.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchFolder.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/WWW.h"

#include <cstring>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace SaveFixtureCalls;

namespace
{

std::string Censor(const std::string& list, const std::string& text)
{
    return CallText("WordListFixtures.ParseAndCensor", {ToText(list), ToText(text)});
}

TEST(WordList, MasksLongestWordsFirstWithoutCaseAndTakesListWordsLiterally)
{
    struct Case
    {
        const char* list;
        const char* typed;
        const char* sent;
    };
    const Case cases[] = {
        {"ab abc", "xabcx", "x***x"},
        {"abc ab", "xabcx", "x***x"},
        {"abc", "AbC and aBc", "*** and ***"},
        {"ab\n\n\r\n  abc\t", "ab abc", "** ***"},
        // Expression characters are letters of the word, never an expression.
        {"a.b (x) [ \\ ^$ x{2}", "a.b aXb (x) xx [ \\ ^$ x{2} x", "*** aXb *** xx * * ** **** x"},
        {".*", "all .* of it", "all .* of it"},
        // The list's wildcards: "*" one letter or digit, "?" and "+" a gap
        // of up to three characters that are no letters.
        {"sh*t", "shot sh t sh9t", "**** sh t ****"},
        {"a?b", "ab a b a._ b a....b", "** *** ***** a....b"},
        {"x+y", "x-y xy", "*** **"},
        {"", "nothing to mask", "nothing to mask"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sent, Censor(c.list, c.typed)) << "list '" << c.list << "'";
    EXPECT_EQ("empty: ", CallText("WordListFixtures.State", {})) << "an empty list gives no pattern";
    Censor("ab\n\n\nabc", "");
    EXPECT_EQ("empty: abc|ab", CallText("WordListFixtures.State", {}))
        << "consecutive separators give no empty pattern, the longer word comes first";
}

TEST(WordList, WrapsWordsIntoLinesOfTheWidth)
{
    struct Case
    {
        const char* text;
        int width;
        const char* wrapped;
    };
    const Case cases[] = {
        // 5 + 1 + 5 + 1 exceeds 10 for the second word.
        {"aaaaa bbbbb", 10, "aaaaa\nbbbbb"},
        {"aaaa bbbb", 10, "aaaa bbbb"},
        // The first line holds one character less than the later ones.
        {"a b c d e f", 5, "a b\nc d e\nf"},
        {"", 10, ""},
        // A word longer than the width stands alone, with no empty line before it.
        {"averyveryverylongword short", 10, "averyveryverylongword\nshort"},
        {"two  spaces", 20, "two  spaces"},
    };
    for (const Case& c : cases)
    {
        int width = c.width;
        EXPECT_EQ(c.wrapped, CallText("WordListFixtures.WrapText", {ToText(c.text), &width}))
            << "'" << c.text << "' at " << c.width;
    }
}

// A word-list server: its reply is chosen by the test as it goes.
enum Reply
{
    kList,
    kOtherList,
    kEmpty,
    kCut,
    kHuge,
    kOnlySeparators,
    kSilent,
};

// The system-information module as the word list reaches it through its
// binding: the online-play host root and whether the web is reachable (not
// without a host root), as the test sets them while a word-list test runs,
// and the player's module's answers otherwise. The managed binding resolves
// an entry point once, at its first call, whichever test makes it: so the
// two stand-ins are entered before any test runs and stay for the program.
std::string s_HostRoot;
int s_Reachable = 0;
bool s_StandInsAnswer = false;
using HostRootEntry = char* (*)(int);
using ReachableEntry = int (*)();
HostRootEntry s_ModuleHostRoot = nullptr;
ReachableEntry s_ModuleReachable = nullptr;

char* HostRoot(int test)
{
    if (!s_StandInsAnswer && s_ModuleHostRoot)
        return s_ModuleHostRoot(test);
    return strdup(s_HostRoot.c_str());
}

int IsConnectedToWeb()
{
    if (!s_StandInsAnswer && s_ModuleReachable)
        return s_ModuleReachable();
    return !s_HostRoot.empty() && s_Reachable == 1 ? 1 : 0;
}

class WordListStandIns : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Mirel::StartupRegistry& registry = Mirel::GetStartupRegistry();
        if (registry.FindNativeEntryPoint("SI_GetAsynchHostRoot") ==
            reinterpret_cast<Mirel::NativeEntryPoint>(&HostRoot))
            return;
        s_ModuleHostRoot = reinterpret_cast<HostRootEntry>(registry.FindNativeEntryPoint("SI_GetAsynchHostRoot"));
        s_ModuleReachable = reinterpret_cast<ReachableEntry>(registry.FindNativeEntryPoint("SI_IsConnectedToWeb"));
        // The two stand-ins take their places; every other entry the
        // program entered (the real modules, the analytics recorder) stays
        // as it was.
        std::vector<std::pair<std::string, Mirel::NativeEntryPoint>> kept;
        for (const std::string& name : registry.GetNativeEntryPointNames())
            if (name != "SI_GetAsynchHostRoot" && name != "SI_IsConnectedToWeb")
                kept.emplace_back(name, registry.FindNativeEntryPoint(name));
        registry.Clear();
        registry.RegisterNativeEntryPoint("SI_GetAsynchHostRoot", reinterpret_cast<Mirel::NativeEntryPoint>(&HostRoot));
        registry.RegisterNativeEntryPoint("SI_IsConnectedToWeb",
                                          reinterpret_cast<Mirel::NativeEntryPoint>(&IsConnectedToWeb));
        for (const auto& entry : kept)
            registry.RegisterNativeEntryPoint(entry.first.c_str(), entry.second);
        Mirel::RegisterDeviceSettingsEntryPoint();
    }
};

const ::testing::Environment* const s_WordListStandIns = ::testing::AddGlobalTestEnvironment(new WordListStandIns);

class WordListDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_StandInsAnswer = true;
        Reset(m_Server.Url("/"), 1);
    }
    void TearDown() override
    {
        Reset("", -1);
        s_StandInsAnswer = false;
    }

    void Reset(const std::string& hostRoot, int reachability)
    {
        s_HostRoot = hostRoot;
        s_Reachable = reachability;
        Call("WordListFixtures.Reset", {ToText(m_Folder.File("CachedWords.dat"))});
    }
    std::string Frame(float now) { return CallText("WordListFixtures.Frame", {&now}); }
    std::string Resume() { return CallText("WordListFixtures.Resume", {}); }
    std::string State() { return CallText("WordListFixtures.State", {}); }
    std::string ReadCache() { return CallText("WordListFixtures.ReadCache", {}); }
    void WriteCache(const std::string& list, double ageHours)
    {
        Call("WordListFixtures.WriteCache", {ToText(list), &ageHours});
    }
    void SetCacheAge(double ageHours) { Call("WordListFixtures.SetCacheAge", {&ageHours}); }
    bool Downloading() { return *static_cast<bool*>(mono_object_unbox(Call("WordListFixtures.Downloading", {}))); }
    size_t Requests() { return m_Server.Requests().size(); }

    // Frames at the time now, with the downloads polled between them, until
    // the running download has ended (at most a minute of real time).
    std::string FramesUntilDownloadEnds(float now)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Downloading() && std::chrono::steady_clock::now() < deadline)
        {
            Mirel::UpdateWWWDownloads();
            Frame(now);
            Mirel::OSHttpTransfer::WaitForActivity(10);
        }
        EXPECT_FALSE(Downloading()) << "the download did not end";
        return State();
    }

    // The list from the server at the time now: a frame that asks for it,
    // then frames until it is in.
    std::string Download(float now)
    {
        EXPECT_EQ("empty refresh: ", Frame(now)) << "no cache: a refresh is wanted";
        Frame(now);
        EXPECT_TRUE(Downloading());
        return FramesUntilDownloadEnds(now);
    }

    Mirel::ScratchFolder m_Folder;
    std::atomic<int> m_Reply{kList};
    // The script of the reply the test has chosen.
    Mirel::HttpTestScript Reply() const
    {
        using Mirel::HttpTestResponse;
        using Mirel::HttpTestStep;
        switch (m_Reply.load())
        {
        case kList:
            return {HttpTestStep::Send(HttpTestResponse(200, "ab\nabc\n"))};
        case kOtherList:
            return {HttpTestStep::Send(HttpTestResponse(200, "xyz"))};
        case kEmpty:
            return {HttpTestStep::Send(HttpTestResponse(200, ""))};
        case kCut:
            return {HttpTestStep::Send(HttpTestResponse(200, "xyz\nuvw", "Content-Length: 100\r\n", false)),
                    HttpTestStep::Cut()};
        case kHuge:
            return {HttpTestStep::Send(HttpTestResponse(200, std::string(70000, 'q') + "\nxyz"))};
        case kOnlySeparators:
            return {HttpTestStep::Send(HttpTestResponse(200, "\n \r\n\t\n"))};
        default:
            return {HttpTestStep::WaitGate(1)};
        }
    }

    Mirel::HttpTestServer m_Server{[this](const Mirel::HttpTestRequest&) { return Reply(); }};
};

TEST_F(WordListDownload, FetchesTheListIntoTheCacheAndMasksWithIt)
{
    EXPECT_EQ("loaded: abc|ab", Download(10));
    ASSERT_EQ(1u, Requests());
    EXPECT_EQ("GET", m_Server.Requests()[0].method);
    EXPECT_EQ("/words.txt", m_Server.Requests()[0].target);
    EXPECT_EQ("ab\nabc\n", ReadCache()) << "the cache holds the list exactly as received";
    EXPECT_EQ("x***x", CallText("WordListFixtures.Censor", {ToText("xabcx")}));
    EXPECT_EQ("loaded: abc|ab", Frame(11));
    EXPECT_EQ(1u, Requests()) << "a loaded, fresh list is not asked for again";
}

TEST_F(WordListDownload, OfflineTheCachedCopyIsUsedEvenWhenStale)
{
    WriteCache("cached", 24 * 30);
    s_Reachable = 0;
    EXPECT_EQ("loaded: cached", Frame(1));
    EXPECT_EQ("loaded refresh: cached", Resume()) << "30 days old";
    EXPECT_EQ("loaded: cached", Frame(2)) << "offline, the refresh falls back to the cache and is dropped";
    EXPECT_EQ(0u, Requests());
    EXPECT_EQ("c******d", CallText("WordListFixtures.Censor", {ToText("ccachedd")}));

    // Offline without a cache: nothing loaded, every text passes.
    std::filesystem::remove(m_Folder.File("CachedWords.dat"));
    Reset(m_Server.Url("/"), 0);
    EXPECT_EQ("empty refresh: ", Frame(1));
    EXPECT_EQ("empty refresh: ", Frame(2));
    EXPECT_EQ("cached", CallText("WordListFixtures.Censor", {ToText("cached")}));
    // A level without a host root counts as offline.
    Reset("", 1);
    EXPECT_EQ("empty refresh: ", Frame(3));
    EXPECT_EQ(0u, Requests());
}

TEST_F(WordListDownload, ACacheOlderThanSevenWholeDaysIsFetchedAgainOnResume)
{
    WriteCache("old", 7 * 24 + 23);
    EXPECT_EQ("loaded: old", Frame(1));
    EXPECT_EQ("loaded: old", Resume()) << "7 days and 23 hours: 7 whole days, not more";
    EXPECT_EQ("loaded: old", Frame(2));
    EXPECT_EQ(0u, Requests());

    SetCacheAge(8 * 24);
    EXPECT_EQ("loaded refresh: old", Resume()) << "8 days";
    Frame(3);
    EXPECT_TRUE(Downloading());
    EXPECT_EQ("loaded: abc|ab", FramesUntilDownloadEnds(3));
    EXPECT_EQ(1u, Requests());
    EXPECT_EQ("ab\nabc\n", ReadCache());
    EXPECT_EQ("loaded: abc|ab", Resume()) << "the fresh copy is young";
}

TEST_F(WordListDownload, BadRepliesAndFailuresKeepTheListAndWaitAMinute)
{
    struct Case
    {
        const char* name;
        int reply;
    };
    const Case cases[] = {
        {"empty", kEmpty}, {"cut", kCut}, {"huge", kHuge}, {"only separators", kOnlySeparators}, {"time-out", kSilent},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_Folder.File("CachedWords.dat"));
        Reset(m_Server.Url("/"), 1);
        m_Reply = kList;
        ASSERT_EQ("loaded: abc|ab", Download(0));
        const size_t before = Requests();

        m_Reply = c.reply;
        SetCacheAge(8 * 24);
        EXPECT_EQ("loaded refresh: abc|ab", Resume()) << "8 days old: a refresh";
        Frame(100);
        ASSERT_TRUE(Downloading());
        float failedAt = 100;
        if (c.reply == kSilent)
        {
            // The transfer runs while the downloads are polled.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Requests() == before && std::chrono::steady_clock::now() < deadline)
            {
                Mirel::UpdateWWWDownloads();
                Mirel::OSHttpTransfer::WaitForActivity(10);
            }
            ASSERT_TRUE(m_Server.WaitUntilWaitingAt(1));
            EXPECT_EQ("loaded refresh downloading: abc|ab", Frame(130)) << "30 s is not yet a time-out";
            failedAt = 130.5f;
            EXPECT_EQ("loaded refresh: abc|ab", Frame(failedAt)) << "the silent download is dropped";
        }
        else
        {
            EXPECT_EQ("loaded refresh: abc|ab", FramesUntilDownloadEnds(failedAt));
        }
        EXPECT_EQ(before + 1, Requests());
        EXPECT_EQ("ab\nabc\n", ReadCache()) << "the cached copy stays";
        EXPECT_EQ("x***x", CallText("WordListFixtures.Censor", {ToText("xabcx")})) << "the old list stays";

        EXPECT_EQ("loaded refresh: abc|ab", Frame(failedAt + 59.5f));
        EXPECT_EQ(before + 1, Requests()) << "not asked again within 60 s";
        m_Reply = kOtherList;
        Frame(failedAt + 60);
        EXPECT_TRUE(Downloading()) << "asked again after 60 s";
        EXPECT_EQ("loaded: xyz", FramesUntilDownloadEnds(failedAt + 60));
        EXPECT_EQ("xyz", ReadCache());
    }
}

TEST_F(WordListDownload, ARefusedConnectionIsAskedAgainAtTheNextResume)
{
    // A port that is bound but not listening refuses connections.
    const int blocker = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string refusing = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    WriteCache("kept", 1);
    Reset(refusing, 1);
    EXPECT_EQ("loaded: kept", Frame(0));
    SetCacheAge(9 * 24);
    EXPECT_EQ("loaded refresh: kept", Resume());
    Frame(1);
    EXPECT_EQ("loaded refresh: kept", FramesUntilDownloadEnds(1)) << "refused: the cached list stays";
    Frame(2);
    EXPECT_FALSE(Downloading()) << "not asked again at once";
    Resume();
    Frame(3);
    EXPECT_TRUE(Downloading()) << "a resume asks again";
    FramesUntilDownloadEnds(3);
    EXPECT_EQ("kept", ReadCache());
    close(blocker);
}

TEST_F(WordListDownload, ADamagedCacheIsDroppedAndFetchedAgain)
{
    {
        std::ofstream damaged(m_Folder.File("CachedWords.dat"), std::ios::binary);
        // A length of 127 over 3 bytes.
        damaged << "\x7f"
                << "abc";
    }
    EXPECT_EQ("empty refresh: ", Frame(0));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("CachedWords.dat")));
    Frame(0);
    EXPECT_EQ("loaded: abc|ab", FramesUntilDownloadEnds(0));
    EXPECT_EQ("ab\nabc\n", ReadCache());
}

} // namespace
