#pragma once

// This device's IPv4 addresses, for a host's row on the master server, and
// the broadcast of networking script messages.

#include <cstddef>

struct ifaddrs;

namespace Mirel
{

class MessageIdentifier;

constexpr int kMaxLocalIPAddresses = 10;
constexpr size_t kLocalIPAddressSlot = 16;

// Fills up to 10 slots of 16 bytes (160 in all, zeroed first) with the
// dotted texts of the interfaces that are up and have an IPv4 address, in
// list order, leaving out 127.0.0.1; answers the number filled (0 when the
// system's interface list cannot be read).
int GetLocalIPAddresses(char* block);
// The same over a given interface list.
int GetLocalIPAddresses(const ifaddrs* list, char* block);

// Sends a networking script message to every game object (through the
// player library's operations, PlayerLibraryHooks), with an integer argument or with none.
void SendNetworkMessageToAll(const MessageIdentifier& message, int value);
void SendNetworkMessageToAll(const MessageIdentifier& message);

} // namespace Mirel
