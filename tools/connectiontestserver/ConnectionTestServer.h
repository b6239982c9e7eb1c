#pragma once

// Our connection-test server: answers a connection tester's two tests.
//   253 int32 port: the server connects back from its own address to the
//       requester's address at that port; once that connection is accepted
//       it closes it and answers the requester with 254. A connection back
//       that fails gets no answer (the tester times out).
//   107 (the kit's NAT-type detection request): answered with 108 and the
//       NAT type the server was made with. On 127.0.0.1 there is no NAT to
//       find, so the type is the test's choice.
// Everything runs on the caller's thread.

#include "Platform/net/NetPeer.h"
#include "Platform/net/NetTypes.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Mirel
{

class ConnectionTestServer
{
public:
    struct Counts
    {
        int requests = 0;
        int connectedBack = 0;
        int natRequests = 0;
    };

    explicit ConnectionTestServer(uint8_t natType = 1);

    bool Start(uint16_t port = 0);
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    SystemAddress Address() const { return m_Peer.GetInternalID(); }
    void Pump(unsigned waitMs);
    const Counts& GetCounts() const { return m_Counts; }

private:
    void Handle(const NetPacket& packet);

    NetPeer m_Peer;
    uint8_t m_NatType;
    // Addresses being connected back to, and who asked.
    std::map<std::pair<uint32_t, uint16_t>, SystemAddress> m_Pending;
    Counts m_Counts;
};

} // namespace Mirel
