/*
 * Forwards install logging and the two advertising screens to a client it borrows but does not
 * own, so that client must outlive the controller.
 */
#include "Classes/ChartBoostController.h"

namespace Mirel
{

ChartBoostController::ChartBoostController(AdvertisingClient& client, const std::string& appId,
                                           const std::string& appSignature,
                                           const std::function<void(const char*)>& putLine)
    : m_Client(&client)
{
    m_Client->SetDelegate(this);
    m_Client->SetIdentity(appId, appSignature);
    const std::string line = "-> ChartBoostController initWithIDAndSig: app id " + appId + ", signature <hidden>";
    putLine(line.c_str());
}

ChartBoostController::~ChartBoostController()
{
    // Withdraws the delegate pointer first, since the client lives on and could otherwise be left
    // holding the address of a destroyed object.
    m_Client->SetDelegate(nullptr);
    m_Client = nullptr;
}

void ChartBoostController::LogInstall()
{
    m_Client->LogInstall();
}

void ChartBoostController::ShowInterstitial()
{
    m_Client->ShowInterstitial();
}

void ChartBoostController::ShowMoreApps()
{
    m_Client->ShowMoreApps();
}

} // namespace Mirel
