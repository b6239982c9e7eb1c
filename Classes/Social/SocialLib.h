#pragma once

// The social module: the 48 SL_ entry points through which the scripts log
// in to the social network, read the player's details and friends, fetch
// and cache the friends' pictures, post, and raise the rating prompt; and
// the cross-promotion product count, the news flags and the web view of
// the more-games and news pages. The scripts poll it every frame; its
// network work completes on the main thread (the player's web phase).
//
// The graph host, the news host and the application identifier are the
// settings' "social_graph_root", "social_news_root" and "social_app_id";
// without a graph host no log-in succeeds, without a news host the news
// and product checks stay as they were last acknowledged.
//
// Kept between launches: the session's "AccessToken" and "ExpirationDate"
// in the user defaults (never logged), the rating prompt's count in
// "RankQuestion" and the cross-promotion files in the Documents folder, the
// friends' pictures in the caches folder's "FBImgCache".

#include <string>

namespace Mirel
{

struct SocialConfig
{
    std::string graphRoot; // ends in "/"; empty: no social network
    std::string newsRoot;  // ends in "/"; empty: no news host
    std::string appId;
    // The application's display name (the product list does not count it).
    std::string displayName = "Vexil";
    // Where the bundled cross-promotion files lie ("cacheInfo.plist",
    // "CrossSellCache.xml" and the pages it names).
    std::string resourcesFolder;
};

// Read by SL_Init.
void SetSocialConfig(const SocialConfig& config);
const SocialConfig& GetSocialConfig();

// The line the shell prints at launch.
std::string SocialLaunchLine();

// Enters the 48 SL_ functions among the native entry points.
void RegisterSocialEntryPoints();

// The application shell's open-URL handler passes every opened link here:
// true when it was the social network's log-in page returning to the game.
bool SocialLibHandleOpenURL(const char* url);

} // namespace Mirel
