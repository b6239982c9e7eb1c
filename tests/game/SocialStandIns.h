#pragma once

// The social module's calls that the share panel and the social invitation
// make, answered by stand-ins that the tests steer: logged in or not, a
// log-in running, the friends loaded, a post running, the web reachable,
// and what was asked of the module. They are entered before any script binds them (the runtime
// binds an entry point at its first call) and answer as the player's absent
// module (logged out, no friends) until a test says otherwise.

#include "Runtime/Misc/StartupRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace SocialStandIns
{

inline bool loggedIn = false, loggingIn = false, publishing = false, haveFriends = false;
inline int friendCount = 0;
// The web as SI_IsConnectedToWeb answers it: -1 as the entry point entered
// before the stand-ins answers, else 1 or 0.
inline int web = -1;
inline int (*previousWeb)() = nullptr;
inline int logIns = 0;
inline std::vector<std::string> published;
// Each post: its seven parts joined by " | ", "(null)" for a part not given.
inline std::vector<std::string> posts;

inline void Reset()
{
    loggedIn = loggingIn = publishing = haveFriends = false;
    friendCount = 0;
    web = -1;
    logIns = 0;
    published.clear();
    posts.clear();
}

inline int IsLoggedIn()
{
    return loggedIn ? 1 : 0;
}
inline int IsLoggingIn()
{
    return loggingIn ? 1 : 0;
}
inline int IsPublishing()
{
    return publishing ? 1 : 0;
}
inline int HaveFriends()
{
    return haveFriends ? 1 : 0;
}
inline int FriendCount()
{
    return friendCount;
}
inline char* FriendID(int index)
{
    const std::string id = "F" + std::to_string(index);
    char* copy = static_cast<char*>(std::malloc(id.size() + 1));
    std::memcpy(copy, id.c_str(), id.size() + 1);
    return copy;
}
inline int IsConnectedToWeb()
{
    if (web >= 0)
        return web;
    return previousWeb ? previousWeb() : 0;
}
inline void LogIn()
{
    ++logIns;
}
inline void Publish(const char* path)
{
    published.push_back(path ? path : "(null)");
}
inline void Post(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                 const char* g)
{
    std::string joined;
    for (const char* part : {a, b, c, d, e, f, g})
        joined += (joined.empty() ? "" : " | ") + std::string(part ? part : "(null)");
    posts.push_back(joined);
}

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Mirel::StartupRegistry& registry = Mirel::GetStartupRegistry();
        const std::pair<const char*, Mirel::NativeEntryPoint> standIns[] = {
            {"SL_IsLoggedIntoFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&IsLoggedIn)},
            {"SL_IsLoggingIntoFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&IsLoggingIn)},
            {"SL_IsPublishingImageToFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&IsPublishing)},
            {"SL_HaveFacebookFriends", reinterpret_cast<Mirel::NativeEntryPoint>(&HaveFriends)},
            {"SL_GetFacebookFriendCount", reinterpret_cast<Mirel::NativeEntryPoint>(&FriendCount)},
            {"SL_GetFacebookFriendID", reinterpret_cast<Mirel::NativeEntryPoint>(&FriendID)},
            {"SL_LoginToFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&LogIn)},
            {"SL_PublishImageToFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&Publish)},
            {"SL_PostToUsersFacebook", reinterpret_cast<Mirel::NativeEntryPoint>(&Post)},
            {"SI_IsConnectedToWeb", reinterpret_cast<Mirel::NativeEntryPoint>(&IsConnectedToWeb)},
        };
        if (registry.FindNativeEntryPoint(standIns[0].first) == standIns[0].second)
            return;
        // Another test's stand-in, or the module, answers while these tests
        // do not say otherwise.
        previousWeb = reinterpret_cast<int (*)()>(registry.FindNativeEntryPoint("SI_IsConnectedToWeb"));
        std::vector<std::pair<std::string, Mirel::NativeEntryPoint>> kept;
        for (const std::string& name : registry.GetNativeEntryPointNames())
        {
            bool replaced = false;
            for (const auto& standIn : standIns)
                replaced = replaced || name == standIn.first;
            if (!replaced)
                kept.emplace_back(name, registry.FindNativeEntryPoint(name));
        }
        registry.Clear();
        for (const auto& standIn : standIns)
            registry.RegisterNativeEntryPoint(standIn.first, standIn.second);
        for (const auto& entry : kept)
            registry.RegisterNativeEntryPoint(entry.first.c_str(), entry.second);
    }
};

inline const ::testing::Environment* const entered = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace SocialStandIns
