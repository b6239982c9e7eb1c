/*
 * Starts a local network session for tests from the player's options and follows it frame by
 * frame. StartNetworkTestSession points the managers at the local services, then serves, connects
 * to a given port, or asks the master server for hosts and leaves a flag in the shell's state.
 * StepNetworkTestSession acts on that flag once the host list has an entry, and prints
 * connection-test changes against the last status kept there.
 */
#include "Classes/NetworkTestSession.h"

#include "Classes/PlayerCommandLine.h"
#include "Classes/ShellState.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"

#include <cstdio>
#include <fstream>

namespace Mirel
{

namespace
{
constexpr uint32_t kLoopback = 0x7f000001u;

// The outside services of our own; false, with the reason, when the data
// folder has no master-server interface for a master server.
bool UseOutsideServices(const PlayerOptions& options, NetworkManager& manager, std::string& error)
{
    if (options.connectionTesterPort != 0)
        manager.SetTesterAddress(SystemAddress(kLoopback, uint16_t(options.connectionTesterPort)));
    if (options.masterServerPort == 0)
        return true;
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    // Once this check has passed, StartNetworkTestSession uses the interface without testing it
    // again wherever masterServerPort is not 0.
    if (masterServer == nullptr)
    {
        error = "the data folder has no master-server interface";
        return false;
    }
    masterServer->SetMasterServerAddress(SystemAddress(kLoopback, uint16_t(options.masterServerPort)));
    return true;
}
} // namespace

void StepNetworkTestSession()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (gShellState->networkTest.joinListedHost && masterServer && !masterServer->GetHostList().empty())
    {
        // Cleared before connecting, so the list leads to one attempt and later frames do not
        // connect again.
        gShellState->networkTest.joinListedHost = false;
        // Our master server lists the host's interface addresses, which on
        // a test machine need not lead back to it: the host is on 127.0.0.1.
        const HostListEntry& host = masterServer->GetHostList().front();
        std::printf("joining listed host \"%s\" at port %d\n", host.gameName.c_str(), host.port);
        std::fflush(stdout);
        manager->ConnectToHost("127.0.0.1", uint16_t(host.port), "");
    }
    if (gShellState->networkTest.testingConnection &&
        manager->GetTesterStatus() != gShellState->networkTest.lastTesterStatus)
    {
        // Remembered so that a status is printed once per change, not once per frame. The status
        // that StartConnectionTest returned is stored without being printed.
        gShellState->networkTest.lastTesterStatus = manager->GetTesterStatus();
        std::printf("connection test status %d\n", gShellState->networkTest.lastTesterStatus);
        std::fflush(stdout);
    }
}

bool StartNetworkTestSession(const PlayerOptions& options, std::string& error)
{
    // A proxy port or a connection-test port alone starts nothing and counts as success.
    if (options.networkServerPortFile.empty() && options.networkConnectPort == 0 && options.masterServerPort == 0)
        return true;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        error = "the data folder has no network manager";
        return false;
    }
    // The addresses must be set before the registration, host query or connection test below makes
    // use of them.
    if (!UseOutsideServices(options, *manager, error))
        return false;
    if (options.networkProxyPort != 0)
        manager->SetUseProxy(true, SystemAddress(0x7f000001u, uint16_t(options.networkProxyPort)), "");
    // Serving takes precedence: with a port file given, networkConnectPort is not looked at.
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
            // The server was started with port 0, so the port it really got is asked for here.
            out << manager->GetInternalPort() << "\n";
            // Flushing brings a write error to light before the rename, and the end of this scope
            // closes the file.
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
        // Registered only when the server is running and its port file is in place.
        if (options.masterServerPort != 0)
            GetMasterServerInterfacePtr()->RegisterHost(kNetworkTestGameType, "Vexil test server", "a test session");
        if (options.connectionTesterPort != 0)
        {
            gShellState->networkTest.testingConnection = true;
            gShellState->networkTest.lastTesterStatus = manager->StartConnectionTest(kConnectionTestPublicAddress);
        }
        return true;
    }
    // The first check let this case through only because masterServerPort is set, so
    // UseOutsideServices has already found the interface used here.
    if (options.networkConnectPort == 0)
    {
        // Without a session of its own: the host comes from the master
        // server's list.
        gShellState->networkTest.joinListedHost = true;
        GetMasterServerInterfacePtr()->QueryHostList(kNetworkTestGameType);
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
