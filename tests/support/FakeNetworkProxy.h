#pragma once

// A stand-in for the outside proxy server of engine networking, on
// 127.0.0.1 at a port the kernel picks, speaking only the engine's proxy
// messages:
//   - a game server's 136 request is answered with 136, the proxy's version
//     and the relay port it was made with (0: no port);
//   - a client's 132 (naming a server that registered with 136; one that
//     arrives before the server waits for it) makes the client a relayed one: the proxy hands the server 135, the
//     client's address, 131, its version and the client's protocol version 1;
//   - every later engine message or RPC of a relayed client reaches the
//     server as 135, the client's address, the message; its leaving as 135,
//     the address, 19;
//   - a server's 134 (client address, message) reaches that client as the
//     bare message, whether the address is in the bit-stream coding or, as
//     in a relayed state message, the raw address word and port;
//   - a relayed client's state message (133, then the message) reaches the
//     server as 135, the client's address, the message without its 133.
// Everything runs on the caller's thread in Pump.

#include "Platform/net/BitStream.h"
#include "Platform/net/NetPeer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Mirel
{

class FakeNetworkProxy
{
public:
    static const int32_t kVersion = 2;

    explicit FakeNetworkProxy(uint16_t relayPort = 10000)
        : m_RelayPort(relayPort)
    {
        m_Peer.SetMaximumIncomingConnections(16);
    }

    bool Start() { return m_Peer.Startup(16, 0, "127.0.0.1"); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    SystemAddress Address() const { return m_Peer.GetInternalID(); }

    // Handles what arrived, waiting up to waitMs for the first packet.
    void Pump(unsigned waitMs)
    {
        for (std::unique_ptr<NetPacket> packet = m_Peer.Receive(waitMs); packet; packet = m_Peer.Receive(0))
            Handle(*packet);
    }

    bool HasServer() const { return m_HasServer; }
    int RelayedClientCount() const { return int(m_Clients.size()); }
    int ClientsRegistered() const { return m_ClientsRegistered; }
    int MessagesToServer() const { return m_MessagesToServer; }
    int MessagesToClients() const { return m_MessagesToClients; }
    // Relayed state messages: a server's raw ones to clients, clients' ones
    // (133) to the server.
    int StatesToClients() const { return m_StatesToClients; }
    int StatesToServer() const { return m_StatesToServer; }

private:
    bool IsClient(const SystemAddress& address) const
    {
        return std::find(m_Clients.begin(), m_Clients.end(), address) != m_Clients.end();
    }

    bool SendToServer(const SystemAddress& client, const uint8_t* message, size_t length)
    {
        BitStream out;
        out.Write(uint8_t(135));
        WriteSystemAddress(client, out);
        out.WriteBytes(message, length);
        if (!m_Peer.Send(out, kHighPriority, kReliableOrdered, 0, m_Server, false))
            return false;
        ++m_MessagesToServer;
        return true;
    }

    void Handle(const NetPacket& packet)
    {
        if (packet.data.empty())
            return;
        const uint8_t id = packet.data[0];
        const SystemAddress& sender = packet.systemAddress;
        if (id == 136)
        {
            m_Server = sender;
            m_HasServer = true;
            BitStream reply;
            reply.Write(uint8_t(136));
            reply.Write(kVersion);
            reply.Write(m_RelayPort);
            m_Peer.Send(reply, kHighPriority, kReliableOrdered, 0, sender, false);
            // Clients that asked before the server registered.
            std::vector<NetPacket> waiting;
            waiting.swap(m_Waiting);
            for (const NetPacket& early : waiting)
                Handle(early);
            return;
        }
        if (id == 132 && !m_HasServer)
        {
            m_Waiting.push_back(packet);
            return;
        }
        if (id == 132)
        {
            BitStream in(packet.data.data(), packet.data.size());
            in.IgnoreBits(8);
            int32_t one = 0;
            SystemAddress server;
            if (!in.Read(one) || !ReadSystemAddress(in, server) || server != m_Server || IsClient(sender))
                return;
            m_Clients.push_back(sender);
            ++m_ClientsRegistered;
            const uint8_t init[] = {131, 0, 0, 0, uint8_t(kVersion), 0, 0, 0, 1};
            SendToServer(sender, init, sizeof(init));
            return;
        }
        if (id == 134 && m_HasServer && sender == m_Server)
        {
            const size_t headerBytes = 7;
            if (packet.data.size() < headerBytes)
                return;
            // The client's address in the bit-stream coding (engine messages
            // and RPCs), or as the raw bytes of a relayed state message: the
            // address word and the port as this machine holds them.
            BitStream in(packet.data.data(), packet.data.size());
            in.IgnoreBits(8);
            SystemAddress client;
            if (!ReadSystemAddress(in, client) || !IsClient(client))
            {
                std::memcpy(&client.binaryAddress, &packet.data[1], 4);
                std::memcpy(&client.port, &packet.data[5], 2);
                if (!IsClient(client))
                    return;
                ++m_StatesToClients;
            }
            if (m_Peer.Send(packet.data.data() + headerBytes, packet.data.size() - headerBytes, kHighPriority,
                            kReliableOrdered, 0, client, false))
                ++m_MessagesToClients;
            return;
        }
        if (!IsClient(sender))
            return;
        if (id == kNetDisconnectionNotification || id == kNetConnectionLost)
        {
            m_Clients.erase(std::find(m_Clients.begin(), m_Clients.end(), sender));
            const uint8_t leaves[] = {uint8_t(kNetDisconnectionNotification)};
            SendToServer(sender, leaves, sizeof(leaves));
            return;
        }
        // A client's state goes to the server without its 133 prefix.
        if (id == 133 && packet.data.size() > 1)
        {
            if (SendToServer(sender, packet.data.data() + 1, packet.data.size() - 1))
                ++m_StatesToServer;
            return;
        }
        if (id == kNetRemoteProcedureCall || id >= 127)
            SendToServer(sender, packet.data.data(), packet.data.size());
    }

    NetPeer m_Peer;
    uint16_t m_RelayPort;
    bool m_HasServer = false;
    SystemAddress m_Server;
    std::vector<SystemAddress> m_Clients;
    std::vector<NetPacket> m_Waiting;
    int m_ClientsRegistered = 0;
    int m_MessagesToServer = 0;
    int m_MessagesToClients = 0;
    int m_StatesToClients = 0;
    int m_StatesToServer = 0;
};

} // namespace Mirel
