/*
 * Runs one connection test at a time over a network peer of its own and reduces the outcome to a
 * status number. Start records the test server, mode and start time, brings the peer up and asks
 * it to connect. Everything after that happens in Update, which must be called repeatedly: it
 * checks the time limit, drains received packets into HandlePacket and returns the status.
 * HandlePacket begins the actual test once the server accepts the connection, then ends it through
 * Stop or Finish, which clear the mode but keep the status for later Update calls.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

namespace Mirel
{

namespace
{
constexpr uint8_t kTesterConnectionBanned = 22;

double Now()
{
    return GetMonotonicClock().GetSecondsSinceStartup();
}
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager)
    : m_Manager(manager)
    , m_Status(-1)
    , m_TestMode(kConnectionTestNone)
    , m_TestPeer(new NetPeer())
    , m_NatTypeClient(new NatTypeDetectionClient())
    , m_TestStartTime(0.0)
{
}

ConnectionTester::~ConnectionTester()
{
    // The client was given a raw pointer to the peer in Start, so it is detached and destroyed
    // before the peer goes.
    m_NatTypeClient->Detach();
    m_NatTypeClient.reset();
    m_TestPeer.reset();
}

bool ConnectionTester::Start(int mode, const SystemAddress& testServer)
{
    m_TestServerAddress = testServer;
    m_TestMode = mode;
    m_TestStartTime = Now();
    // Update returns -1 while the test is undecided, so a result from an earlier run must not
    // remain here.
    m_Status = -1;
    // A peer that is still active from an earlier run is used again without a second Startup.
    if (!m_TestPeer->IsActive() && !m_TestPeer->Startup(1, 0, nullptr))
    {
        Stop(-2);
        return false;
    }
    m_NatTypeClient->Attach(m_TestPeer.get());
    // Success here only means the attempt has begun; its outcome arrives later as a packet.
    if (!m_TestPeer->Connect(testServer.AddressText().c_str(), testServer.port, "", 12, 500))
    {
        Stop(-2);
        return false;
    }
    return true;
}

void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_TestMode = kConnectionTestNone;
    m_TestPeer->Shutdown(200);
}

void ConnectionTester::Stop(int status)
{
    m_Status = status;
    m_TestMode = kConnectionTestNone;
    m_TestPeer->Shutdown(0);
}

int ConnectionTester::Update()
{
    if (m_TestMode > kConnectionTestNone && Now() - m_TestStartTime > double(kTimeoutSeconds))
    {
        LogString("Timeout during connection test");
        m_Status = -2;
        m_TestMode = kConnectionTestNone;
        return -2;
    }
    // With no test running, the last result is returned again and the queue is left unread.
    if (!m_TestPeer->IsActive() || m_TestMode == kConnectionTestNone)
        return m_Status;
    while (std::unique_ptr<NetPacket> packet = m_TestPeer->Receive())
    {
        // HandlePacket reads the first byte as the message type, so empty packets must not reach
        // it.
        if (!packet->data.empty())
            HandlePacket(*packet);
    }
    return m_Status;
}

void ConnectionTester::HandlePacket(const NetPacket& packet)
{
    const SystemAddress& sender = packet.systemAddress;
    // No default facilitator host is built in: the facilitator is compared
    // as set, never resolved here.
    const bool fromFacilitator = sender == m_Manager.GetFacilitatorAddress(false);
    // Only the test server (and the facilitator) speak to this peer.
    if (sender != m_TestServerAddress && !fromFacilitator)
        return;
    const uint8_t id = packet.data[0];
    switch (id)
    {
    case kNetConnectionRequestAccepted:
        if (fromFacilitator)
            return;
        if (m_TestMode == kConnectionTestNatType)
        {
            m_Manager.NetworkInfo(nullptr, "Starting NAT connection test\n");
            m_NatTypeClient->DetectNATType(m_TestServerAddress);
        }
        else if (m_TestMode == kConnectionTestPublicAddress)
        {
            BitStream request;
            request.Write(uint8_t(kNetConnectionTestRequest));
            request.Write(int32_t(m_Manager.GetInternalPort()));
            m_TestPeer->Send(request, kHighPriority, kReliable, 0, m_TestServerAddress, false);
            m_Manager.NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d",
                                  int(m_Manager.GetInternalPort()));
        }
        return;
    case kNetConnectionAttemptFailed:
        if (fromFacilitator)
            m_Manager.NetworkError(nullptr, "ConnectionTester is unable to connect to the facilitator, test finished.");
        else
            m_Manager.NetworkInfo(nullptr, "Connection tester failed to connect to %s", sender.ToString().c_str());
        Stop(-2);
        return;
    case kNetNoFreeIncomingConnections:
        m_Manager.NetworkError(nullptr, "The facilitator is not accepting new connections, test finished.");
        Stop(-2);
        return;
    case kNetDisconnectionNotification:
    case kTesterConnectionBanned:
        Stop(-2);
        return;
    case kNetConnectionLost:
        m_Manager.NetworkError(nullptr, "Connection Tester lost connection with facilitator.");
        Stop(-2);
        return;
    case kNetNatTypeDetectionResult:
    {
        // A packet holding only the type byte gives -1, which fails the range check below and ends
        // the test with -2.
        const int natType = packet.data.size() > 1 ? packet.data[1] : -1;
        // Indexed by NAT type: 1 gives status 7, 2 gives 8, 3 gives 5 and 4 gives 6. Entry 0 only
        // fills the unused place.
        static const int kStatusOfNatType[] = {0, 7, 8, 5, 6};
        if (natType >= 1 && natType <= 4)
        {
            Stop(kStatusOfNatType[natType]);
            return;
        }
        m_Manager.NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
        Stop(-2);
        return;
    }
    case kNetConnectionTestAnswer:
        Finish(3);
        return;
    default:
        m_Manager.NetworkInfo(nullptr, "ConnectionTester received invalid message type %d from %s", int(id),
                              sender.ToString().c_str());
        return;
    }
}

} // namespace Mirel
