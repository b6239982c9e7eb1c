/*
 * Offers the social features as flat SL_ functions working on one Module kept in the shell state,
 * which SL_Init builds and SL_Shutdown destroys. A request for details, friends or a picture
 * upload sets a requesting bit and goes to the session; the answer comes back through
 * RequestDidLoad or RequestDidFail, which update the bits, so callers poll them instead of getting
 * a callback. Friends' pictures take their own path through a disk cache and the downloader.
 * Without a module the other SL_ functions here do nothing or give 0 or null.
 * RegisterSocialEntryPoints publishes the functions by name.
 */
#include "Classes/Social/SocialLib.h"

#include "Classes/ShellState.h"
#include "Classes/Social/SocialFiles.h"
#include "Classes/Social/SocialHttp.h"
#include "Classes/Social/SocialLibImpl.h"
#include "Platform/os/OSAlertView.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"
#include "Runtime/Misc/StartupRegistry.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace Mirel
{

namespace
{

SocialState& SocialLibState()
{
    return gShellState->social;
}

} // namespace

namespace Social
{

const char* const kRankMeMessage = "Would you like to rate Vexil and be rewarded with 50 Arcade Coins?";
const char* const kRankMeCancel = "No Thanks";
const char* const kRankMeAccept = "Sure";

namespace
{

const char kAccessTokenKey[] = "AccessToken";
const char kExpirationDateKey[] = "ExpirationDate";
const char kRankQuestionFile[] = "RankQuestion";
const char kPictureFolder[] = "FBImgCache";
// A friend's picture larger than this is not taken.
constexpr size_t kMaxPictureBytes = size_t(4) << 20;

// Returns a malloc'd copy with its terminating zero. No pointer to it is kept here, so it belongs
// to the caller, who releases it with free. Null when the allocation fails.
char* CopyOut(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// An absent text gives null, while a present but empty one gives an allocated empty string, so
// callers can tell the two apart.
char* CopyOut(const std::optional<std::string>& text)
{
    return text ? CopyOut(*text) : nullptr;
}

// A friend identifier goes into addresses and file names: only
// [0-9A-Za-z_-], 1 to 64 characters.
bool IsCleanFriendId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    // Neither '.' nor '/' passes, so an identifier such as ../x cannot lead PictureFile out of its
    // folder.
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            return false;
    return true;
}

// Gives the string under key, or nothing when object is no JSON object, the key is missing or the
// value has another type. An id sent as the number 123 instead of the text "123" therefore counts
// as missing.
std::optional<std::string> TextOf(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::string PictureFolder()
{
    return GetCachesPath() + "/" + kPictureFolder;
}

// For the identifier 1234 this is FBImgCache/fb1234.png in the caches folder. The identifier goes
// in unescaped, which relies on RequestDidLoad having admitted only those that pass
// IsCleanFriendId.
std::string PictureFile(const std::string& id)
{
    return PictureFolder() + "/fb" + id + ".png";
}

// The token is stored as a string and the date as an integer; SL_Init ignores a value of any other
// type, so the two places must change together.
void StoreSessionKeys(const SocialSession& session)
{
    UserDefaults& defaults = GetStandardUserDefaults();
    defaults.SetString(kAccessTokenKey, session.GetAccessToken());
    defaults.SetInteger(kExpirationDateKey, session.GetExpirationDate());
    defaults.Synchronize();
}

// Without this the next SL_Init would find the old token and, while it is still valid, start out
// logged in.
void RemoveSessionKeys()
{
    UserDefaults& defaults = GetStandardUserDefaults();
    defaults.Remove(kAccessTokenKey);
    defaults.Remove(kExpirationDateKey);
    defaults.Synchronize();
}

// Ends a picture request, whether its bytes came from the network or it failed without a download.
// It runs later than the request, so it looks the friend up again instead of holding a pointer,
// and drops the result when that friend is no longer waiting for it.
void PictureDownloaded(uint64_t generation, int index, const std::string& id, const std::vector<uint8_t>& data,
                       int status)
{
    // The generation catches a list that was freed or refilled meanwhile: a download started at
    // generation 3 is dropped once FreeFriends has made it 4, even if the index is valid again.
    Module* module = GetModule();
    if (module == nullptr || module->friendsGeneration != generation)
        return;
    Friend* friendRecord = module->FriendAt(index);
    // A cleared requesting bit means SL_ClearFacebookFriendProfilePic was called while the
    // download ran, so the picture is no longer wanted.
    if (friendRecord == nullptr || friendRecord->id != id || !(friendRecord->pictureFlags & kRequestingPicture))
        return;
    int width = 0, height = 0;
    if (status < 0 || !CheckSocialPicturePNG(data, width, height))
    {
        // An error status, or bytes that are no picture we take.
        friendRecord->picture.clear();
        friendRecord->pictureFlags |= kPictureFailed;
    }
    else
    {
        friendRecord->pictureWidth = width;
        friendRecord->pictureHeight = height;
        friendRecord->picture = data;
        const std::string folder = PictureFolder();
        // A folder that already exists is as good as a new one. If it cannot be made, only the
        // cached copy is lost: the picture is already in memory and still counts as had.
        if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
            WriteFileAtomically(PictureFile(id), data.data(), data.size());
        friendRecord->pictureFlags |= kHavePicture;
    }
    // Cleared on both outcomes, since a set bit makes SL_RequestFacebookFriendProfilePic refuse to
    // start again.
    friendRecord->pictureFlags &= uint16_t(~kRequestingPicture);
}

} // namespace

Module* GetModule()
{
    return SocialLibState().module.get();
}

// The check is looked up by name at each call. A missing entry point, or any answer other than
// exactly 1, counts as not connected.
int IsConnectedToWeb()
{
    typedef int (*Connected)();
    const auto connected =
        reinterpret_cast<Connected>(GetStartupRegistry().FindNativeEntryPoint("SI_IsConnectedToWeb"));
    return connected != nullptr && connected() == 1 ? 1 : 0;
}

Module::Module(const SocialConfig& moduleConfig)
    : config(moduleConfig)
{
}

Module::~Module()
{
    *alive = false;
}

std::string Module::DocumentsFile(const std::string& name) const
{
    return GetDocumentsPath() + "/" + name;
}

// Reads the token and date back from the session, so the session must be attached to the module
// and already hold the new values.
void Module::SessionDidLogin()
{
    loggedIn = 1;
    StoreSessionKeys(*session);
    stateBits &= uint16_t(~kLoggingIn);
}

// The stored keys are left alone here; only SessionDidLogout removes them.
void Module::SessionDidNotLogin()
{
    loggedIn = 0;
    stateBits &= uint16_t(~kLoggingIn);
}

void Module::SessionDidLogout()
{
    loggedIn = 0;
    stateBits &= uint16_t(~kLoggingIn);
    RemoveSessionKeys();
}

// Takes the result of a finished request. The requesting bit of its kind decides whether the
// result is still wanted: without the bit it is ignored, and once the result is handled the bit is
// cleared so that the next request can start.
void Module::RequestDidLoad(SocialRequestKind kind, const nlohmann::json& result)
{
    switch (kind)
    {
    case SocialRequestKind::kFriends:
    {
        // Only a list that was asked for, while logged in. A list that comes
        // after a log-out is dropped, and the request is over: it would
        // otherwise refuse every later one.
        if (!(stateBits & kRequestingFriends))
            return;
        if (!loggedIn)
        {
            stateBits &= uint16_t(~kRequestingFriends);
            return;
        }
        // Besides emptying the list this raises the generation, so picture downloads begun for the
        // old entries are dropped.
        FreeFriends();
        // On a result that is no object, find gives end, as it does for a missing key. The list
        // then stays empty but still counts as had: the request succeeded with no friends.
        const auto data = result.find("data");
        if (data != result.end() && data->is_array())
        {
            for (const nlohmann::json& item : *data)
            {
                const std::optional<std::string> name = TextOf(item, "name");
                const std::optional<std::string> id = TextOf(item, "id");
                // A friend without a name, or whose identifier could not
                // safely name an address or a file, is left out.
                if (!name || !id || !IsCleanFriendId(*id))
                    continue;
                Friend record;
                record.name = *name;
                record.id = *id;
                friends.push_back(std::move(record));
            }
        }
        // By name, byte by byte (upper case before lower case), neighbours
        // swapped until a pass swaps none.
        for (bool swapped = true; swapped;)
        {
            swapped = false;
            // Written as i + 1 < size because size() - 1 on an empty list would wrap round to a
            // huge unsigned number.
            for (size_t i = 0; i + 1 < friends.size(); ++i)
            {
                // For bob, Al, adam the first pass gives Al, bob, adam and then Al, adam, bob; the
                // second pass swaps nothing and ends the loop. Equal names are not swapped,
                // otherwise the loop would never end.
                if (std::strcmp(friends[i].name.c_str(), friends[i + 1].name.c_str()) > 0)
                {
                    // Swapping these two fields is enough because the records were just built and
                    // carry no picture yet. A field filled in before the sort would have to be
                    // swapped as well.
                    std::swap(friends[i].name, friends[i + 1].name);
                    std::swap(friends[i].id, friends[i + 1].id);
                    swapped = true;
                }
            }
        }
        stateBits &= uint16_t(~kRequestingFriends);
        stateBits |= kHaveFriends;
        return;
    }
    case SocialRequestKind::kDetails:
    {
        if (!(stateBits & kRequestingDetails))
            return;
        if (!loggedIn)
        {
            stateBits &= uint16_t(~kRequestingDetails);
            return;
        }
        // A fresh record, so no field of earlier details survives. A field the reply lacks stays
        // empty and its getter returns null, yet the details still count as had.
        details = std::make_unique<Details>();
        details->name = TextOf(result, "name");
        details->id = TextOf(result, "id");
        details->email = TextOf(result, "email");
        stateBits &= uint16_t(~kRequestingDetails);
        stateBits |= kHaveDetails;
        return;
    }
    case SocialRequestKind::kPictureUpload:
        if (!(stateBits & kPublishingPicture))
            return;
        // The link may be missing from a successful reply: the upload then counts as published
        // while SL_GetLastPublishedImageFacebookLink returns null.
        lastImageLink = TextOf(result, "src_big");
        stateBits &= uint16_t(~kPublishingPicture);
        stateBits |= kPicturePublished;
        return;
    case SocialRequestKind::kUnknown:
        return;
    }
}

// Clears the requesting and the have bit together. To a polling caller, both bits at 0 after a
// request mean that it failed.
void Module::RequestDidFail(SocialRequestKind kind)
{
    switch (kind)
    {
    case SocialRequestKind::kFriends:
        stateBits &= uint16_t(~(kRequestingFriends | kHaveFriends));
        return;
    case SocialRequestKind::kDetails:
        stateBits &= uint16_t(~(kRequestingDetails | kHaveDetails));
        return;
    case SocialRequestKind::kPictureUpload:
        stateBits &= uint16_t(~(kPublishingPicture | kPicturePublished));
        return;
    case SocialRequestKind::kUnknown:
        return;
    }
}

void Module::FreeDetails()
{
    details.reset();
    stateBits &= uint16_t(~kHaveDetails);
}

// The generation must rise whenever the list is emptied: PictureDownloaded compares it to tell
// whether an index still refers to the same list. The requesting bit is not touched, so a list
// request under way stays open.
void Module::FreeFriends()
{
    friends.clear();
    ++friendsGeneration;
    stateBits &= uint16_t(~kHaveFriends);
}

// Null for a negative index or one past the end, so indices from callers can be passed straight
// in. The pointer is good only until the list changes, so it must not be kept for a later
// callback.
Friend* Module::FriendAt(int index)
{
    if (index < 0 || size_t(index) >= friends.size())
        return nullptr;
    return &friends[size_t(index)];
}

} // namespace Social

using namespace Social;

// To be called before SL_Init, which takes the addresses and the application identifier from here
// when it builds the module and its session.
void SetSocialConfig(const SocialConfig& config)
{
    SocialLibState().config = config;
}

const SocialConfig& GetSocialConfig()
{
    return SocialLibState().config;
}

std::string SocialLaunchLine()
{
    if (SocialLibState().config.graphRoot.empty())
        return "Social network: no graph host in the settings (social_graph_root): log-in fails, no friends";
    return "Social network: the graph host " + SocialLibState().config.graphRoot +
           (SocialLibState().config.newsRoot.empty() ? ", no news host"
                                                     : ", news from " + SocialLibState().config.newsRoot);
}

// Returns true when the link was taken. Without a module only a log-in return is accepted, and it
// is kept for SL_Init; with one, the session decides.
bool SocialLibHandleOpenURL(const char* url)
{
    if (url == nullptr)
        return false;
    Module* module = GetModule();
    if (module == nullptr)
    {
        // The game was opened by the log-in page before the scripts started
        // the module: the session takes the link when it starts.
        if (!SocialSession::IsLoginReturn(SocialLibState().config.appId, url))
            return false;
        SocialLibState().pendingLoginReturn = url;
        return true;
    }
    return module->session->HandleOpenURL(url, module);
}

// ---- start and end ----

void SL_Init()
{
    // A second call while the module runs changes nothing; SL_Shutdown must come first to start
    // afresh.
    if (SocialLibState().module)
        return;
    SocialLibState().module = std::make_unique<Module>(SocialLibState().config);
    Module& module = *SocialLibState().module;
    // The session is attached before the stored keys and the kept link are used: SessionDidLogin
    // dereferences it to store the token.
    module.session = std::make_unique<SocialSession>(SocialLibState().config.appId, SocialLibState().config.graphRoot);
    UserDefaults& defaults = GetStandardUserDefaults();
    UserDefaults::Value value;
    if (defaults.Get(kAccessTokenKey, &value) && value.type == UserDefaults::kString)
        module.session->SetAccessToken(value.text);
    if (defaults.Get(kExpirationDateKey, &value) && value.type == UserDefaults::kInteger)
        module.session->SetExpirationDate(value.integer);
    // A stored session that is still valid logs the user in without a new trip to the log-in page.
    if (module.session->IsSessionValid())
        module.loggedIn = 1;
    if (!SocialLibState().pendingLoginReturn.empty())
    {
        const std::string link = std::move(SocialLibState().pendingLoginReturn);
        // A moved-from string has unspecified content, so it is cleared explicitly; otherwise a
        // later SL_Init might handle the link again.
        SocialLibState().pendingLoginReturn.clear();
        module.session->HandleOpenURL(link, &module);
    }
    // The module's files live in the Documents folder, its pictures' folder
    // in the caches folder.
    std::error_code folderError;
    // The error code overload is used so that a failure does not throw; start-up goes on without
    // the folder.
    std::filesystem::create_directories(GetDocumentsPath(), folderError);
    std::filesystem::create_directories(GetCachesPath(), folderError);
    module.permissions = {"read_stream", "offline_access", "publish_stream", "photo_upload", "email"};

    // Names are appended to the root with no separator, so the root must bring its own slash: one
    // ending in /games/ gives /games/crosssell_iphone.xml.
    module.moreGamesPage = SocialLibState().config.newsRoot + "?source=vexil";
    module.productListUrl = SocialLibState().config.newsRoot + "crosssell_iphone.xml";
    module.newsPage = SocialLibState().config.newsRoot + "vexil_iphone_news.html";
    module.newsTriggerUrl = SocialLibState().config.newsRoot + "vexil_iphone_news_triggers.txt";
    module.SeedCrossSellCache();
    module.StartCrossSellCheck();
    module.StartNewsCheck();
    // The count outlives the module through this file; before the first prompt there is no file
    // and it reads as 0.
    module.rankMeShowCount = int(ReadArchivedNumber(module.DocumentsFile(kRankQuestionFile)));
}

void SL_Shutdown()
{
    if (!SocialLibState().module)
        return;
    // Nothing started by the module completes after it.
    CancelSocialHttpCalls();
    // Follows the cancelling of the calls, so no completion can find the module half taken down.
    // The reset comes last because the steps before it still use the module.
    SocialLibState().module->FreeDetails();
    SocialLibState().module->FreeFriends();
    SocialLibState().module->CloseWebView();
    SocialLibState().module.reset();
}

// ---- session ----

void SL_LoginToFacebook()
{
    Module* module = GetModule();
    if (module == nullptr)
        return;
    // Set before Authorize: an outcome reported from inside that call clears the bit, and setting
    // it afterwards would leave it stuck.
    module->stateBits |= kLoggingIn;
    module->session->Authorize(module->permissions, module);
}

int SL_IsLoggingIntoFacebook()
{
    return GetModule() && (GetModule()->stateBits & kLoggingIn) ? 1 : 0;
}

void SL_ClearLoggingIntoFacebook()
{
    // Only the bit is cleared. The session is not told, so a log-in that succeeds later still sets
    // loggedIn.
    if (Module* module = GetModule())
        module->stateBits &= uint16_t(~kLoggingIn);
}

int SL_IsLoggedIntoFacebook()
{
    return GetModule() && GetModule()->loggedIn ? 1 : 0;
}

void SL_LogoutOfFacebook()
{
    Module* module = GetModule();
    if (module == nullptr)
        return;
    module->stateBits &= uint16_t(~kLoggingIn);
    module->session->Logout(module);
    // Details and friends belong to the user who logged out. Freeing the friends also makes
    // picture downloads still under way come to nothing.
    module->FreeDetails();
    module->FreeFriends();
}

// ---- details ----

void SL_RequestFacebookDetails()
{
    Module* module = GetModule();
    if (module == nullptr || (module->stateBits & kRequestingDetails))
        return;
    module->FreeDetails();
    // Set before the request goes out, because RequestDidLoad ignores a result whose bit is not
    // set.
    module->stateBits |= kRequestingDetails;
    module->stateBits &= uint16_t(~kHaveDetails);
    module->session->RequestWithGraphPath(SocialRequestKind::kDetails, "me", {}, "GET", module);
}

int SL_RequestingFacebookDetails()
{
    return GetModule() && (GetModule()->stateBits & kRequestingDetails) ? 1 : 0;
}

int SL_HaveFacebookDetails()
{
    return GetModule() && (GetModule()->stateBits & kHaveDetails) ? 1 : 0;
}

char* SL_GetFacebookName()
{
    Module* module = GetModule();
    return module && module->details ? CopyOut(module->details->name) : nullptr;
}

char* SL_GetFacebookID()
{
    Module* module = GetModule();
    return module && module->details ? CopyOut(module->details->id) : nullptr;
}

char* SL_GetFacebookEmail()
{
    Module* module = GetModule();
    return module && module->details ? CopyOut(module->details->email) : nullptr;
}

// ---- friends ----

void SL_RequestFacebookFriends()
{
    Module* module = GetModule();
    if (module == nullptr || (module->stateBits & kRequestingFriends))
        return;
    // The old list goes at once, so the friend count is 0 until the new list arrives.
    module->FreeFriends();
    module->stateBits |= kRequestingFriends;
    module->stateBits &= uint16_t(~kHaveFriends);
    module->session->RequestWithGraphPath(SocialRequestKind::kFriends, "me/friends", {}, "GET", module);
}

int SL_RequestingFacebookFriends()
{
    return GetModule() && (GetModule()->stateBits & kRequestingFriends) ? 1 : 0;
}

int SL_HaveFacebookFriends()
{
    return GetModule() && (GetModule()->stateBits & kHaveFriends) ? 1 : 0;
}

int SL_GetFacebookFriendCount()
{
    return GetModule() ? int(GetModule()->friends.size()) : 0;
}

char* SL_GetFacebookFriendName(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record ? CopyOut(record->name) : nullptr;
}

char* SL_GetFacebookFriendID(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record ? CopyOut(record->id) : nullptr;
}

void SL_RequestFacebookFriendProfilePic(int index)
{
    Module* module = GetModule();
    Friend* record = module ? module->FriendAt(index) : nullptr;
    if (record == nullptr || (record->pictureFlags & kRequestingPicture))
        return;
    // The cached copy, when it is a whole picture.
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    // A usable cached file ends the request within this call: the have bit is set and the
    // requesting bit never shows. An unreadable, oversized or damaged file falls through to a
    // download, which replaces it when it succeeds.
    if (ReadWholeFile(PictureFile(record->id), bytes, kMaxPictureBytes) && CheckSocialPicturePNG(bytes, width, height))
    {
        record->picture = std::move(bytes);
        record->pictureWidth = width;
        record->pictureHeight = height;
        record->pictureFlags &= uint16_t(~(kRequestingPicture | kPictureFailed));
        record->pictureFlags |= kHavePicture;
        return;
    }
    record->pictureFlags |= kRequestingPicture;
    record->pictureFlags &= uint16_t(~kPictureFailed);
    const std::string url = module->session->UrlOf(SocialUrlEncode(record->id) + "/picture?type=large");
    const uint64_t generation = module->friendsGeneration;
    // The callback gets copies of the generation, index and identifier, not the record pointer,
    // which would dangle once the friends list is freed or refilled.
    const std::string id = record->id;
    // Without a graph host there is nothing to ask, so the request fails on the spot. Going
    // through PictureDownloaded clears the requesting bit and sets the failed one, just as a lost
    // connection would.
    if (module->config.graphRoot.empty())
    {
        PictureDownloaded(generation, index, id, {}, -1);
        return;
    }
    StartSocialDownload(url, kMaxPictureBytes,
                        [generation, index, id](const std::vector<uint8_t>& data, int status)
                        { PictureDownloaded(generation, index, id, data, status); });
}

int SL_RequestingFacebookFriendProfilePic(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record && (record->pictureFlags & kRequestingPicture) ? 1 : 0;
}

int SL_HaveFacebookFriendProfilePic(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record && (record->pictureFlags & kHavePicture) ? 1 : 0;
}

int SL_FacebookFriendProfilePicRequestFailed(int index)
{
    // The failed bit stays until the next request for this friend, which clears it before trying
    // again.
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record && (record->pictureFlags & kPictureFailed) ? 1 : 0;
}

int SL_GetFacebookFriendProfilePicPNG(int index, unsigned char* buffer)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    if (record == nullptr || buffer == nullptr || !(record->pictureFlags & kHavePicture))
        return 0;
    // The picture's own length: the caller sized the buffer from
    // SL_GetFacebookFriendProfilePicPNGByteSize, which gives the same.
    std::memcpy(buffer, record->picture.data(), record->picture.size());
    return 1;
}

int SL_GetFacebookFriendProfilePicPNGByteSize(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    // The cast to int cannot overflow: cached and downloaded pictures alike are capped at
    // kMaxPictureBytes, which is 4194304 bytes.
    return record && (record->pictureFlags & kHavePicture) ? int(record->picture.size()) : 0;
}

int SL_GetFacebookFriendProfilePicPNGWidth(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record && (record->pictureFlags & kHavePicture) ? record->pictureWidth : 0;
}

int SL_GetFacebookFriendProfilePicPNGHeight(int index)
{
    const Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    return record && (record->pictureFlags & kHavePicture) ? record->pictureHeight : 0;
}

void SL_ClearFacebookFriendProfilePic(int index)
{
    Friend* record = GetModule() ? GetModule()->FriendAt(index) : nullptr;
    if (record == nullptr)
        return;
    // Only the copy in memory is released. The cached file stays, so a later request can restore
    // the picture without the network.
    if (record->pictureFlags & kHavePicture)
    {
        record->picture.clear();
        record->picture.shrink_to_fit();
        record->pictureWidth = record->pictureHeight = 0;
        record->pictureFlags &= uint16_t(~kHavePicture);
    }
    // Also abandons a download under way: PictureDownloaded drops a result whose friend has this
    // bit cleared.
    record->pictureFlags &= uint16_t(~kRequestingPicture);
}

// ---- posting ----

void SL_PostToFacebook(const char* name, const char* link, const char* caption, const char* description,
                       const char* imageSource, const char* imageLink)
{
    Module* module = GetModule();
    if (module == nullptr)
        return;
    // Null arguments are left out of the attachment rather than sent as empty fields.
    nlohmann::json attachment = nlohmann::json::object();
    if (name)
        attachment["name"] = name;
    if (link)
        attachment["href"] = link;
    if (caption)
        attachment["caption"] = caption;
    if (description)
        attachment["description"] = description;
    // The media field is a list with one image object. A link for the image is used only together
    // with its source; on its own it is ignored.
    if (imageSource && imageLink)
        attachment["media"] = nlohmann::json::array({{{"type", "image"}, {"src", imageSource}, {"href", imageLink}}});
    else if (imageSource)
        attachment["media"] = nlohmann::json::array({{{"type", "image"}, {"src", imageSource}}});
    std::vector<SocialParam> params;
    params.push_back({"api_key", module->config.appId, false, {}});
    params.push_back({"user_message_prompt", "Share on Facebook", false, {}});
    params.push_back({"attachment", SocialSession::WriteJSON(attachment), false, {}});
    module->session->Dialog("stream.publish", params);
}

void SL_PostToUsersFacebook(const char* userId, const char* message, const char* name, const char* link,
                            const char* picture, const char* actionName, const char* actionLink)
{
    Module* module = GetModule();
    // The user identifier names the address: refused unless it is clean.
    if (module == nullptr || userId == nullptr || !IsCleanFriendId(userId))
        return;
    std::vector<SocialParam> params;
    const std::pair<const char*, const char*> fields[] = {
        {"message", message}, {"name", name}, {"link", link}, {"picture", picture}};
    // A null text is skipped, but an empty one is still sent.
    for (const auto& field : fields)
        if (field.second)
            params.push_back({field.first, field.second, false, {}});
    // An action needs both its name and its link; with only one of them the field is left out.
    if (actionName && actionLink)
        params.push_back(
            {"actions", SocialSession::WriteJSON({{"name", actionName}, {"link", actionLink}}), false, {}});
    // Sent as kUnknown, for which RequestDidLoad and RequestDidFail do nothing: the caller gets no
    // sign of whether the post went through.
    module->session->RequestWithGraphPath(SocialRequestKind::kUnknown, SocialUrlEncode(userId) + "/feed", params,
                                          "POST", module);
}

void SL_PublishImageToFacebook(const char* filePath)
{
    Module* module = GetModule();
    std::vector<uint8_t> data;
    // The file is read whole, up to ReadWholeFile's default cap of 16 MiB. When that fails nothing
    // has changed yet, so the link and bits of the previous upload still stand.
    if (module == nullptr || filePath == nullptr || !ReadWholeFile(filePath, data))
        return;
    // Dropped before the new upload, so the link of an earlier picture cannot be taken for that of
    // this one.
    module->lastImageLink.reset();
    module->stateBits |= kPublishingPicture;
    module->stateBits &= uint16_t(~kPicturePublished);
    SocialParam picture;
    picture.name = "picture";
    picture.isData = true;
    picture.data = std::move(data);
    module->session->RequestWithMethodName(SocialRequestKind::kPictureUpload, "photos.upload", {picture}, "POST",
                                           module);
}

char* SL_GetLastPublishedImageFacebookLink()
{
    Module* module = GetModule();
    return module ? CopyOut(module->lastImageLink) : nullptr;
}

int SL_IsPublishingImageToFacebook()
{
    return GetModule() && (GetModule()->stateBits & kPublishingPicture) ? 1 : 0;
}

int SL_DidPublishToFacebook()
{
    return GetModule() && (GetModule()->stateBits & kPicturePublished) ? 1 : 0;
}

// ---- rating prompt ----

void SL_ShowRankMeDialog()
{
    Module* module = GetModule();
    if (module == nullptr)
        return;
    // Lets the answer tell whether the module that showed the alert still exists. GetModule alone
    // would not do: after a shutdown and a new SL_Init it returns a different module.
    std::weak_ptr<bool> alive = module->alive;
    auto answered = [alive](OSAlertView&, int button)
    {
        Module* current = GetModule();
        if (alive.expired() || current == nullptr)
            return;
        // Button 1 is kRankMeAccept, the second in the list given to the alert. Declining changes
        // nothing beyond the count already raised for showing the prompt.
        if (button == 1)
        {
            // Accepting sets the count to 5 whatever it was: a first prompt raises it from 0 to 1,
            // and Sure then makes it 5.
            current->rankMeShowCount = 5;
            WriteArchivedNumber(current->DocumentsFile(kRankQuestionFile), 5);
            QueueScriptMessage("ApplicationController", "RespondToMessage", "GiveRatingCoins");
            typedef void (*GoToAppPurchaseLink)();
            if (const auto go = reinterpret_cast<GoToAppPurchaseLink>(
                    GetStartupRegistry().FindNativeEntryPoint("SI_GoToAppPurchaseLink")))
                go();
        }
        // Released once its callback is over.
        current->answeredRankMeAlert = std::move(current->rankMeAlert);
    };
    module->answeredRankMeAlert.reset();
    module->rankMeAlert = std::make_unique<OSAlertView>(
        "", kRankMeMessage, std::vector<std::string>{kRankMeCancel, kRankMeAccept}, answered);
    module->rankMeAlert->Show();
    module->rankMeShowCount += 1;
    // Written at every showing, so the count is kept even if the game ends before the alert is
    // answered.
    WriteArchivedNumber(module->DocumentsFile(kRankQuestionFile), module->rankMeShowCount);
}

int SL_GetRankMeDialogShowCount()
{
    return GetModule() ? GetModule()->rankMeShowCount : 0;
}

void SL_ResetRankMeDialogShowCount()
{
    Module* module = GetModule();
    if (module == nullptr)
        return;
    module->rankMeShowCount = 0;
    // Stored as well as set, otherwise the next SL_Init would read the old count back.
    WriteArchivedNumber(module->DocumentsFile(kRankQuestionFile), 0);
}

// ---- registration ----

void RegisterSocialEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    // The cast drops each function's signature and the registry entry carries only a name. A
    // caller must cast back to the exact type, so changing a function's parameters or result means
    // changing its callers too; the compiler will not notice a mismatch.
    const auto Enter = [](StartupRegistry& entries, const char* name, auto function)
    { entries.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function)); };
    Enter(registry, "SL_Init", &SL_Init);
    Enter(registry, "SL_Shutdown", &SL_Shutdown);
    Enter(registry, "SL_GetNewCrossSellCount", &SL_GetNewCrossSellCount);
    Enter(registry, "SL_LaunchCrossSell", &SL_LaunchCrossSell);
    Enter(registry, "SL_CanLaunchCrossSell", &SL_CanLaunchCrossSell);
    Enter(registry, "SL_GrabbingCrossSellData", &SL_GrabbingCrossSellData);
    Enter(registry, "SL_AcknowledgeCrossSell", &SL_AcknowledgeCrossSell);
    Enter(registry, "SL_HaveMajorNews", &SL_HaveMajorNews);
    Enter(registry, "SL_HaveMinorNews", &SL_HaveMinorNews);
    Enter(registry, "SL_LaunchNews", &SL_LaunchNews);
    Enter(registry, "SL_CanLaunchNews", &SL_CanLaunchNews);
    Enter(registry, "SL_GrabbingNews", &SL_GrabbingNews);
    Enter(registry, "SL_AcknowledgeNews", &SL_AcknowledgeNews);
    Enter(registry, "SL_RequestFacebookDetails", &SL_RequestFacebookDetails);
    Enter(registry, "SL_RequestingFacebookDetails", &SL_RequestingFacebookDetails);
    Enter(registry, "SL_RequestFacebookFriends", &SL_RequestFacebookFriends);
    Enter(registry, "SL_RequestingFacebookFriends", &SL_RequestingFacebookFriends);
    Enter(registry, "SL_HaveFacebookFriends", &SL_HaveFacebookFriends);
    Enter(registry, "SL_GetFacebookFriendCount", &SL_GetFacebookFriendCount);
    Enter(registry, "SL_GetFacebookFriendName", &SL_GetFacebookFriendName);
    Enter(registry, "SL_GetFacebookFriendID", &SL_GetFacebookFriendID);
    Enter(registry, "SL_RequestFacebookFriendProfilePic", &SL_RequestFacebookFriendProfilePic);
    Enter(registry, "SL_RequestingFacebookFriendProfilePic", &SL_RequestingFacebookFriendProfilePic);
    Enter(registry, "SL_FacebookFriendProfilePicRequestFailed", &SL_FacebookFriendProfilePicRequestFailed);
    Enter(registry, "SL_HaveFacebookFriendProfilePic", &SL_HaveFacebookFriendProfilePic);
    Enter(registry, "SL_GetFacebookFriendProfilePicPNG", &SL_GetFacebookFriendProfilePicPNG);
    Enter(registry, "SL_GetFacebookFriendProfilePicPNGByteSize", &SL_GetFacebookFriendProfilePicPNGByteSize);
    Enter(registry, "SL_GetFacebookFriendProfilePicPNGWidth", &SL_GetFacebookFriendProfilePicPNGWidth);
    Enter(registry, "SL_GetFacebookFriendProfilePicPNGHeight", &SL_GetFacebookFriendProfilePicPNGHeight);
    Enter(registry, "SL_ClearFacebookFriendProfilePic", &SL_ClearFacebookFriendProfilePic);
    Enter(registry, "SL_HaveFacebookDetails", &SL_HaveFacebookDetails);
    Enter(registry, "SL_GetFacebookName", &SL_GetFacebookName);
    Enter(registry, "SL_GetFacebookID", &SL_GetFacebookID);
    Enter(registry, "SL_GetFacebookEmail", &SL_GetFacebookEmail);
    Enter(registry, "SL_LoginToFacebook", &SL_LoginToFacebook);
    Enter(registry, "SL_LogoutOfFacebook", &SL_LogoutOfFacebook);
    Enter(registry, "SL_PostToFacebook", &SL_PostToFacebook);
    Enter(registry, "SL_PublishImageToFacebook", &SL_PublishImageToFacebook);
    Enter(registry, "SL_GetLastPublishedImageFacebookLink", &SL_GetLastPublishedImageFacebookLink);
    Enter(registry, "SL_IsPublishingImageToFacebook", &SL_IsPublishingImageToFacebook);
    Enter(registry, "SL_DidPublishToFacebook", &SL_DidPublishToFacebook);
    Enter(registry, "SL_PostToUsersFacebook", &SL_PostToUsersFacebook);
    Enter(registry, "SL_IsLoggingIntoFacebook", &SL_IsLoggingIntoFacebook);
    Enter(registry, "SL_ClearLoggingIntoFacebook", &SL_ClearLoggingIntoFacebook);
    Enter(registry, "SL_IsLoggedIntoFacebook", &SL_IsLoggedIntoFacebook);
    Enter(registry, "SL_GetRankMeDialogShowCount", &SL_GetRankMeDialogShowCount);
    Enter(registry, "SL_ResetRankMeDialogShowCount", &SL_ResetRankMeDialogShowCount);
    Enter(registry, "SL_ShowRankMeDialog", &SL_ShowRankMeDialog);
}

} // namespace Mirel
