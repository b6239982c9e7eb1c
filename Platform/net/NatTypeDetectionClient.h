#pragma once

// The kit's NAT-type detection client: a plug-in attached to a peer that
// asks a detection server to classify the NAT in front of this host. The
// request is 107 alone; the answer arrives as the peer's ordinary packet 108,
// whose second byte is the NAT type: 0 none, 1 full cone, 2 address
// restricted, 3 port restricted, 4 symmetric, 5 unknown.

#include "Platform/net/NetTypes.h"

namespace Mirel
{

class NetPeer;

enum NatTypeMessageID : uint8_t
{
    kNetNatTypeDetectionRequest = 107,
    kNetNatTypeDetectionResult = 108,
};

class NatTypeDetectionClient
{
public:
    void Attach(NetPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetPeer* GetPeer() const { return m_Peer; }

    // False when no peer is attached or it could not send.
    bool DetectNATType(const SystemAddress& server);

private:
    NetPeer* m_Peer = nullptr;
};

} // namespace Mirel
