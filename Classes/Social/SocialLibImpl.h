#pragma once

// The social module's state and its entry points, shared by its files
// (session, friends, posting and rating in SocialLib.cpp; cross-promotion,
// news and the web view in SocialCrossSell.cpp) and by its tests.

#include "Classes/Social/SocialLib.h"
#include "Classes/Social/SocialSession.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Mirel
{

class OSAlertView;

namespace Social
{

enum StateBits : uint16_t
{
    kRequestingDetails = 0x01,
    kRequestingFriends = 0x02,
    kHaveDetails = 0x04,
    kHaveFriends = 0x08,
    kPublishingPicture = 0x10,
    kPicturePublished = 0x20,
    kLoggingIn = 0x40,
};

enum PictureFlags : uint16_t
{
    kRequestingPicture = 0x1,
    kHavePicture = 0x2,
    kPictureFailed = 0x4,
};

struct Details
{
    std::optional<std::string> name;
    std::optional<std::string> id;
    std::optional<std::string> email;
    uint16_t reserved = 0;
};

struct Friend
{
    std::string name;
    std::string id;
    uint32_t reserved = 0;
    uint16_t pictureFlags = 0;
    std::vector<uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// A product of the cross-promotion list.
struct TSLProduct
{
    std::string pTitle;
    std::string pVersion;
};

// Parses a product list: the "product" elements' "title" and "version"
// texts in document order; what was read before a parse error is kept.
std::vector<TSLProduct> ParseProductList(const std::string& xml);
// The keys of the "accesses" dictionary of a cache index property list.
std::vector<std::string> ParseCacheIndexAccesses(const std::string& plist);

// The rating prompt's texts.
extern const char* const kRankMeMessage;
extern const char* const kRankMeCancel;
extern const char* const kRankMeAccept;

class Module : public SocialSessionDelegate
{
public:
    explicit Module(const SocialConfig& config);
    ~Module() override;

    void SessionDidLogin() override;
    void SessionDidNotLogin() override;
    void SessionDidLogout() override;
    void RequestDidLoad(SocialRequestKind kind, const nlohmann::json& result) override;
    void RequestDidFail(SocialRequestKind kind) override;

    void FreeDetails();
    void FreeFriends();
    Friend* FriendAt(int index);

    // Cross-promotion and news (SocialCrossSell.cpp).
    void SeedCrossSellCache();
    void StartCrossSellCheck();
    void ProductListDownloaded(const std::vector<uint8_t>& data, int status);
    void StartNewsCheck();
    void NewsTriggerDownloaded(const std::vector<uint8_t>& data, int status);
    void AcknowledgeCrossSell();
    void AcknowledgeNews();
    void LaunchWebView(const std::string& url, const std::string& page);
    void CloseWebView();
    std::string DocumentsFile(const std::string& name) const;

    SocialConfig config;
    std::unique_ptr<SocialSession> session;
    std::vector<std::string> permissions;
    int loggedIn = 0;
    uint16_t stateBits = 0;
    std::unique_ptr<Details> details;
    std::vector<Friend> friends;
    // Grows with every new friend list: a picture download of an older one
    // is dropped.
    uint64_t friendsGeneration = 0;
    std::optional<std::string> lastImageLink;
    int rankMeShowCount = 0;
    std::unique_ptr<OSAlertView> rankMeAlert;
    std::unique_ptr<OSAlertView> answeredRankMeAlert;

    std::string moreGamesPage, productListUrl, newsPage, newsTriggerUrl;
    int newCrossSellCount = 0;
    int grabbingCrossSell = 0;
    int crossSellDone = 0;
    std::optional<std::vector<uint8_t>> pendingProductList;
    int haveMajorNews = 0, haveMinorNews = 0;
    int lastMajorNews = 0, lastMinorNews = 0;
    int grabbingNews = 0;
    int newsDone = 0;
    uint8_t webUiOpen = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The running module, or null.
Module* GetModule();
// SI_IsConnectedToWeb of the system-information module (0 without it).
int IsConnectedToWeb();

} // namespace Social

// The entry points (as the scripts call them).
void SL_Init();
void SL_Shutdown();
int SL_GetNewCrossSellCount();
void SL_LaunchCrossSell();
int SL_CanLaunchCrossSell();
int SL_GrabbingCrossSellData();
void SL_AcknowledgeCrossSell();
int SL_HaveMajorNews();
int SL_HaveMinorNews();
void SL_LaunchNews();
int SL_CanLaunchNews();
int SL_GrabbingNews();
void SL_AcknowledgeNews();
void SL_RequestFacebookDetails();
int SL_RequestingFacebookDetails();
void SL_RequestFacebookFriends();
int SL_RequestingFacebookFriends();
int SL_HaveFacebookFriends();
int SL_GetFacebookFriendCount();
char* SL_GetFacebookFriendName(int index);
char* SL_GetFacebookFriendID(int index);
void SL_RequestFacebookFriendProfilePic(int index);
int SL_RequestingFacebookFriendProfilePic(int index);
int SL_FacebookFriendProfilePicRequestFailed(int index);
int SL_HaveFacebookFriendProfilePic(int index);
int SL_GetFacebookFriendProfilePicPNG(int index, unsigned char* buffer);
int SL_GetFacebookFriendProfilePicPNGByteSize(int index);
int SL_GetFacebookFriendProfilePicPNGWidth(int index);
int SL_GetFacebookFriendProfilePicPNGHeight(int index);
void SL_ClearFacebookFriendProfilePic(int index);
int SL_HaveFacebookDetails();
char* SL_GetFacebookName();
char* SL_GetFacebookID();
char* SL_GetFacebookEmail();
void SL_LoginToFacebook();
void SL_LogoutOfFacebook();
void SL_PostToFacebook(const char* name, const char* link, const char* caption, const char* description,
                       const char* imageSource, const char* imageLink);
void SL_PublishImageToFacebook(const char* filePath);
char* SL_GetLastPublishedImageFacebookLink();
int SL_IsPublishingImageToFacebook();
int SL_DidPublishToFacebook();
void SL_PostToUsersFacebook(const char* userId, const char* message, const char* name, const char* link,
                            const char* picture, const char* actionName, const char* actionLink);
int SL_IsLoggingIntoFacebook();
void SL_ClearLoggingIntoFacebook();
int SL_IsLoggedIntoFacebook();
int SL_GetRankMeDialogShowCount();
void SL_ResetRankMeDialogShowCount();
void SL_ShowRankMeDialog();

} // namespace Mirel
