#pragma once

// Finds out how this device can be reached, with a connection-test server,
// on a kit peer of its own. Two tests: the NAT-type test asks the kit's
// NAT-type detection client to classify the NAT in front of the device; the
// public-address test asks the test server to connect back to the session
// peer's port (253 with the port; the server answers 254). The network
// manager polls the tester once per frame and keeps its result.
//
// Results: -2 failed or timed out, -1 none yet, 2 the test server reached the
// session peer, 3 the test server answered, 5 to 8 the NAT types 3, 4, 1, 2.

#include "Platform/net/NatTypeDetectionClient.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/NetTypes.h"

#include <memory>

namespace Mirel
{

class NetworkManager;

enum ConnectionTesterMessageID : uint8_t
{
    kNetConnectionTestRequest = 253,
    kNetConnectionTestAnswer = 254,
};

enum ConnectionTestMode
{
    kConnectionTestNone = 0,
    kConnectionTestNatType = 1,
    kConnectionTestPublicAddress = 2,
};

class ConnectionTester
{
public:
    static constexpr int kTimeoutSeconds = 10;

    explicit ConnectionTester(NetworkManager& manager);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts a test (mode 1 or 2) against the test server: the tester's
    // peer starts and connects to it. False, with the status -2, when the
    // peer cannot start or connect.
    bool Start(int mode, const SystemAddress& testServer);
    // The poll: the time-out, then the tester peer's packets; the status.
    int Update();
    // Ends the test with the status; the peer closes with a 200 ms notice.
    void Finish(int status);

    int GetStatus() const { return m_Status; }
    int GetTestMode() const { return m_TestMode; }
    const SystemAddress& GetTestServerAddress() const { return m_TestServerAddress; }
    NetPeer& GetPeer() { return *m_TestPeer; }

private:
    void Stop(int status);
    void HandlePacket(const NetPacket& packet);

    NetworkManager& m_Manager;
    int m_Status;
    int m_TestMode;
    std::unique_ptr<NetPeer> m_TestPeer;
    std::unique_ptr<NatTypeDetectionClient> m_NatTypeClient;
    SystemAddress m_TestServerAddress;
    double m_TestStartTime;
};

} // namespace Mirel
