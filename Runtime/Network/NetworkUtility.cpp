/*
 * Collects the device's own IPv4 addresses as text and hands networking messages to the player
 * library's hooks for broadcast. The one-argument GetLocalIPAddresses obtains and frees the
 * system's interface list, and leaves the filtering and formatting to the overload that takes a
 * list.
 */
#include "Runtime/Network/NetworkUtility.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace Mirel
{

int GetLocalIPAddresses(const ifaddrs* list, char* block)
{
    std::memset(block, 0, kMaxLocalIPAddresses * kLocalIPAddressSlot);
    int count = 0;
    for (const ifaddrs* entry = list; entry && count < kMaxLocalIPAddresses; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || entry->ifa_addr->sa_family != AF_INET)
            continue;
        // The slot follows count, not the entry's place in the list, so skipped interfaces leave
        // no gaps: with two addresses accepted, the next is written at byte 32.
        char* slot = block + count * kLocalIPAddressSlot;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // A slot just holds the longest dotted text: 15 characters and the terminator.
        if (!inet_ntop(AF_INET, &address->sin_addr, slot, kLocalIPAddressSlot))
        {
            std::memset(slot, 0, kLocalIPAddressSlot);
            PrintConsoleLevel5("%s: inet_ntop failed!\n", entry->ifa_name ? entry->ifa_name : "");
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0)
        {
            // The rejected text is wiped because no later entry may come to overwrite this slot.
            std::memset(slot, 0, kLocalIPAddressSlot);
            continue;
        }
        ++count;
    }
    return count;
}

int GetLocalIPAddresses(char* block)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::memset(block, 0, kMaxLocalIPAddresses * kLocalIPAddressSlot);
        std::perror("Error getting interface addresses");
        return 0;
    }
    int count = GetLocalIPAddresses(list, block);
    freeifaddrs(list);
    return count;
}

void SendNetworkMessageToAll(const MessageIdentifier& message, int value)
{
    MessageData data;
    data.SetInt(value);
    GetPlayerLibraryHooks().sendMessageToAllGameObjects(message, data);
}

void SendNetworkMessageToAll(const MessageIdentifier& message)
{
    MessageData data;
    GetPlayerLibraryHooks().sendMessageToAllGameObjects(message, data);
}

} // namespace Mirel
