#pragma once

// The wrapper over the interstitial-advertising client. The client of this
// build is the local one (Classes/LocalAdvertisingClient.h); the shell
// creates the controller only when a client is supplied and advertising is
// not turned off in the settings.

#include <functional>
#include <string>

namespace Mirel
{

class AdvertisingClient
{
public:
    virtual ~AdvertisingClient() {}
    virtual void SetDelegate(void* delegate) = 0;
    virtual void SetIdentity(const std::string& appId, const std::string& appSignature) = 0;
    virtual void LogInstall() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowMoreApps() = 0;
};

class ChartBoostController
{
public:
    // Takes the client, becomes its delegate and gives it the identity. The
    // console line names the identifier; the signature is a secret and is
    // never printed.
    ChartBoostController(AdvertisingClient& client, const std::string& appId, const std::string& appSignature,
                         const std::function<void(const char*)>& putLine);
    ~ChartBoostController();

    void LogInstall();
    void ShowInterstitial();
    void ShowMoreApps();

private:
    AdvertisingClient* m_Client;
};

} // namespace Mirel
