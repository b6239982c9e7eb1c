#pragma once

// The advertising client of this build: a local one, made from the game's
// own data. Nothing is fetched and no account is needed. Its interstitial is
// a house card for the game's other mode, drawn from the game's pictures
// over the front end until a tap closes it; it is never shown while a game
// is in play. Installations, interstitial requests and the app-open ping are
// JSON lines appended to the analytics log (the analytics module's file).
// The settings' "ads = off" leaves the client out.

#include "Classes/ChartBoostController.h"
#include "Platform/os/OSHttp.h"

#include <functional>
#include <mutex>
#include <string>

namespace Mirel
{

class LocalAdvertisingClient : public AdvertisingClient
{
public:
    // logPath: the analytics log; inPlay: whether a game is being played
    // now (null: the play level is the loaded one).
    LocalAdvertisingClient(const std::string& logPath, std::function<bool()> inPlay = nullptr);
    ~LocalAdvertisingClient() override;

    void SetDelegate(void* delegate) override { m_Delegate = delegate; }
    void SetIdentity(const std::string& appId, const std::string& appSignature) override;
    void LogInstall() override;
    // Shows the house card unless a game is in play or the data folder has
    // none of its pictures; either way the request is logged.
    void ShowInterstitial() override;
    void ShowMoreApps() override;

    // The app-open ping's transport (any thread): the request is recorded
    // in the log instead of being sent; answers 200 with a body once it is
    // written, an error otherwise.
    OSHttpResponse AnswerAppOpenPing(const std::string& url);

    // The ping's host: reserved, never resolved.
    static const char* const kPingHost;
    // The identity the shell hands to a local client.
    static const char* const kLocalAppId;

    void* GetDelegate() const { return m_Delegate; }

private:
    bool Append(const std::string& line);

    std::string m_LogPath;
    std::function<bool()> m_InPlay;
    std::string m_AppId;
    void* m_Delegate = nullptr;
    std::mutex m_LogMutex;
};

// The house card while it shows: it lies over the game and takes every
// touch; a finger lifted anywhere closes it.
bool IsHouseCardShown();
void CloseHouseCard();
bool HouseCardTakesTouch(bool ended);
// Draws the card over the frame the player has just drawn.
void DrawHouseCard();

} // namespace Mirel
