// The social module against a fake graph host and a fake news host on
// 127.0.0.1: log-in and its kept keys, details and friends, pictures and
// their cache, posts, the rating prompt, cross-promotion and news, and the
// replies a host should never send.

#include "Classes/Social/SocialFiles.h"
#include "Classes/Social/SocialHttp.h"
#include "Classes/Social/SocialLibImpl.h"
#include "Classes/WebViewController.h"
#include "Platform/os/OSAlertView.h"
#include "Platform/os/OSHttpTransfer.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace Mirel
{
namespace SocialTesting
{

// What the two fake entry points below report and count. They are globals because entry points are
// plain functions without an object; the fixture's SetUp puts them back to 1 and 0 for each test.
int s_Connected = 1;
int s_StoreLinksOpened = 0;
int FakeConnected()
{
    return s_Connected;
}
void FakeGoToStore()
{
    ++s_StoreLinksOpened;
}
// Given to WebViewController as its pause function, so opening a page in a test pauses no player.
void NoPause(int)
{
}

// Turns a string handed out by an SL_ getter into a std::string and frees it, since the caller
// owns that memory. Null becomes the text "(null)", which lets a test compare it like any other
// value; free accepts null, so that case needs no branch.
std::string Take(char* text)
{
    const std::string value = text ? text : "(null)";
    std::free(text);
    return value;
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with the
// expected text also proves that the file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A 2 x 1 picture.
std::vector<uint8_t> SmallPNG(int width = 2, int height = 1)
{
    // Three bytes per RGB pixel, all of value 200: the default 2 x 1 picture takes 6 bytes, a 3 x
    // 2 one 18.
    return MakePNGFixture(width, height, PNG_FORMAT_RGB, std::vector<uint8_t>(size_t(width * height * 3), 200));
}

// A PNG whose header claims the given size (its checksum right), with the
// pixels of a 1 x 1 picture.
std::vector<uint8_t> PNGClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = SmallPNG(1, 1);
    // PNG stores its numbers with the high byte first: 20000 is 0x4E20 and becomes the bytes 00 00
    // 4E 20.
    const uint8_t size[8] = {uint8_t(width >> 24),  uint8_t(width >> 16),  uint8_t(width >> 8),  uint8_t(width),
                             uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height)};
    // A PNG opens with 8 signature bytes, then the IHDR chunk's 4 length bytes and 4 type bytes,
    // so the width starts at 16 and the height at 20.
    std::copy(size, size + 8, png.begin() + 16);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, which puts the checksum itself at 29 to 32. Without this update a reader would
    // reject the header for its checksum and never get to judge the size.
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    png[29] = uint8_t(crc >> 24);
    png[30] = uint8_t(crc >> 16);
    png[31] = uint8_t(crc >> 8);
    png[32] = uint8_t(crc);
    return png;
}

// What the fake hosts answer, by request target; unknown targets get 404.
class FakeHosts
{
public:
    // The server asks Answer for each request, so a script set in the middle of a test counts from
    // the next request on.
    FakeHosts()
        : server([this](const HttpTestRequest& request) { return Answer(request); })
    {
    }
    void Set(const std::string& target, HttpTestScript script)
    {
        // The server may be asking Answer while the test changes a script, so both take the lock.
        // A second Set for a target replaces the first.
        std::lock_guard<std::mutex> lock(mutex);
        scripts[target] = std::move(script);
    }
    void SetJSON(const std::string& target, const std::string& json)
    {
        Set(target, {HttpTestStep::Send(HttpTestResponse(200, json, "Content-Type: application/json\r\n"))});
    }
    HttpTestScript Answer(const HttpTestRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = scripts.find(request.target);
        if (found == scripts.end())
            return {HttpTestStep::Send(HttpTestResponse(404, "not here"))};
        // Returned by value: a reply already handed out, perhaps still waiting at a gate, is not
        // touched by a later Set.
        return found->second;
    }
    // The target is compared whole, query included, so a picture is found under
    // "/graph/b-1/picture?type=large" and not under its path alone. It reads the server's own
    // record and not scripts, so it does not take the lock.
    std::vector<HttpTestRequest> RequestsFor(const std::string& target)
    {
        std::vector<HttpTestRequest> found;
        for (const HttpTestRequest& request : server.Requests())
            if (request.target == target)
                found.push_back(request);
        return found;
    }

    // The order of these members matters: the server comes last, so the mutex and the scripts that
    // Answer uses are built before it and destroyed after it.
    std::mutex mutex;
    std::map<std::string, HttpTestScript> scripts;
    HttpTestServer server;
};

// Gives each test its own folders, hosts and preferences, and puts the process-wide state back
// afterwards. SetUp stops short of SL_Init: the tests call it themselves, so they can first script
// the hosts, go offline or hand over a link.
class SocialModuleTest : public ::testing::Test
{
protected:
    ScopedLayerState m_PhonePlatform{"phone platform"};
    void SetUp() override
    {
        // The old values are kept so that TearDown can restore them. nullopt records a variable
        // that was not set, which differs from one set to an empty text.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"})
        {
            const char* value = std::getenv(name);
            m_OldEnvironment.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        // Set before Documents() is called below, so that a path taken from these variables lies
        // in the scratch folder and not in the user's own.
        setenv("XDG_DATA_HOME", m_Folder.File("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", m_Folder.File("cache").c_str(), 1);
        SetUserDefaultsFolder(m_Folder.File("preferences"));
        std::filesystem::create_directories(Documents());
        std::filesystem::create_directories(m_Folder.File("resources"));
        GetStartupRegistry().Clear();
        RegisterSocialEntryPoints();
        // The fakes go in by name after the registry is cleared. The cast only stores the pointer
        // under a common type; a caller has to cast it back to the function's real signature
        // before the call.
        GetStartupRegistry().RegisterNativeEntryPoint("SI_IsConnectedToWeb",
                                                      reinterpret_cast<NativeEntryPoint>(&FakeConnected));
        GetStartupRegistry().RegisterNativeEntryPoint("SI_GoToAppPurchaseLink",
                                                      reinterpret_cast<NativeEntryPoint>(&FakeGoToStore));
        s_Connected = 1;
        s_StoreLinksOpened = 0;
        GetMessageQueue().messages.clear();
        WebViewController::SetPlayerPauseFunction(&NoPause);
        SocialConfig config;
        // The roots fix the targets the tests script: a graph call for "me" arrives as
        // "/graph/me", a news file under "/news/". The appId comes back as client_id and api_key
        // in request bodies and after "fb" in the log-in page's return link.
        config.graphRoot = m_Hosts.server.Url("/graph/");
        config.newsRoot = m_Hosts.server.Url("/news/");
        config.appId = "123456789012345";
        config.resourcesFolder = m_Folder.File("resources");
        SetSocialConfig(config);
    }
    void TearDown() override
    {
        // Nothing the module started completes after the test.
        SL_Shutdown();
        ResetLayerStateForTests("shell");
        // The web view goes while NoPause is still set, so a pause call made as it closes would
        // still have a function to reach.
        ReleaseWebView();
        WebViewController::SetPlayerPauseFunction(nullptr);
        GetMessageQueue().messages.clear();
        GetStartupRegistry().Clear();
        SetUserDefaultsFolder("");
        for (const auto& [name, value] : m_OldEnvironment)
        {
            // A variable that was unset before is removed again, not left behind as an empty one.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::string Documents() const { return GetDocumentsPath(); }
    std::string PictureCache() const { return GetCachesPath() + "/FBImgCache"; }

    // Runs the module's downloads until the condition holds (or 10 s pass).
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The steady clock keeps the limit right when the system time is changed. The condition is
        // tested before the first wait, so one that already holds returns true without polling,
        // and the limit is looked at between two polls.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            OSHttpTransfer::WaitForActivity(20);
            OSHttpTransfer::PollAll();
        }
        return true;
    }
    // Waits until the module has no call open; the tests look at results only after it. A fatal
    // assertion leaves just this helper, so after a timeout the test itself runs on and its own
    // checks fail too.
    void PumpIdle()
    {
        ASSERT_TRUE(PumpUntil([] { return GetSocialHttpCallCount() == 0; })) << "a call never completed";
    }

    // Takes the module from logged out to logged in with the token "tok3n", which later checks of
    // the Authorization header expect. SL_Init must have run. Button 1 is "Log In" and button 0
    // "Cancel"; the request goes out only after the press. The token reply stays scripted, so a
    // test can log in again.
    void LogIn()
    {
        m_Hosts.SetJSON("/graph/oauth/access_token", R"({"access_token": "tok3n", "expires_in": 3600})");
        SL_LoginToFacebook();
        ASSERT_NE(OSAlertView::GetVisibleAlert(), nullptr) << "the log-in asks the player";
        OSAlertView::GetVisibleAlert()->PressButton(1);
        PumpIdle();
        ASSERT_EQ(SL_IsLoggedIntoFacebook(), 1);
    }

    // Does not check that the load worked, so each test asserts the count or flag it relies on.
    // The reply stays scripted for later requests until a test replaces it.
    void LoadFriends(const std::string& json)
    {
        m_Hosts.SetJSON("/graph/me/friends", json);
        SL_RequestFacebookFriends();
        PumpIdle();
    }

    ScratchFolder m_Folder;
    FakeHosts m_Hosts;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_OldEnvironment;
};

// ---- session ----

TEST_F(SocialModuleTest, LogInStoresTheKeysOwnerOnlyAndALaterStartIsLoggedIn)
{
    SL_Init();
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 0);
    LogIn();
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 0);
    const std::vector<HttpTestRequest> logins = m_Hosts.RequestsFor("/graph/oauth/access_token");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].method, "POST");
    // The body is form-encoded, with each comma between the scopes written as %2C.
    EXPECT_EQ(logins[0].body,
              "client_id=123456789012345&scope=read_stream%2Coffline_access%2Cpublish_stream%2Cphoto_upload%2Cemail");

    UserDefaults::Value token, expiry;
    ASSERT_TRUE(GetStandardUserDefaults().Get("AccessToken", &token));
    EXPECT_EQ(token.text, "tok3n");
    ASSERT_TRUE(GetStandardUserDefaults().Get("ExpirationDate", &expiry));
    // The reply gives a lifetime of 3600 seconds, but the preferences keep the moment it ends, in
    // seconds since the epoch, so it still holds after a restart. The 5 seconds allow for the time
    // the log-in took.
    EXPECT_NEAR(double(expiry.integer), double(std::time(nullptr) + 3600), 5.0);
    struct stat info;
    ASSERT_EQ(stat(GetStandardUserDefaults().GetPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the preferences hold the token: the owner's only";

    // The next launch restores the session; requests carry the token in a
    // header, never in the address.
    SL_Shutdown();
    SetUserDefaultsFolder(m_Folder.File("preferences"));
    // No log-in comes before this start, so being logged in can only stem from the keys that were
    // kept.
    SL_Init();
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 1);
    m_Hosts.SetJSON("/graph/me", R"({"name": "Ann Example", "id": "100", "email": "ann@example.org"})");
    SL_RequestFacebookDetails();
    PumpIdle();
    const std::vector<HttpTestRequest> details = m_Hosts.RequestsFor("/graph/me");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].Header("Authorization"), "Bearer tok3n");
    EXPECT_EQ(SL_HaveFacebookDetails(), 1);
    EXPECT_EQ(Take(SL_GetFacebookName()), "Ann Example");
    EXPECT_EQ(Take(SL_GetFacebookID()), "100");
    EXPECT_EQ(Take(SL_GetFacebookEmail()), "ann@example.org");

    // Session, details and both keys are gone before PumpIdle runs, so a log-out does not wait for
    // the host. The revoke request still carries the old token, which therefore has to be taken
    // before the key is erased.
    SL_LogoutOfFacebook();
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 0);
    EXPECT_EQ(SL_HaveFacebookDetails(), 0);
    EXPECT_FALSE(GetStandardUserDefaults().Get("AccessToken", &token));
    EXPECT_FALSE(GetStandardUserDefaults().Get("ExpirationDate", &expiry));
    PumpIdle();
    const std::vector<HttpTestRequest> revokes = m_Hosts.RequestsFor("/graph/oauth/revoke");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(revokes[0].Header("Authorization"), "Bearer tok3n");
}

// Runs the log-in down each path that must leave no session: first the player's cancel, then a
// table of bad replies to the token request. Each case must also end the logging-in state, or the
// game would wait for ever.
TEST_F(SocialModuleTest, ALogInThatIsCancelledOrRefusedEndsLoggedOut)
{
    SL_Init();
    SL_LoginToFacebook();
    ASSERT_NE(OSAlertView::GetVisibleAlert(), nullptr);
    EXPECT_EQ(OSAlertView::GetVisibleAlert()->GetButtonTitles(), (std::vector<std::string>{"Cancel", "Log In"}));
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 1);
    OSAlertView::GetVisibleAlert()->PressButton(0);
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 0);
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 0);
    // A request of an earlier test still in flight may reach this test's
    // host on a loaded machine: only the log-in's own request counts here.
    EXPECT_TRUE(m_Hosts.RequestsFor("/graph/oauth/access_token").empty()) << "a cancelled log-in asks nothing";

    // Each reply fails for its own reason. The 500 carries a token and an expiry that would do, so
    // the status alone has to refuse it. A token with a line break would split the Authorization
    // header it is later put into. The cut reply promises 80 bytes and sends 15.
    const std::pair<const char*, HttpTestScript> refusals[] = {
        {"404", {HttpTestStep::Send(HttpTestResponse(404, "{}"))}},
        {"500", {HttpTestStep::Send(HttpTestResponse(500, R"({"access_token": "x", "expires_in": 60})"))}},
        {"garbage", {HttpTestStep::Send(HttpTestResponse(200, "<html>nope</html>"))}},
        {"no expiry", {HttpTestStep::Send(HttpTestResponse(200, R"({"access_token": "x"})"))}},
        {"token with a line break",
         {HttpTestStep::Send(HttpTestResponse(200, R"({"access_token": "a\r\nb", "expires_in": 60})"))}},
        {"cut",
         {HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 80\r\n\r\n{\"access_token\""), HttpTestStep::Cut()}},
        {"nothing", {HttpTestStep::Cut()}},
    };
    for (const auto& [name, script] : refusals)
    {
        m_Hosts.Set("/graph/oauth/access_token", script);
        SL_LoginToFacebook();
        ASSERT_NE(OSAlertView::GetVisibleAlert(), nullptr) << name;
        OSAlertView::GetVisibleAlert()->PressButton(1);
        PumpIdle();
        EXPECT_EQ(SL_IsLoggingIntoFacebook(), 0) << name;
        EXPECT_EQ(SL_IsLoggedIntoFacebook(), 0) << name;
        UserDefaults::Value token;
        EXPECT_FALSE(GetStandardUserDefaults().Get("AccessToken", &token)) << name;
    }
}

// The log-in can also end through a link whose scheme is "fb" plus the app id, with its fields
// after the "#". SocialLibHandleOpenURL returns true for a link it takes and false for one it
// leaves to others, and a link it leaves must not disturb a log-in under way.
TEST_F(SocialModuleTest, TheLogInPagesReturnLinkOpensTheSessionOtherLinksAreNotTaken)
{
    // A link that opened the game before the scripts started the module.
    EXPECT_FALSE(SocialLibHandleOpenURL("vexil://coins/12"));
    // One letter too many after "authorize": the name has to match as a whole, not just at its
    // start.
    EXPECT_FALSE(SocialLibHandleOpenURL("fb123456789012345://authorizex#access_token=a&expires_in=600"));
    EXPECT_TRUE(SocialLibHandleOpenURL("fb123456789012345://authorize#access_token=early&expires_in=600"));
    // The link taken before this call was kept, so the module starts with the session already
    // open.
    SL_Init();
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 1);
    SL_LogoutOfFacebook();

    SL_LoginToFacebook();
    EXPECT_FALSE(SocialLibHandleOpenURL("vexil://coins/12"));
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 1);
    EXPECT_TRUE(SocialLibHandleOpenURL("fb123456789012345://authorize#access_token=ab%2Dc&expires_in=600"));
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 1);
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 0);
    UserDefaults::Value token;
    ASSERT_TRUE(GetStandardUserDefaults().Get("AccessToken", &token));
    // The field is percent-decoded before it is stored: %2D is a hyphen, so "ab%2Dc" becomes
    // "ab-c".
    EXPECT_EQ(token.text, "ab-c");

    SL_LogoutOfFacebook();
    SL_LoginToFacebook();
    // A refusal is still the log-in page's own link, so it is taken; it ends the log-in without a
    // session.
    EXPECT_TRUE(SocialLibHandleOpenURL("fb123456789012345://authorize#error=access_denied"));
    EXPECT_EQ(SL_IsLoggedIntoFacebook(), 0);
    EXPECT_EQ(SL_IsLoggingIntoFacebook(), 0);
}

// ---- details and friends ----

TEST_F(SocialModuleTest, FriendsAreSortedByteWiseAndAnEmptyListIsAList)
{
    SL_Init();
    LogIn();
    LoadFriends(
        R"({"data": [{"name": "Bob", "id": "2"}, {"name": "alice", "id": "1"}, {"name": "Carol", "id": "3"}]})");
    ASSERT_EQ(SL_HaveFacebookFriends(), 1);
    ASSERT_EQ(SL_GetFacebookFriendCount(), 3);
    // Bytes are compared, not letters: 'B' is 0x42, 'C' 0x43 and 'a' 0x61, so every capital sorts
    // before the small letters and "alice" comes last.
    EXPECT_EQ(Take(SL_GetFacebookFriendName(0)), "Bob");
    EXPECT_EQ(Take(SL_GetFacebookFriendName(1)), "Carol");
    EXPECT_EQ(Take(SL_GetFacebookFriendName(2)), "alice");
    EXPECT_EQ(Take(SL_GetFacebookFriendID(2)), "1") << "identifiers move with their names";
    EXPECT_EQ(Take(SL_GetFacebookFriendName(3)), "(null)");
    EXPECT_EQ(Take(SL_GetFacebookFriendName(-1)), "(null)");

    LoadFriends(R"({"data": []})");
    // Having the list and having friends are separate: a player without friends has a list with a
    // count of 0, which must not read as a request that failed.
    EXPECT_EQ(SL_HaveFacebookFriends(), 1);
    EXPECT_EQ(SL_RequestingFacebookFriends(), 0);
    EXPECT_EQ(SL_GetFacebookFriendCount(), 0);

    // Identifiers name addresses and files: only [0-9A-Za-z_-] is taken.
    LoadFriends(R"({"data": [{"name": "Dot", "id": "../x"}, {"name": "Sp", "id": "a b"}, {"name": "Q", "id": "a?b"},
                             {"name": "Ok", "id": "A_z-9"}, {"name": 5, "id": "7"}, {"id": "8"}]})");
    // Of the six entries only "Ok" stays. Three have an identifier with a character outside the
    // set, one has a number for its name and one has no name; a bad entry is skipped and does not
    // spoil the list.
    ASSERT_EQ(SL_GetFacebookFriendCount(), 1);
    EXPECT_EQ(Take(SL_GetFacebookFriendID(0)), "A_z-9");
}

// First holds a reply back to show that a second call does not send a second request, then feeds
// the friends request one bad reply after another, and last a chunked one that is good.
TEST_F(SocialModuleTest, ARequestRunningIsNotStartedAgainAndEveryBadReplyEndsIt)
{
    SL_Init();
    LogIn();
    // The gate keeps the first request open, so the second call below is sure to fall while it
    // runs, however fast the host is.
    m_Hosts.Set("/graph/me", {HttpTestStep::WaitGate(1), HttpTestStep::Send(HttpTestResponse(200, R"({"id": "9"})"))});
    SL_RequestFacebookDetails();
    SL_RequestFacebookDetails();
    EXPECT_EQ(SL_RequestingFacebookDetails(), 1);
    ASSERT_TRUE(m_Hosts.server.WaitUntilWaitingAt(1));
    m_Hosts.server.OpenGate(1);
    PumpIdle();
    EXPECT_EQ(m_Hosts.RequestsFor("/graph/me").size(), 1u);
    EXPECT_EQ(Take(SL_GetFacebookName()), "(null)") << "an absent field is null";
    EXPECT_EQ(Take(SL_GetFacebookID()), "9");

    // The 404 and the 500 carry a list that would parse, so it must be the status that refuses
    // them. The cut reply promises 100 bytes and sends 10.
    const std::pair<const char*, HttpTestScript> bad[] = {
        {"404", {HttpTestStep::Send(HttpTestResponse(404, R"({"data": []})"))}},
        {"500", {HttpTestStep::Send(HttpTestResponse(500, R"({"data": []})"))}},
        {"garbage JSON", {HttpTestStep::Send(HttpTestResponse(200, R"({"data": [)"))}},
        {"XML", {HttpTestStep::Send(HttpTestResponse(200, "<data/>"))}},
        {"cut",
         {HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"data\": ["), HttpTestStep::Cut()}},
        {"nothing", {HttpTestStep::Cut()}},
    };
    for (const auto& [name, script] : bad)
    {
        // A good list is loaded before each bad reply, so the checks below show that a failure
        // removes the list held and not merely that none was there.
        LoadFriends(R"({"data": [{"name": "Bob", "id": "2"}]})");
        ASSERT_EQ(SL_HaveFacebookFriends(), 1);
        m_Hosts.Set("/graph/me/friends", script);
        SL_RequestFacebookFriends();
        PumpIdle();
        EXPECT_EQ(SL_RequestingFacebookFriends(), 0) << name;
        EXPECT_EQ(SL_HaveFacebookFriends(), 0) << name;
        EXPECT_EQ(SL_GetFacebookFriendCount(), 0) << name;
    }

    // A chunked reply (no declared length) counts.
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const std::string body = R"({"data": [{"name": "Eve", "id": "5"}]})";
    char size[16];
    // A chunk starts with its length in hex: this body has 38 bytes, so the line reads "26". A
    // line break closes the chunk, and a chunk of length 0 ends the reply.
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    chunked += size + body + "\r\n0\r\n\r\n";
    m_Hosts.Set("/graph/me/friends", {HttpTestStep::Send(chunked)});
    SL_RequestFacebookFriends();
    PumpIdle();
    ASSERT_EQ(SL_GetFacebookFriendCount(), 1);
    EXPECT_EQ(Take(SL_GetFacebookFriendName(0)), "Eve");
}

// Logs out while the friends reply waits at a gate. The late reply must not fill the list of a
// session that is over, yet its call has to finish and free the request flag, or the next session
// could never ask for friends.
TEST_F(SocialModuleTest, ResultsAfterALogOutAreDroppedAndDoNotBlockTheNextRequest)
{
    SL_Init();
    LogIn();
    m_Hosts.Set("/graph/me/friends",
                {HttpTestStep::WaitGate(2),
                 HttpTestStep::Send(HttpTestResponse(200, R"({"data": [{"name": "B", "id": "2"}]})"))});
    SL_RequestFacebookFriends();
    ASSERT_TRUE(m_Hosts.server.WaitUntilWaitingAt(2));
    SL_LogoutOfFacebook();
    m_Hosts.server.OpenGate(2);
    PumpIdle();
    EXPECT_EQ(SL_HaveFacebookFriends(), 0);
    EXPECT_EQ(SL_GetFacebookFriendCount(), 0);
    EXPECT_EQ(SL_RequestingFacebookFriends(), 0) << "the dropped request is over";
    LogIn();
    LoadFriends(R"({"data": [{"name": "B", "id": "2"}]})");
    EXPECT_EQ(SL_GetFacebookFriendCount(), 1);
}

// ---- pictures ----

TEST_F(SocialModuleTest, PicturesDownloadAreCachedWholeAndAreReusedOffline)
{
    SL_Init();
    LogIn();
    LoadFriends(R"({"data": [{"name": "Bob", "id": "b-1"}, {"name": "Cy", "id": "c_2"}]})");
    const std::vector<uint8_t> png = SmallPNG(3, 2);
    m_Hosts.Set("/graph/b-1/picture?type=large",
                {HttpTestStep::Send(HttpTestResponse(200, std::string(png.begin(), png.end())))});
    unsigned char untouched[4] = {7, 7, 7, 7};
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNG(0, untouched), 0);
    EXPECT_EQ(untouched[0], 7) << "no picture, nothing written";
    SL_RequestFacebookFriendProfilePic(0);
    // The flag is up right after the call and falls once the reply is handled, so a caller can
    // poll it.
    EXPECT_EQ(SL_RequestingFacebookFriendProfilePic(0), 1);
    PumpIdle();
    EXPECT_EQ(SL_RequestingFacebookFriendProfilePic(0), 0);
    ASSERT_EQ(SL_HaveFacebookFriendProfilePic(0), 1);
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNGWidth(0), 3);
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNGHeight(0), 2);
    // Callers ask for the size first and bring a buffer of at least that many bytes, since the
    // copy below is given no length.
    ASSERT_EQ(SL_GetFacebookFriendProfilePicPNGByteSize(0), int(png.size()));
    // The 4 extra bytes hold 0xEE as a guard: the first one still being 0xEE after the copy shows
    // that nothing was written past the picture.
    std::vector<unsigned char> copy(png.size() + 4, 0xEE);
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNG(0, copy.data()), 1);
    EXPECT_TRUE(std::equal(png.begin(), png.end(), copy.begin()));
    EXPECT_EQ(copy[png.size()], 0xEE) << "the copy takes the picture's own length";

    // The file is named "fb", then the identifier, then ".png", so "b-1" gives "fbb-1.png". This
    // is why identifiers are limited to characters that cannot lead out of the folder.
    const std::string cached = PictureCache() + "/fbb-1.png";
    EXPECT_EQ(ReadFile(cached), std::string(png.begin(), png.end()));
    for (const auto& entry : std::filesystem::directory_iterator(PictureCache()))
        EXPECT_EQ(entry.path().extension(), ".png") << "no temporary file left: " << entry.path();

    // Offline, the next launch takes the cached picture without asking.
    SL_Shutdown();
    s_Connected = 0;
    // Had the module asked the host after all, it would get no picture now, so the one found below
    // must come from the cache.
    m_Hosts.Set("/graph/b-1/picture?type=large", {HttpTestStep::Cut()});
    SL_Init();
    LoadFriends(R"({"data": [{"name": "Bob", "id": "b-1"}]})");
    // Counted after LoadFriends, which does reach the host; from here on the number must not grow.
    // No pumping follows the picture request either, since a cached picture is there at once.
    const size_t asked = m_Hosts.server.Requests().size();
    SL_RequestFacebookFriendProfilePic(0);
    EXPECT_EQ(SL_HaveFacebookFriendProfilePic(0), 1);
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNGWidth(0), 3);
    EXPECT_EQ(m_Hosts.server.Requests().size(), asked);

    SL_ClearFacebookFriendProfilePic(0);
    EXPECT_EQ(SL_HaveFacebookFriendProfilePic(0), 0);
    EXPECT_EQ(SL_GetFacebookFriendProfilePicPNGByteSize(0), 0);
}

// Sends one bad picture after another and expects the same end each time: the request over, marked
// as failed, no picture held and no file in the cache. A bad file kept there would come back at
// the next launch.
TEST_F(SocialModuleTest, APictureThatIsNoGoodPictureFailsAndLeavesTheCacheAlone)
{
    SL_Init();
    LogIn();
    const std::vector<uint8_t> good = SmallPNG();
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> corrupt = good;
    // A PNG ends with the 12 bytes of its IEND chunk, after the 4 checksum bytes of the chunk
    // before it. The byte 20 from the end therefore lies in that chunk's data, which no longer
    // fits its checksum.
    corrupt[corrupt.size() - 20] ^= 0xFF;
    const std::pair<const char*, HttpTestScript>
        bad[] =
            {
                {"404", {HttpTestStep::Send(HttpTestResponse(404, std::string(good.begin(), good.end())))}},
                {"500", {HttpTestStep::Send(HttpTestResponse(500, ""))}},
                {"empty", {HttpTestStep::Send(HttpTestResponse(200, ""))}},
                {"not a PNG", {HttpTestStep::Send(HttpTestResponse(200, "<html>hello</html>"))}},
                {"half a PNG", {HttpTestStep::Send(HttpTestResponse(200, std::string(cut.begin(), cut.end())))}},
                {"damaged PNG",
                 {HttpTestStep::Send(HttpTestResponse(200, std::string(corrupt.begin(), corrupt.end())))}},
                {"20000 x 20000",
                 {HttpTestStep::Send(
                     HttpTestResponse(
                         200,
                         []
                         {
                             // The header claims 400 million pixels, 1.6 GB at four bytes each,
                             // while the file holds the data of one.
                             const std::vector<uint8_t> huge = PNGClaiming(20000, 20000);
                             return std::string(huge.begin(), huge.end());
                         }()))}},
                {"cut reply",
                 {HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n\x89PNG"), HttpTestStep::Cut()}},
                {"nothing", {HttpTestStep::Cut()}},
            };
    for (const auto& [name, script] : bad)
    {
        LoadFriends(R"({"data": [{"name": "Bob", "id": "b"}]})");
        m_Hosts.Set("/graph/b/picture?type=large", script);
        SL_RequestFacebookFriendProfilePic(0);
        PumpIdle();
        EXPECT_EQ(SL_RequestingFacebookFriendProfilePic(0), 0) << name;
        EXPECT_EQ(SL_FacebookFriendProfilePicRequestFailed(0), 1) << name;
        EXPECT_EQ(SL_HaveFacebookFriendProfilePic(0), 0) << name;
        EXPECT_FALSE(FileExists(PictureCache() + "/fbb.png")) << name;
    }
    int width = 0, height = 0;
    EXPECT_FALSE(CheckSocialPicturePNG(PNGClaiming(20000, 20000), width, height));
    // The control for the check above: the same patching with a size of 1 x 1 passes, so 20000 x
    // 20000 is not refused because of a badly rebuilt header.
    EXPECT_TRUE(CheckSocialPicturePNG(PNGClaiming(1, 1), width, height)) << "the patched header itself reads";
}

// ---- posting ----

TEST_F(SocialModuleTest, PostsCarryExactlyTheirFields)
{
    SL_Init();
    LogIn();
    m_Hosts.SetJSON("/graph/42/feed", R"({"id": "42_1"})");
    SL_PostToUsersFacebook("42", "Beat that!", "Vexil", "http://example.org/v", nullptr, "Play",
                           "http://example.org/p");
    PumpIdle();
    std::vector<HttpTestRequest> posts = m_Hosts.RequestsFor("/graph/42/feed");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    // The null argument leaves no field behind, not even an empty one. The action's name and link
    // travel as one JSON object, with "link" before "name", which is then percent-encoded as a
    // whole; a space becomes %20, not a plus sign.
    EXPECT_EQ(posts[0].body,
              "message=Beat%20that%21&name=Vexil&link=http%3A%2F%2Fexample.org%2Fv&actions=%7B%22link%22%3A%"
              "22http%3A%2F%2Fexample.org%2Fp%22%2C%22name%22%3A%22Play%22%7D");
    const size_t asked = m_Hosts.server.Requests().size();
    SL_PostToUsersFacebook("../me", "x", nullptr, nullptr, nullptr, nullptr, nullptr);
    PumpIdle();
    EXPECT_EQ(m_Hosts.server.Requests().size(), asked) << "a user id that is not clean is refused";

    // The wall dialog: the player confirms, then the attachment goes out.
    m_Hosts.SetJSON("/graph/dialog/stream.publish", "{}");
    SL_PostToFacebook("Vexil", "http://example.org/v", "My tower", nullptr, "http://example.org/i.png", nullptr);
    ASSERT_NE(OSAlertView::GetVisibleAlert(), nullptr);
    EXPECT_EQ(OSAlertView::GetVisibleAlert()->GetTitle(), "Share on Facebook");
    EXPECT_EQ(OSAlertView::GetVisibleAlert()->GetMessage(), "Vexil");
    OSAlertView::GetVisibleAlert()->PressButton(1);
    PumpIdle();
    posts = m_Hosts.RequestsFor("/graph/dialog/stream.publish");
    ASSERT_EQ(posts.size(), 1u);
    const std::string attachment =
        R"({"caption":"My tower","href":"http://example.org/v","media":[{"src":"http://example.org/i.png","type":"image"}],"name":"Vexil"})";
    // The attachment is built as JSON with its keys in alphabetical order and encoded as one
    // value. The two null arguments add no key to it.
    EXPECT_EQ(posts[0].body, "api_key=123456789012345&user_message_prompt=Share%20on%20Facebook&attachment=" +
                                 SocialUrlEncode(attachment));

    // A picture upload: the file's bytes as the "picture" part.
    const std::string shot = m_Folder.File("shot.png");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the upload reads the file.
    std::ofstream(shot, std::ios::binary) << "PNGDATA";
    m_Hosts.SetJSON("/graph/method/photos.upload", R"({"src_big": "http://example.org/big.png"})");
    SL_PublishImageToFacebook(shot.c_str());
    EXPECT_EQ(SL_IsPublishingImageToFacebook(), 1);
    PumpIdle();
    EXPECT_EQ(SL_IsPublishingImageToFacebook(), 0);
    EXPECT_EQ(SL_DidPublishToFacebook(), 1);
    EXPECT_EQ(Take(SL_GetLastPublishedImageFacebookLink()), "http://example.org/big.png");
    const std::vector<HttpTestRequest> uploads = m_Hosts.RequestsFor("/graph/method/photos.upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("name=\"picture\""), std::string::npos);
    // In a multipart body a blank line ends the part's headers and a line break comes before the
    // next boundary, so finding the bytes between the two shows that the file went out unchanged.
    EXPECT_NE(uploads[0].body.find("\r\n\r\nPNGDATA\r\n"), std::string::npos);

    m_Hosts.Set("/graph/method/photos.upload", {HttpTestStep::Send(HttpTestResponse(500, "{}"))});
    SL_PublishImageToFacebook(shot.c_str());
    PumpIdle();
    EXPECT_EQ(SL_IsPublishingImageToFacebook(), 0);
    EXPECT_EQ(SL_DidPublishToFacebook(), 0);
    // The link of the earlier upload is gone as well: after a failure the getter does not fall
    // back to the last success.
    EXPECT_EQ(Take(SL_GetLastPublishedImageFacebookLink()), "(null)");
}

// ---- the rating prompt ----

TEST_F(SocialModuleTest, TheRatingPromptRewardsOnceForSureAndNothingForNoThanks)
{
    SL_Init();
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 0);
    SL_ShowRankMeDialog();
    OSAlertView* alert = OSAlertView::GetVisibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->GetTitle(), "");
    EXPECT_EQ(alert->GetMessage(), "Would you like to rate Vexil and be rewarded with 50 Arcade Coins?");
    EXPECT_EQ(alert->GetButtonTitles(), (std::vector<std::string>{"No Thanks", "Sure"}));
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 1);
    // "No Thanks" leaves the count at 1, queues no message and opens no store link.
    alert->PressButton(0);
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 1);
    EXPECT_TRUE(GetMessageQueue().messages.empty());
    EXPECT_EQ(s_StoreLinksOpened, 0);
    // The count is already on disk here, without a shutdown, so a game that is killed does not
    // forget it.
    EXPECT_EQ(ReadArchivedNumber(Documents() + "/RankQuestion"), 1);

    SL_ShowRankMeDialog();
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 2);
    alert = OSAlertView::GetVisibleAlert();
    alert->PressButton(1);
    // The second press stands for a double tap. The first takes the count from 2 to 5, queues the
    // reward and opens the store; the second must do none of this again.
    alert->PressButton(1);
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 5);
    ASSERT_EQ(GetMessageQueue().messages.size(), 1u) << "one reward for one answer";
    EXPECT_EQ(GetMessageQueue().messages[0].objectName, "ApplicationController");
    EXPECT_EQ(GetMessageQueue().messages[0].methodName, "RespondToMessage");
    EXPECT_EQ(GetMessageQueue().messages[0].argument, "GiveRatingCoins");
    EXPECT_EQ(s_StoreLinksOpened, 1);

    SL_Shutdown();
    SL_Init();
    EXPECT_EQ(SL_GetRankMeDialogShowCount(), 5) << "kept in RankQuestion";
    SL_ResetRankMeDialogShowCount();
    EXPECT_EQ(ReadArchivedNumber(Documents() + "/RankQuestion"), 0);
}

// ReadArchivedNumber has no way to report an error: a missing or damaged file gives 0, the same as
// a stored 0, so callers treat both as "nothing yet".
TEST(SocialArchivedNumbers, ReadBackAndAnythingElseReadsAsZero)
{
    ScratchFolder folder;
    const std::string path = folder.File("n");
    // 2147483648 is one more than a signed 32-bit number can hold, so it shows that the value
    // keeps its 64 bits on the way out and back.
    for (int64_t value : {int64_t(0), int64_t(5), int64_t(-3), int64_t(2147483648)})
    {
        ASSERT_TRUE(WriteArchivedNumber(path, value));
        EXPECT_EQ(ReadArchivedNumber(path), value);
    }
    EXPECT_EQ(ReadArchivedNumber(folder.File("missing")), 0);
    // "12x" must not be read as 12, and the last text has 23 digits where a signed 64-bit number
    // ends at 19.
    for (const char* text : {"", "YES", "<key>$top</key><key>root</key><integer>12x</integer>",
                             "<key>$top</key><key>root</key><integer>99999999999999999999999</integer>"})
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(ReadArchivedNumber(path), 0) << text;
    }
}

// ---- cross-promotion and news ----

std::string ProductList(const std::vector<std::pair<std::string, std::string>>& products)
{
    // Titles and versions go in without escaping, so they must not contain "<" or "&".
    std::string xml = "<?xml version=\"1.0\"?>\n<products>\n";
    for (const auto& [title, version] : products)
        xml +=
            "  <product><title>" + title + "</title><icon>x.png</icon><version>" + version + "</version></product>\n";
    return xml + "</products>\n";
}

// Adds to the social fixture the files a game brings with it: a product list, an index of cached
// pages and one news page. A first start seeds its cache from them, which is what the offline test
// relies on.
class SocialNewsTest : public SocialModuleTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since it makes the resources folder written to below and points
        // the module at it.
        SocialModuleTest::SetUp();
        const std::string resources = m_Folder.File("resources");
        std::ofstream(resources + "/CrossSellCache.xml")
            << ProductList({{"Vexil", "1.0"}, {"Stacker", "2.0"}, {"Glider", "1.1"}});
        // Two keys in the index look alike, but only the one under "accesses" names a page to
        // copy; "not-a-page" sits under "other" to catch a reader that takes every key.
        std::ofstream(resources + "/cacheInfo.plist")
            << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>accesses</key><dict>"
               "<key>vexil_iphone_news.html</key><integer>1</integer></dict><key>other</key><dict>"
               "<key>not-a-page</key><integer>1</integer></dict></dict></plist>\n";
        std::ofstream(resources + "/vexil_iphone_news.html") << "<html>news</html>";
    }
    void SetTrigger(const std::string& text)
    {
        m_Hosts.Set("/news/vexil_iphone_news_triggers.txt", {HttpTestStep::Send(HttpTestResponse(200, text))});
    }
    void SetProducts(const std::string& xml)
    {
        m_Hosts.Set("/news/crosssell_iphone.xml", {HttpTestStep::Send(HttpTestResponse(200, xml))});
    }
    // Plays the next launch: memory is dropped while the files stay, so what a test sees
    // afterwards comes from disk and from the hosts' current replies. Both downloads must be over
    // by the end.
    void Restart()
    {
        SL_Shutdown();
        SL_Init();
        PumpIdle();
        EXPECT_EQ(SL_GrabbingNews(), 0);
        EXPECT_EQ(SL_GrabbingCrossSellData(), 0);
    }
};

TEST_F(SocialNewsTest, AFirstStartOfflineCountsTheBundledProductsAndFlagsNoNews)
{
    s_Connected = 0;
    SL_Init();
    // The number is that of the entries in the bundled list: Vexil, Stacker and Glider. No pumping
    // is needed, as nothing is requested offline.
    EXPECT_EQ(SL_GetNewCrossSellCount(), 3);
    EXPECT_EQ(SL_GrabbingCrossSellData(), 0);
    EXPECT_EQ(SL_HaveMajorNews(), 0);
    EXPECT_EQ(SL_HaveMinorNews(), 0);
    EXPECT_TRUE(m_Hosts.server.Requests().empty());
    EXPECT_EQ(ReadFile(Documents() + "/CrossSellCache/Installed"), "YES");
    EXPECT_EQ(ReadFile(Documents() + "/CrossSellCache/vexil_iphone_news.html"), "<html>news</html>");
    EXPECT_TRUE(FileExists(Documents() + "/CrossSellCache/cacheInfo.plist"));
    EXPECT_FALSE(FileExists(Documents() + "/CrossSellCache/not-a-page")) << "only the accesses' keys";

    // Offline the news page comes from the seeded cache; the more-games page
    // is not in it.
    SL_LaunchNews();
    ASSERT_NE(GetOpenWebView(), nullptr);
    EXPECT_EQ(GetOpenWebView()->GetCloseButtonTitle(), "Back to Vexil");
    EXPECT_EQ(GetOpenWebView()->GetLoadedHTML(), "<html>news</html>") << "the kept page, shown";
    EXPECT_EQ(GetOpenWebView()->GetPage().GetState(), WebPage::kLoaded);
    // Both values are 431: the page's height equals the top of the button, so the button does not
    // cover the page.
    EXPECT_EQ(GetOpenWebView()->GetCloseButtonFrame().y, 480.0f - 49.0f);
    EXPECT_EQ(GetOpenWebView()->GetWebViewFrame().height, 480.0f - 49.0f);
    SL_LaunchCrossSell();
    ASSERT_NE(GetOpenWebView(), nullptr);
    EXPECT_EQ(GetOpenWebView()->GetURL(), m_Hosts.server.Url("/news/?source=vexil")) << "the new page replaces the old";
    EXPECT_NE(GetOpenWebView()->GetLoadedHTML(), "");
}

TEST_F(SocialNewsTest, OnlineNewsIsFlaggedUntilAcknowledgedThenOnlyWhatGrew)
{
    // The text holds the major number, a dash and the minor number, four digits each. This one
    // reads as 12 and 3, the values found in the two files after the acknowledgement.
    SetTrigger("0012-0003");
    SetProducts(ProductList({{"Vexil", "1.0"}, {"Stacker", "2.0"}, {"Glider", "1.1"}}));
    SL_Init();
    EXPECT_EQ(SL_GrabbingNews(), 1);
    PumpIdle();
    EXPECT_EQ(SL_GrabbingNews(), 0);
    EXPECT_EQ(SL_HaveMajorNews(), 1) << "the first start flags both";
    EXPECT_EQ(SL_HaveMinorNews(), 1);
    // Merely seeing the flags does not settle them: the same numbers come down again and the news
    // stays flagged until SL_AcknowledgeNews stores them.
    Restart();
    EXPECT_EQ(SL_HaveMajorNews(), 1) << "until acknowledged";
    SL_AcknowledgeNews();
    EXPECT_EQ(SL_HaveMajorNews(), 0);
    EXPECT_EQ(ReadArchivedNumber(Documents() + "/LastMajorNewsNumber"), 12);
    EXPECT_EQ(ReadArchivedNumber(Documents() + "/LastMinorNewsNumber"), 3);

    Restart();
    EXPECT_EQ(SL_HaveMajorNews(), 0);
    EXPECT_EQ(SL_HaveMinorNews(), 0);
    SetTrigger("0012-0004");
    Restart();
    // The major number is still 12, the one stored, while the minor went from 3 to 4, so only the
    // minor flag rises. Each number is compared with its own stored value.
    EXPECT_EQ(SL_HaveMajorNews(), 0);
    EXPECT_EQ(SL_HaveMinorNews(), 1);

    // What changes nothing: a short text, an error, garbage numbers lower
    // than those seen, no host answer at all.
    SL_AcknowledgeNews();
    // Some of these would raise a flag if read carelessly: "0013-00" starts with a major number
    // above the stored 12, and the 404 carries 99 for both. The text has to be complete and the
    // status good before its numbers count.
    const std::pair<const char*, HttpTestScript> nothing[] = {
        {"short", {HttpTestStep::Send(HttpTestResponse(200, "0013-00"))}},
        {"404", {HttpTestStep::Send(HttpTestResponse(404, "0099-0099"))}},
        {"letters", {HttpTestStep::Send(HttpTestResponse(200, "abcd-efgh"))}},
        {"nothing", {HttpTestStep::Cut()}},
    };
    for (const auto& [name, script] : nothing)
    {
        m_Hosts.Set("/news/vexil_iphone_news_triggers.txt", script);
        Restart();
        EXPECT_EQ(SL_HaveMajorNews(), 0) << name;
        EXPECT_EQ(SL_HaveMinorNews(), 0) << name;
    }
}

TEST_F(SocialNewsTest, TheProductCountIsWhatIsNewOrUpdatedSinceTheLastAcknowledgement)
{
    SetTrigger("0000-0000");
    // No reference list is taken before an acknowledgement: every other
    // game counts, this one does not.
    SetProducts(ProductList({{"Vexil", "1.0"}, {"Stacker", "2.0"}, {"Glider", "1.1"}, {"Roller", "1.0"}}));
    SL_Init();
    PumpIdle();
    // Four products less Vexil itself leave three.
    EXPECT_EQ(SL_GetNewCrossSellCount(), 3);
    SL_AcknowledgeCrossSell();
    // The acknowledgement makes the current list the reference that later launches are compared
    // with, so nothing is new right after it.
    EXPECT_EQ(SL_GetNewCrossSellCount(), 0);
    EXPECT_EQ(ReadFile(Documents() + "/CrossSellCache/Active"), "YES");

    SetProducts(ProductList({{"Vexil", "1.0"}, {"Stacker", "2.1"}, {"Glider", "1.1"}, {"Roller", "1.0"}}));
    Restart();
    // Stacker went from 2.0 to 2.1; the other three match the reference.
    EXPECT_EQ(SL_GetNewCrossSellCount(), 1) << "one product's new version";
    SetProducts(
        ProductList({{"Vexil", "1.0"}, {"Stacker", "2.0"}, {"Glider", "1.1"}, {"Roller", "1.0"}, {"Hopper", "1"}}));
    Restart();
    // Stacker is back at 2.0 and does not count, because the reference is still the acknowledged
    // list and not the download of the launch before. Only Hopper is new.
    EXPECT_EQ(SL_GetNewCrossSellCount(), 1) << "one product added";
    m_Hosts.Set("/news/crosssell_iphone.xml", {HttpTestStep::Send(HttpTestResponse(500, ""))});
    Restart();
    EXPECT_EQ(SL_GetNewCrossSellCount(), 0) << "a failed download counts nothing";

    // A damaged list keeps the products read before the damage.
    const std::vector<Social::TSLProduct> partial =
        Social::ParseProductList("<p><product><title>A</title><version>1</version></product><product><title>B</ti");
    // The second product counts although the text breaks off inside its title's end tag.
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[0].pTitle, "A");
    EXPECT_EQ(partial[0].pVersion, "1");
}

} // namespace SocialTesting
} // namespace Mirel
