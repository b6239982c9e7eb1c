/*
 * Sends a one-byte reliable request to the detection server through the attached peer, failing
 * when none is attached.
 */
#include "Platform/net/NatTypeDetectionClient.h"

#include "Platform/net/NetPeer.h"

namespace Mirel
{

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& server)
{
    const uint8_t request = kNetNatTypeDetectionRequest;
    return m_Peer != nullptr && m_Peer->Send(&request, 1, kHighPriority, kReliableOrdered, 0, server, false);
}

} // namespace Mirel
