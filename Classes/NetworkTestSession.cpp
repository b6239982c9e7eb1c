#include "Classes/NetworkTestSession.h"

#include "Classes/PlayerCommandLine.h"
#include "Runtime/Network/NetworkManager.h"

#include <cstdio>
#include <fstream>

namespace Mirel
{

bool StartNetworkTestSession(const PlayerOptions& options, std::string& error)
{
    if (options.networkServerPortFile.empty() && options.networkConnectPort == 0)
        return true;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        error = "the data folder has no network manager";
        return false;
    }
    if (options.networkProxyPort != 0)
        manager->SetUseProxy(true, SystemAddress(0x7f000001u, uint16_t(options.networkProxyPort)), "");
    if (!options.networkServerPortFile.empty())
    {
        if (!manager->InitializeServer(32, 0, "127.0.0.1"))
        {
            error = "cannot serve a network session";
            return false;
        }
        // Written whole under another name first: a test waiting for the
        // file never reads half a number.
        const std::string partial = options.networkServerPortFile + ".partial";
        {
            std::ofstream out(partial, std::ios::trunc);
            out << manager->GetInternalPort() << "\n";
            if (!out.flush())
            {
                error = "cannot write " + partial;
                return false;
            }
        }
        if (std::rename(partial.c_str(), options.networkServerPortFile.c_str()) != 0)
        {
            error = "cannot write " + options.networkServerPortFile;
            return false;
        }
        return true;
    }
    if (manager->ConnectToHost("127.0.0.1", uint16_t(options.networkConnectPort), "") != 0)
    {
        error = "cannot connect to 127.0.0.1:" + std::to_string(options.networkConnectPort);
        return false;
    }
    return true;
}

} // namespace Mirel
